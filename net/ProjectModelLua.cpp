/*
 * Passes the serialized message schema to the load function of the Lua "pb" module and restores
 * the stack height before returning the outcome. Each failing step leaves its message or result on
 * top of the stack, where one shared branch logs it.
 */
#include "net/ProjectModelLua.h"

#include <lua.hpp>

#include "core/Logger.h"
#include "lua/LuaEnv.h"
#include "net/ProjectModel.h"

bool LoadProjectModelIntoPb(LuaEnv& env) {
    lua_State* L = env.L();
    if (!L) return false;
    const int top = lua_gettop(L);
    const std::string& set = ProjectModel::Instance().DescriptorSet();
    // require("pb").load(set), run protected: no error leaves this function as a Lua jump.
    lua_pushglobaltable(L);
    bool ok = false;
    try {
        LuaDetail::GetField(L, -1, "require");  // a strict global guard may raise
        lua_pushstring(L, "pb");
        ok = lua_pcall(L, 1, 1, 0) == LUA_OK && lua_istable(L, -1);
    } catch (const LuaException& e) {
        lua_pushstring(L, e.what());
    }
    if (ok) {
        lua_getfield(L, -1, "load");
        lua_pushlstring(L, set.data(), set.size());
        // With two results requested, the success value sits at -2 and any message at -1, the slot
        // a failed call also uses.
        ok = lua_pcall(L, 1, 2, 0) == LUA_OK && lua_toboolean(L, -2);
    }
    if (!ok) {
        const char* msg = lua_tostring(L, -1);
        Logger::LogError(std::string("pb: the message schema did not load: ") + (msg ? msg : "?"));
    }
    lua_settop(L, top);
    return ok;
}
