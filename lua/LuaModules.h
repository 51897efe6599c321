#pragma once
// Registers the built-in modules "pb" and "rapidjson" on an environment (the bridge's own
// "patch" module is there from creation).
#include "lua/LuaEnv.h"
#include "lua/LuaJsonModule.h"
#include "lua/LuaPbModule.h"

inline void LuaRegisterBuiltinModules(LuaEnv& env) {
    env.AddBuildin("pb", &LuaPbModule::Open);
    env.AddBuildin("rapidjson", &LuaJsonModule::Open);
}
