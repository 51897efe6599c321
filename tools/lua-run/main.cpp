// lua-run FILE.lua [ARGS...]: runs a script in an environment built like the client's (the
// bridge with its "patch" module, "pb", "rapidjson" and every registered native binding).
// ARGS reach the script as `arg` (arg[0] is the script) and as the chunk's `...`.
// Exit status: 0 when the script returns, 1 with the error and its traceback on stderr when it
// raises or cannot be loaded, 2 on a usage error.
#include <cstdio>
#include <string>

#include "core/CoreHelperBindings.h"
#include "lua/LuaFunction.h"
#include "lua/LuaModules.h"
#include "lua_api/LuaCallCoreUtilBindings.h"
#include "resources/AssetsManagerBindings.h"
#include "resources/ResourceBindings.h"

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: lua-run FILE.lua [ARGS...]\n");
        return 2;
    }
    try {
        CoreHelperBindings::Register();
        ResourceBindings::Register();
        AssetsManagerBindings::Register();
        LuaCallCoreUtilBindings::Register();
        LuaEnv env;
        LuaRegisterBuiltinModules(env);
        lua_State* L = env.L();
        lua_createtable(L, argc, 2);
        for (int i = 0; i < argc; ++i) {
            lua_pushstring(L, argv[i]);
            lua_rawseti(L, -2, i - 1);  // arg[-1] is this program, arg[0] the script
        }
        lua_setglobal(L, "arg");
        if (luaL_loadfilex(L, argv[1], nullptr) != LUA_OK) {
            std::fprintf(stderr, "lua-run: %s\n", lua_tostring(L, -1));
            return 1;
        }
        LuaFunction chunk(L, -1, argv[1]);
        lua_pop(L, 1);
        // The chunk gets ARGS as its varargs through the incremental call.
        for (int i = 2; i < argc; ++i) chunk.PushParam(std::string(argv[i]));
        chunk.Excute();
        std::fflush(stdout);
    } catch (const LuaException& e) {
        std::fflush(stdout);
        std::fprintf(stderr, "lua-run: %s\n%s\n", e.message().c_str(), e.traceback().c_str());
        return 1;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "lua-run: %s\n", e.what());
        return 1;
    }
    return 0;
}
