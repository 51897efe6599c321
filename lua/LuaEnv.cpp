#include "lua/LuaEnv.h"

#include <cstdio>
#include <cstdlib>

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

// (value, name as light userdata) -> value[name], metamethods included.
int ProtectedGetField(lua_State* L) {
    lua_getfield(L, 1, static_cast<const char*>(lua_touserdata(L, 2)));
    return 1;
}

// Lua's warnings, as the standard state has them: off until a script sends "@on", then written to
// the error stream (pieces of one warning joined).
void Warn(void* ud, const char* msg, int tocont) {
    auto* st = static_cast<LuaEnvState*>(ud);
    if (!st->warnContinues && !tocont && msg[0] == '@') {
        if (std::string_view(msg) == "@on") st->warnOn = true;
        if (std::string_view(msg) == "@off") st->warnOn = false;
        return;
    }
    if (st->warnOn) {
        if (!st->warnContinues) std::fputs("Lua warning: ", stderr);
        std::fputs(msg, stderr);
        if (!tocont) std::fputs("\n", stderr);
    }
    st->warnContinues = tocont != 0;
}

// Every state's allocator: counts what the state holds and keeps its limit. A failure is answered
// to Lua as usual (a memory error the script can catch), except inside a native body, where Lua's
// jump would skip native destructors: there the program ends with a clear line.
void* Allocate(void* ud, void* ptr, size_t osize, size_t nsize) {
    auto* st = static_cast<LuaEnvState*>(ud);
    const size_t old = ptr ? osize : 0;
    if (nsize == 0) {
        std::free(ptr);
        st->memoryInUse -= old;
        return nullptr;
    }
    const bool grows = nsize > old;
    void* p = nullptr;
    if (!grows || st->memoryLimit == 0 || st->memoryInUse - old + nsize <= st->memoryLimit)
        p = std::realloc(ptr, nsize);
    if (!p) {
        if (!grows) return ptr;  // Lua counts on shrinking never failing: keep the larger block
        if (st->inNativeBody) {
            std::fputs(
                "LuaBridge: out of memory inside a native call; a Lua error cannot cross "
                "native frames, so the program ends\n",
                stderr);
            std::abort();
        }
        return nullptr;
    }
    st->memoryInUse = st->memoryInUse - old + nsize;
    return p;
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

int GetField(lua_State* L, int idx, const char* name) {
    idx = lua_absindex(L, idx);
    if (lua_type(L, idx) == LUA_TTABLE && !lua_getmetatable(L, idx))
        return lua_getfield(L, idx, name);              // no metatable: a raw read, no script runs
    if (lua_type(L, idx) == LUA_TTABLE) lua_pop(L, 1);  // the metatable
    if (!lua_checkstack(L, 4)) throw LuaException(std::string("stack overflow reading field '") + name + "'");
    const int handler = lua_gettop(L) + 1;
    lua_pushcfunction(L, &MessageHandler);
    lua_pushcfunction(L, &ProtectedGetField);
    lua_pushvalue(L, idx);
    lua_pushlightuserdata(L, const_cast<char*>(name));
    const int status = RunProtected(LuaEnvState::From(L), L, 2, 1, handler);
    if (status != LUA_OK) {
        LuaException e = TakeError(L, status);
        lua_settop(L, handler - 1);
        throw e;
    }
    lua_remove(L, handler);
    return lua_type(L, -1);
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
    lua_State* L = lua_newstate(&Allocate, m_state.get());
    if (!L) throw LuaException("cannot create a Lua state");
    lua_atpanic(L, [](lua_State* L) -> int {
        const char* msg = lua_tostring(L, -1);
        std::fprintf(stderr, "LuaBridge: unprotected Lua error: %s\n", msg ? msg : "(not a string)");
        return 0;  // Lua then aborts
    });
    lua_setwarnf(L, &Warn, m_state.get());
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
    int status = LuaDetail::RunProtected(m_state.get(), L, 1, 1, top + 1);
    if (status != LUA_OK) {
        LuaException e = LuaDetail::TakeError(L, status);
        lua_settop(L, top);
        throw e;
    }
    LuaFunction f(L, -1, name);
    lua_settop(L, top);
    return f;
}

// A global guard that raises (strict mode) raises for names that are not defined: not there.
bool LuaEnv::HasGlobal(const char* name) {
    lua_State* L = this->L();
    if (!L) return false;
    const int top = lua_gettop(L);
    lua_pushglobaltable(L);
    bool has = false;
    try {
        has = LuaDetail::GetField(L, -1, name) != LUA_TNIL;
    } catch (const LuaException&) {
        has = false;
    }
    lua_settop(L, top);
    return has;
}

void LuaEnv::SetMemoryLimit(size_t bytes) {
    if (m_state) m_state->memoryLimit = bytes;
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
