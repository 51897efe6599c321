#pragma once
// Read-only script view of the enter-world acknowledgement and the records it holds
// (Saroq.MsgAckEnterWorld, Saroq.STPlayerInfo, Saroq.STBaseInfo, Saroq.STOtherInfo). Fixed byte
// blocks read as Lua strings (nil when absent); a nested record reads as its own copy.
class LuaEnv;

namespace LoginRecordBindings {
void Bind(LuaEnv& env);
}
