#include "lua/LuaFunction.h"

namespace LuaDetail {

lua_State* BeginCall(LuaEnvState* st, int ref, int nargs, const char* name, int& base) {
    if (!st || !st->L || st->disposeRequested)
        throw LuaException(std::string("call of '") + (name ? name : "function") +
                           "' on a disposed environment");
    if (ref <= 0)
        throw LuaException(std::string("call of an unbound function '") + (name ? name : "?") + "'");
    lua_State* L = st->L;
    if (!lua_checkstack(L, nargs + 2))
        throw LuaException(std::string("stack overflow calling '") + (name ? name : "function") + "'");
    lua_pushcfunction(L, &MessageHandler);
    base = lua_gettop(L);
    lua_rawgeti(L, LUA_REGISTRYINDEX, ref);
    return L;
}

void FailCall(LuaEnvState* st, lua_State* L, int status, int base) {
    LuaException e = TakeError(L, status);
    EndCall(st, L, base);
    throw e;
}

void FailResult(LuaEnvState* st, lua_State* L, int base, const char* name, int index, const char* what) {
    std::string msg = "bad result #" + std::to_string(index) + " from '" + name + "' (" + what + ")";
    EndCall(st, L, base);
    throw LuaException(std::move(msg));
}

void FailResultCount(LuaEnvState* st, lua_State* L, int base, const char* name, int got, int expected) {
    std::string msg = std::string("'") + name + "' returned " + std::to_string(got) + " result(s), " +
                      std::to_string(expected) + " expected";
    EndCall(st, L, base);
    throw LuaException(std::move(msg));
}

}  // namespace LuaDetail

lua_State* LuaFunction::Prepare() {
    if (m_pendingBase > 0) return m_env->L;
    int base = 0;
    lua_State* L = LuaDetail::BeginCall(m_env.get(), m_ref, 0, m_name, base);
    m_pendingBase = base;
    return L;
}

void LuaFunction::Abandon() {
    if (m_pendingBase > 0 && m_env && m_env->L) lua_settop(m_env->L, m_pendingBase - 1);
    m_pendingBase = 0;
}

void LuaFunction::Excute() {
    lua_State* L = Prepare();
    LuaEnvState* st = m_env.get();
    int base = m_pendingBase;
    m_pendingBase = 0;  // reset before the call: a raised error leaves no pending call behind
    int nargs = lua_gettop(L) - base - 1;
    int status = LuaDetail::RunCall(st, L, nargs, 0, base);
    if (status != LUA_OK) LuaDetail::FailCall(st, L, status, base);
    LuaDetail::EndCall(st, L, base);
}
