#include "lua/LuaEnv.h"

#include "lua/LuaFunction.h"
#include "lua/LuaPatch.h"

namespace {

constexpr const char* kTracebackKey = "luabridge.traceback";

std::vector<LuaEnv::Initialiser>& Initialisers() {
    static std::vector<LuaEnv::Initialiser> list;
    return list;
}

// package.searchers entry: upvalue 1 is the LuaEnv::Loader.
int LoaderSearcher(lua_State* L) {
    return LuaDetail::Protect(L, [](lua_State* L) -> int {
        auto* loader = static_cast<LuaEnv::Loader*>(lua_touserdata(L, lua_upvalueindex(1)));
        std::string name(LuaDetail::ToStringView(L, 1));
        std::optional<std::string> bytes = (*loader)(name);
        if (!bytes) {
            lua_pushfstring(L, "no custom loader answered '%s'", lua_tostring(L, 1));
            return 1;
        }
        std::string chunkName = "@" + name;
        if (luaL_loadbuffer(L, bytes->data(), bytes->size(), chunkName.c_str()) != LUA_OK)
            throw LuaException(lua_tostring(L, -1));  // the compile error, with its position
        lua_pushlstring(L, name.data(), name.size());
        return 2;
    });
}

int ProtectedGetGlobal(lua_State* L) {
    lua_pushglobaltable(L);
    lua_pushvalue(L, 1);
    lua_gettable(L, -2);
    return 1;
}

}  // namespace

void LuaEnvState::QueueRelease(int ref) {
    if (!L || ref <= 0) return;
    releaseQueue.push_back(ref);
}

void LuaEnvState::FlushReleases() {
    if (!L) return;
    for (int ref : releaseQueue) luaL_unref(L, LUA_REGISTRYINDEX, ref);
    releaseQueue.clear();
}

void LuaEnvState::Close() {
    if (!L) return;
    LuaPatch::ClearEnvironment(this);
    lua_State* l = L;
    L = nullptr;  // handles released while the state closes see it gone
    releaseQueue.clear();
    lua_close(l);
    disposeRequested = false;
    env = nullptr;
    keepAlive.reset();  // may free this object: nothing after
}

namespace LuaDetail {

int MessageHandler(lua_State* L) {
    if (lua_type(L, 1) != LUA_TSTRING && lua_type(L, 1) != LUA_TNUMBER) {
        if (luaL_callmeta(L, 1, "__tostring") && lua_type(L, -1) == LUA_TSTRING) {
            lua_replace(L, 1);
        } else {
            lua_pushfstring(L, "(error object is a %s value)", luaL_typename(L, 1));
            lua_replace(L, 1);
        }
    }
    luaL_traceback(L, L, nullptr, 1);
    lua_setfield(L, LUA_REGISTRYINDEX, kTracebackKey);
    lua_settop(L, 1);
    return 1;
}

LuaException TakeError(lua_State* L, int status) {
    std::string message;
    if (status == LUA_ERRMEM)
        message = "not enough memory";
    else if (const char* s = lua_tostring(L, -1))
        message = s;
    else
        message = "(error object is not a string)";
    std::string traceback;
    if (lua_getfield(L, LUA_REGISTRYINDEX, kTracebackKey) == LUA_TSTRING) traceback = lua_tostring(L, -1);
    lua_pop(L, 1);
    lua_pushnil(L);
    lua_setfield(L, LUA_REGISTRYINDEX, kTracebackKey);
    return LuaException(std::move(message), std::move(traceback));
}

}  // namespace LuaDetail

LuaEnv::LuaEnv() : m_state(std::make_shared<LuaEnvState>()) {
    lua_State* L = luaL_newstate();
    if (!L) throw LuaException("cannot create a Lua state");
    m_state->L = L;
    m_state->env = this;
    *static_cast<LuaEnvState**>(lua_getextraspace(L)) = m_state.get();
    luaL_openlibs(L);
    AddBuildin("patch", &LuaPatch::OpenModule);
    for (const Initialiser& init : Initialisers()) init(*this);
}

