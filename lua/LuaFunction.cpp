/*
 * Holds the failure paths of calling a Lua function and the form that builds a call step by step.
 * The Fail functions turn a failed call into an exception, tidying the stack first where a call
 * had begun. In the stepwise form Prepare opens a call, arguments are pushed, and Excute runs it
 * or Abandon drops it; m_pendingBase, positive while a call is open, ties these together.
 */
#include "lua/LuaFunction.h"

namespace LuaDetail {

void FailBegin(LuaEnvState* st, int ref, const char* name) {
    // A requested dispose already counts as disposed, although L stays open until the outermost
    // call returns.
    if (!st || !st->L || st->disposeRequested)
        throw LuaException(std::string("call of '") + (name ? name : "function") +
                           "' on a disposed environment");
    throw LuaException(std::string("call of an unbound function '") + (name ? name : "?") + "'");
}

void FailCall(LuaEnvState* st, lua_State* L, int status, int base) {
    LuaException e = TakeError(L, status);
    EndCall(st, L, base);
    throw e;
}

void FailCallTop(LuaEnvState* st, lua_State* L, int status) {
    LuaException e = TakeError(L, status);
    lua_pop(L, 2);  // the error and the handler
    // Carries out a close that was put off during the call. Close may free st, so st is not used
    // afterwards; e holds its own strings.
    if (st->callDepth == 0 && st->disposeRequested) st->Close();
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
    // Stack slots start at 1, so 0 can mean that no call is open.
    if (m_pendingBase > 0) return m_env->L;
    int base = 0;
    lua_State* L = LuaDetail::BeginCall(m_env.get(), m_ref, 0, m_name, base);
    m_pendingBase = base;
    m_room = 0;
    m_L = L;
    return L;
}

void LuaFunction::Reserve(lua_State* L) {
    // Room for a batch of pushes at once: one check per 32 arguments instead of one per push.
    if (!lua_checkstack(L, 32)) {
        Abandon();
        throw LuaException(std::string("stack overflow pushing an argument of '") + Name() + "'");
    }
    m_room = 32;
}

lua_State* LuaFunction::ReserveParams(int n) {
    lua_State* L = Prepare();
    if (n < 0 || !lua_checkstack(L, n)) {
        Abandon();
        throw LuaException(std::string("stack overflow pushing the arguments of '") + Name() + "'");
    }
    m_room = 0;  // reserved pushes do not count; a later PushParam checks afresh
    return L;
}

void LuaFunction::Abandon() {
    // Cuts the stack to just below the call: a base of 5 keeps 4 slots.
    if (m_pendingBase > 0 && m_env && m_env->L) lua_settop(m_env->L, m_pendingBase - 1);
    m_pendingBase = 0;
    m_room = 0;
}

void LuaFunction::Excute() {
    lua_State* L = Prepare();
    LuaEnvState* st = m_env.get();
    int base = m_pendingBase;
    m_pendingBase = 0;  // reset before the call: a raised error leaves no pending call behind
    m_room = 0;
    // Two slots precede the arguments, base and base + 1: base 5 and top 8 give 8 - 5 - 1 = 2
    // arguments.
    int nargs = lua_gettop(L) - base - 1;
    int status = LuaDetail::RunCall(st, L, nargs, 0, base);
    if (status != LUA_OK) LuaDetail::FailCall(st, L, status, base);
    LuaDetail::EndCall(st, L, base);
}
