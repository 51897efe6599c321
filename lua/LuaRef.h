#pragma once
// A registry handle on a Lua value. It knows its environment and is invalid once that
// environment is disposed; dropping it releases the reference at the environment's next tick.
#include <memory>

#include "lua/LuaEnv.h"
#include "lua/LuaStack.h"

class LuaRef {
public:
    LuaRef() = default;
    // References the value at `idx` of `L` (nil gives an invalid handle).
    LuaRef(lua_State* L, int idx);
    LuaRef(const LuaRef& o);
    LuaRef(LuaRef&& o) noexcept : m_env(std::move(o.m_env)), m_ref(o.m_ref) { o.m_ref = LUA_NOREF; }
    LuaRef& operator=(const LuaRef& o);
    LuaRef& operator=(LuaRef&& o) noexcept;
    ~LuaRef() { Release(); }

    bool IsValid() const { return m_ref > 0 && m_env && m_env->L && !m_env->disposeRequested; }
    explicit operator bool() const { return IsValid(); }
    // Pushes the value (nil when invalid) onto the environment's main stack.
    void Push() const;
    lua_State* L() const { return m_env ? m_env->L : nullptr; }
    LuaEnv* Env() const { return m_env && m_env->L ? m_env->env : nullptr; }
    int Ref() const { return m_ref; }
    void Release();

protected:
    std::shared_ptr<LuaEnvState> m_env;
    int m_ref = LUA_NOREF;
};

template <>
struct LuaStack<LuaRef> {
    static void Push(lua_State* L, const LuaRef& r) {
        if (r.IsValid() && r.L())
            lua_rawgeti(L, LUA_REGISTRYINDEX, r.Ref());
        else
            lua_pushnil(L);
    }
    static LuaRef Get(lua_State* L, int idx) { return LuaRef(L, idx); }
    static bool Is(lua_State*, int) { return true; }
};
