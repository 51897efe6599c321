#pragma once
// One Lua environment: a Lua 5.4 state with the standard libraries, the bridge's own modules,
// custom module loaders, built-in modules and the process-wide environment initialisers.
// Main thread only; the engine's worker threads never reach a Lua state.
#include <lua.hpp>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "lua/LuaException.h"

class LuaEnv;
class LuaFunction;

// State shared between an environment and the handles that point into it. A handle whose
// environment has been disposed sees `L == nullptr` and is invalid.
struct LuaEnvState {
    lua_State* L = nullptr;
    LuaEnv* env = nullptr;
    int callDepth = 0;  // native -> Lua calls in progress
    // Inside the body of a bound native function, with no protected call begun since: a Lua error
    // raised now would jump across native frames, so nothing that can raise may run (see Protect).
    bool inNativeBody = false;
    size_t memoryInUse = 0;  // bytes the state holds
    size_t memoryLimit = 0;  // 0: none
    bool warnOn = false;     // Lua warnings, off until a script turns them on
    bool warnContinues = false;
    bool disposeRequested = false;           // Dispose() arrived while a call was in progress
    std::vector<int> releaseQueue;           // registry references dropped by handles, freed by Tick()
    std::shared_ptr<LuaEnvState> keepAlive;  // holds the state through a deferred close

    void QueueRelease(int ref);
    void FlushReleases();
    void Close();

    static LuaEnvState* From(lua_State* L) { return *static_cast<LuaEnvState**>(lua_getextraspace(L)); }
};

class LuaEnv {
public:
    using Initialiser = std::function<void(LuaEnv&)>;
    // A module loader: gets the module name (it may rewrite it; the rewritten name becomes the
    // chunk name in error messages) and answers the chunk bytes, or nothing to let the other
    // searchers try.
    using Loader = std::function<std::optional<std::string>(std::string& moduleName)>;

    LuaEnv();
    ~LuaEnv();
    LuaEnv(const LuaEnv&) = delete;
    LuaEnv& operator=(const LuaEnv&) = delete;

    // Process-wide list, run in order on every environment when it is created. The list keeps
    // every entry added; an initialiser that binds a global replaces the binding on a re-run.
    static void AddInitialiser(Initialiser init);
    static size_t InitialiserCount();

    // Custom loaders run after package.preload (so built-in modules never reach them) and
    // before the standard file searchers, in the order added.
    void AddLoader(Loader loader);
    // A built-in module, answered by `require(name)` without any loader.
    void AddBuildin(const char* name, lua_CFunction open);

    // Runs `chunk` in the global environment. Throws LuaException (message and traceback) when it
    // does not compile or raises; the stack is restored either way.
    void DoString(std::string_view chunk, const char* chunkName = "chunk");
    // Same, with the chunk's results converted to R.
    template <class R>
    R DoStringResult(std::string_view chunk, const char* chunkName = "chunk");

    // The global `name` as a callable; an invalid handle when the global is absent or not a
    // function. A global table with an __index guard that raises gives a LuaException.
    // `name` must outlive the handle (it is kept for error messages); pass a literal.
    LuaFunction GetGlobalFunction(const char* name);
    bool HasGlobal(const char* name);

    // Per-frame tick: frees the registry references that handles released since the last tick.
    void Tick();
    // One full garbage collection.
    void FullGc();
    // Closes the state: every handle becomes invalid, every replacement slot filled from this
    // environment is cleared. Called from inside one of this environment's calls, the close
    // happens when the outermost call returns.
    void Dispose();
    bool IsDisposed() const { return !m_state || m_state->L == nullptr || m_state->disposeRequested; }

    // Bytes the state may hold; scripts that would pass it get Lua's memory error. 0 (the
    // default) sets no limit. An allocation that fails inside a native body ends the program
    // (see docs/lua-bridge.md): a memory error cannot be raised across native frames.
    void SetMemoryLimit(size_t bytes);
    size_t MemoryInUse() const { return m_state ? m_state->memoryInUse : 0; }

    lua_State* L() const { return m_state ? m_state->L : nullptr; }
    const std::shared_ptr<LuaEnvState>& State() const { return m_state; }
    static LuaEnv* From(lua_State* L) { return LuaEnvState::From(L)->env; }

private:
    std::shared_ptr<LuaEnvState> m_state;
    std::vector<std::unique_ptr<Loader>> m_loaders;
};

namespace LuaDetail {
// The message handler every protected call uses: keeps the message, records the traceback.
int MessageHandler(lua_State* L);
// Builds the exception of a failed protected call from the stack top (does not pop).
LuaException TakeError(lua_State* L, int status);
// Runs a prepared call (message handler at `handler`, then the function and its nargs arguments)
// as a protected call from native code; answers lua_pcall's status. Errors inside it end at this
// call, so for its duration the state is not inside a native body.
inline int RunProtected(LuaEnvState* st, lua_State* L, int nargs, int nresults, int handler) {
    const bool native = st->inNativeBody;
    st->inNativeBody = false;
    ++st->callDepth;
    const int status = lua_pcall(L, nargs, nresults, handler);
    --st->callDepth;
    st->inNativeBody = native;
    return status;
}
// Pushes v[name] for the value at idx and answers its type. A plain table is read directly; a
// value with a metatable is read in a protected call, so a script error in its __index arrives as
// a LuaException (stack restored) instead of a jump across the caller's native frames. The one
// way native code reads fields of tables that scripts hand it.
int GetField(lua_State* L, int idx, const char* name);
// Runs f(L) so that neither a C++ exception nor a Lua error crosses a native frame: the body runs
// in a scope of its own, and the Lua error is raised after that scope has ended. While the body
// runs, the state is marked as inside a native body: reads that can run script code go through
// GetField or a call form (protected, they come back as exceptions), and an allocation failure
// ends the program instead of jumping.
template <class F>
inline int Protect(lua_State* L, F&& body) {
    LuaEnvState* st = LuaEnvState::From(L);
    const bool outer = st->inNativeBody;
    st->inNativeBody = true;
    int r = 0;
    {
        try {
            r = body(L);
        } catch (const LuaException& e) {
            lua_pushlstring(L, e.message().data(), e.message().size());  // already has its position
            r = -1;
        } catch (const std::exception& e) {
            luaL_where(L, 1);
            lua_pushstring(L, e.what());
            lua_concat(L, 2);
            r = -1;
        } catch (...) {
            lua_pushstring(L, "unknown native exception");
            r = -1;
        }
    }
    st->inNativeBody = outer;
    if (r < 0) return lua_error(L);
    return r;
}
}  // namespace LuaDetail