LuaEnv::~LuaEnv() {
    Dispose();
}

void LuaEnv::AddInitialiser(Initialiser init) {
    Initialisers().push_back(std::move(init));
}
size_t LuaEnv::InitialiserCount() {
    return Initialisers().size();
}

void LuaEnv::AddLoader(Loader loader) {
    lua_State* L = this->L();
    if (!L) return;
    m_loaders.push_back(std::make_unique<Loader>(std::move(loader)));
    int top = lua_gettop(L);
    lua_getglobal(L, "package");
    lua_getfield(L, -1, "searchers");
    // After the preload searcher and the loaders added before, ahead of the file searchers.
    lua_Integer pos = 2 + static_cast<lua_Integer>(m_loaders.size()) - 1;
    lua_Integer n = static_cast<lua_Integer>(lua_rawlen(L, -1));
    for (lua_Integer i = n; i >= pos; --i) {
        lua_rawgeti(L, -1, i);
        lua_rawseti(L, -2, i + 1);
    }
    lua_pushlightuserdata(L, m_loaders.back().get());
    lua_pushcclosure(L, &LoaderSearcher, 1);
    lua_rawseti(L, -2, pos);
    lua_settop(L, top);
}

void LuaEnv::AddBuildin(const char* name, lua_CFunction open) {
    lua_State* L = this->L();
    if (!L) return;
    luaL_getsubtable(L, LUA_REGISTRYINDEX, LUA_PRELOAD_TABLE);
    lua_pushcfunction(L, open);
    lua_setfield(L, -2, name);
    lua_pop(L, 1);
}

void LuaEnv::DoString(std::string_view chunk, const char* chunkName) {
    ASSERT_MAIN_THREAD("LuaEnv::DoString");
    lua_State* L = this->L();
    if (!L) throw LuaException("DoString on a disposed environment");
    int top = lua_gettop(L);
    if (luaL_loadbuffer(L, chunk.data(), chunk.size(), chunkName) != LUA_OK) {
        LuaException e = LuaDetail::TakeError(L, LUA_ERRSYNTAX);
        lua_settop(L, top);
        throw e;
    }
    LuaFunction f(L, -1, chunkName);
    lua_settop(L, top);
    f.Call();
}

LuaFunction LuaEnv::GetGlobalFunction(const char* name) {
    ASSERT_MAIN_THREAD("LuaEnv::GetGlobalFunction");
    lua_State* L = this->L();
    if (!L) return {};
    int top = lua_gettop(L);
    lua_pushcfunction(L, &LuaDetail::MessageHandler);
    lua_pushcfunction(L, &ProtectedGetGlobal);
    lua_pushstring(L, name);
    int status = lua_pcall(L, 1, 1, top + 1);
    if (status != LUA_OK) {
        LuaException e = LuaDetail::TakeError(L, status);
        lua_settop(L, top);
        throw e;
    }
    LuaFunction f(L, -1, name);
    lua_settop(L, top);
    return f;
}

bool LuaEnv::HasGlobal(const char* name) {
    lua_State* L = this->L();
    if (!L) return false;
    lua_pushglobaltable(L);
    bool has = lua_getfield(L, -1, name) != LUA_TNIL;
    lua_pop(L, 2);
    return has;
}

void LuaEnv::Tick() {
    if (m_state) m_state->FlushReleases();
}

void LuaEnv::FullGc() {
    if (lua_State* L = this->L()) lua_gc(L, LUA_GCCOLLECT);
}

void LuaEnv::Dispose() {
    ASSERT_MAIN_THREAD("LuaEnv::Dispose");
    if (!m_state || !m_state->L) return;
    if (m_state->callDepth > 0) {
        // Closing a state from inside one of its own calls would pull the stack from under the
        // running script: close when the outermost call returns.
        m_state->disposeRequested = true;
        m_state->keepAlive = m_state;
        m_state->env = nullptr;
        return;
    }
    m_state->Close();
}
