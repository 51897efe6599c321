#pragma once
// Script bindings of the connections: Saroq.GameSocketManager (routing, the scripts' message-type
// sets, message building and sending by buffer id, recovery control) and the multi-value read
// ByteStreamBuff_Extension.GetValues. Byte arrays travel as Lua strings. Buffers are reached by
// id only, so a script never holds a buffer that was closed and handed to another use.
class LuaEnv;

namespace NetBindings {
void Bind(LuaEnv& env);
// Adds Bind to the process-wide environment initialisers (once).
void Register();
}  // namespace NetBindings
