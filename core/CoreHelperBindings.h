#pragma once
// Script bindings of the core helpers: Tool, SaroqTools, TrieFilter, InstanceManager,
// CryptoHelper, AES and CustomHLPart. Byte arrays travel as Lua strings.
class LuaEnv;

namespace CoreHelperBindings {
// Binds every class into one environment.
void Bind(LuaEnv& env);
// Adds Bind to the process-wide environment initialisers (once), so every new environment has them.
void Register();
}  // namespace CoreHelperBindings
