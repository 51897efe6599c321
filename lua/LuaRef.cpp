/*
 * Gives each valid handle its own registry slot: a copy takes a new slot, a move hands the slot
 * over, and dropping a handle queues its slot on the environment.
 */
#include "lua/LuaRef.h"

LuaRef::LuaRef(lua_State* L, int idx) {
    if (idx == 0 || lua_isnoneornil(L, idx)) return;
    LuaEnvState* st = LuaEnvState::From(L);
    if (!st->releaseQueue.empty()) st->FlushReleases();
    lua_pushvalue(L, idx);
    m_ref = luaL_ref(L, LUA_REGISTRYINDEX);
    if (st->env) m_env = st->env->State();
}

LuaRef::LuaRef(const LuaRef& o) : m_env(o.m_env) {
    if (o.IsValid()) {
        lua_State* L = m_env->L;
        lua_rawgeti(L, LUA_REGISTRYINDEX, o.m_ref);
        m_ref = luaL_ref(L, LUA_REGISTRYINDEX);
    }
}

LuaRef& LuaRef::operator=(const LuaRef& o) {
    if (this != &o) {
        LuaRef copy(o);
        *this = std::move(copy);
    }
    return *this;
}

LuaRef& LuaRef::operator=(LuaRef&& o) noexcept {
    if (this != &o) {
        Release();
        m_env = std::move(o.m_env);
        m_ref = o.m_ref;
        o.m_ref = LUA_NOREF;
    }
    return *this;
}

void LuaRef::Push() const {
    // Without a live Lua state nothing is pushed, not even nil, so the stack height stays
    // unchanged.
    if (!m_env || !m_env->L) return;
    if (IsValid())
        lua_rawgeti(m_env->L, LUA_REGISTRYINDEX, m_ref);
    else
        lua_pushnil(m_env->L);
}

void LuaRef::Release() {
    // The test skips LUA_NOREF (-2) and LUA_REFNIL (-1), which own no slot; it must run before
    // m_env is reset.
    if (m_env && m_ref > 0) m_env->QueueRelease(m_ref);
    m_ref = LUA_NOREF;
    m_env.reset();
}
