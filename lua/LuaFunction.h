#pragma once
// A handle on a script function with the typed call forms native code uses:
//   Call(args...)            no result
//   Invoke<R>(args...)       one result converted to R (a missing result reads as R's default)
//   Query(std::tie(outs...), args...)  the first k results into k out-values; fewer than k is an error
//   PushParam(v)... Excute() the incremental form: typed pushes of single arguments, then one call
// Every form restores the stack, then raises the script's error as a LuaException. Main thread
// only (checked in debug builds).
#include <cstdint>
#include <string>
#include <tuple>
#include <utility>

#include "engine/MainThread.h"
#include "lua/LuaRef.h"
#include "lua/LuaStack.h"

namespace LuaDetail {
[[noreturn]] void FailBegin(LuaEnvState* st, int ref, const char* name);
// Validates the handle, reserves stack room and pushes the message handler and the function.
// Returns the state; `base` receives the handler's index.
inline lua_State* BeginCall(LuaEnvState* st, int ref, int nargs, const char* name) {
    ASSERT_MAIN_THREAD("a script call");
    if (!st || !st->L || st->disposeRequested || ref <= 0) [[unlikely]]
        FailBegin(st, ref, name);
    lua_State* L = st->L;
    if (!lua_checkstack(L, nargs + 2)) [[unlikely]]
        throw LuaException(std::string("stack overflow calling '") + (name ? name : "function") + "'");
    lua_pushcfunction(L, &MessageHandler);
    lua_rawgeti(L, LUA_REGISTRYINDEX, ref);
    return L;
}
inline lua_State* BeginCall(LuaEnvState* st, int ref, int nargs, const char* name, int& base) {
    lua_State* L = BeginCall(st, ref, nargs, name);
    base = lua_gettop(L) - 1;
    return L;
}
inline int RunCall(LuaEnvState* st, lua_State* L, int nargs, int nresults, int base) {
    return RunProtected(st, L, nargs, nresults, base);
}
// Restores the stack to below the handler and performs a close that was deferred until now.
inline void EndCall(LuaEnvState* st, lua_State* L, int base) {
    lua_settop(L, base - 1);
    if (st->callDepth == 0 && st->disposeRequested) st->Close();
}
[[noreturn]] void FailCall(LuaEnvState* st, lua_State* L, int status, int base);
// The same two for a call whose results were none: the handler sits right below the top.
inline void EndCallTop(LuaEnvState* st, lua_State* L) {
    lua_pop(L, 1);
    if (st->callDepth == 0 && st->disposeRequested) [[unlikely]]
        st->Close();
}
[[noreturn]] void FailCallTop(LuaEnvState* st, lua_State* L, int status);
[[noreturn]] void FailResult(LuaEnvState* st, lua_State* L, int base, const char* name, int index,
                             const char* what);
[[noreturn]] void FailResultCount(LuaEnvState* st, lua_State* L, int base, const char* name, int got,
                                  int expected);
}  // namespace LuaDetail

class LuaFunction : public LuaRef {
public:
    LuaFunction() = default;
    // References the function at `idx`; anything else gives an invalid handle.
    LuaFunction(lua_State* L, int idx, const char* name = nullptr)
        : LuaRef(L, lua_type(L, idx) == LUA_TFUNCTION ? idx : 0), m_name(name) {}

    const char* Name() const { return m_name ? m_name : "function"; }

    template <class... A>
    void Call(const A&... args) const {
        // Copies to locals first: the call may drop this handle (a slot restored from inside its
        // own replacement), so nothing after the call reads a member. Indices are relative to the
        // top, which saves asking for the stack position on this, the most frequent form.
        LuaEnvState* st = m_env.get();
        constexpr int n = static_cast<int>(sizeof...(A));
        lua_State* L = LuaDetail::BeginCall(st, m_ref, n, m_name);
        PushArgs(L, -1, args...);
        int status = LuaDetail::RunCall(st, L, n, 0, -(n + 2));
        if (status != LUA_OK) [[unlikely]]
            LuaDetail::FailCallTop(st, L, status);
        LuaDetail::EndCallTop(st, L);
    }

    template <class R, class... A>
    R Invoke(const A&... args) const {
        LuaEnvState* st = m_env.get();
        const char* name = m_name;
        int base = 0;
        lua_State* L = LuaDetail::BeginCall(st, m_ref, sizeof...(A), name, base);
        PushArgs(L, base, args...);
        int status = LuaDetail::RunCall(st, L, sizeof...(A), 1, base);
        if (status != LUA_OK) LuaDetail::FailCall(st, L, status, base);
        R r{};
        try {
            r = LuaGet<R>(L, -1);
        } catch (const LuaConversionError& e) {
            LuaDetail::FailResult(st, L, base, name ? name : "function", 1, e.what());
        }
        LuaDetail::EndCall(st, L, base);
        return r;
    }

