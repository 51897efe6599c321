#pragma once
// Script bindings of the frame hub (Saroq.GlobalUpdateManager) and the Lua host (LuaManager),
// installed as an environment initialiser by Register (once per process).
class LuaEnv;

namespace StartupBindings {
void Bind(LuaEnv& env);
void Register();
}  // namespace StartupBindings