    template <class... R, class... A>
    void Query(std::tuple<R&...> outs, const A&... args) const {
        LuaEnvState* st = m_env.get();
        const char* name = m_name;
        int base = 0;
        lua_State* L = LuaDetail::BeginCall(st, m_ref, sizeof...(A), name, base);
        PushArgs(L, base, args...);
        int status = LuaDetail::RunCall(st, L, sizeof...(A), LUA_MULTRET, base);
        if (status != LUA_OK) LuaDetail::FailCall(st, L, status, base);
        int got = lua_gettop(L) - base;
        if (got < static_cast<int>(sizeof...(R)))
            LuaDetail::FailResultCount(st, L, base, name ? name : "function", got, sizeof...(R));
        ReadResults(st, L, base, name, outs, std::index_sequence_for<R...>{});
        LuaDetail::EndCall(st, L, base);
    }

    // Incremental call. The first push prepares the call (saves the stack position, places the
    // function); Excute runs it with every argument pushed since and takes no result.
    template <class T>
    void PushParam(const T& v) {
        lua_State* L = m_pendingBase > 0 ? m_L : Prepare();
        if (m_room == 0) [[unlikely]]
            Reserve(L);
        --m_room;
        if constexpr (std::is_arithmetic_v<T>) {
            LuaPush(L, v);
        } else {
            try {
                LuaPush(L, v);  // an object of an unbound class cannot be pushed
            } catch (const LuaConversionError& e) {
                Abandon();
                throw LuaException(std::string("cannot pass an argument to '") + Name() + "': " + e.what());
            }
        }
    }
    // For payload builders that know how many arguments follow: prepares the call (if not yet)
    // and makes room for `n` pushes at once; the next `n` arguments then go through
    // PushReserved, which skips the per-push checks.
    // Returns the state the reserved arguments go to (for LuaPush).
    lua_State* ReserveParams(int n);
    template <class T>
    void PushReserved(const T& v) {
        LuaPush(m_L, v);
    }
    void Excute();
    // Drops a prepared call without running it.
    void Abandon();

private:
    // Pushes the arguments; when one cannot be pushed the stack goes back to below the handler
    // (`base`, or -1 for "the handler is just below the function") and the error is raised.
    template <class... A>
    void PushArgs(lua_State* L, int base, const A&... args) const {
        if constexpr ((std::is_arithmetic_v<A> && ...)) {
            (LuaPush(L, args), ...);
        } else {
            int top = base > 0 ? base - 1 : lua_gettop(L) - 2;
            try {
                (LuaPush(L, args), ...);
            } catch (const LuaConversionError& e) {
                lua_settop(L, top);
                throw LuaException(std::string("cannot pass an argument to '") + Name() + "': " + e.what());
            }
        }
    }

    template <class Tuple, size_t... I>
    static void ReadResults(LuaEnvState* st, lua_State* L, int base, const char* name, Tuple& outs,
                            std::index_sequence<I...>) {
        int index = 0;
        try {
            ((index = static_cast<int>(I) + 1,
              std::get<I>(outs) = LuaGet<std::tuple_element_t<I, Tuple>>(L, base + 1 + static_cast<int>(I))),
             ...);
        } catch (const LuaConversionError& e) {
            LuaDetail::FailResult(st, L, base, name ? name : "function", index, e.what());
        }
    }
    lua_State* Prepare();
    void Reserve(lua_State* L);

    const char* m_name = nullptr;
    int m_pendingBase = 0;     // handler index of a prepared call, 0 when none
    int m_room = 0;            // pushes the stack has room for without another check
    lua_State* m_L = nullptr;  // state of the prepared call
};

template <>
struct LuaStack<LuaFunction> {
    static void Push(lua_State* L, const LuaFunction& f) { LuaStack<LuaRef>::Push(L, f); }
    static LuaFunction Get(lua_State* L, int idx) {
        int t = lua_type(L, idx);
        if (t <= LUA_TNIL) return {};
        if (t != LUA_TFUNCTION) LuaDetail::ThrowType(L, idx, "function");
        return LuaFunction(L, idx);
    }
    static bool Is(lua_State* L, int idx) { return lua_type(L, idx) == LUA_TFUNCTION; }
};

template <class R>
R LuaEnv::DoStringResult(std::string_view chunk, const char* chunkName) {
    ASSERT_MAIN_THREAD("LuaEnv::DoStringResult");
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
    return f.Invoke<R>();
}
