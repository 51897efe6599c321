#pragma once
// The scripts' four per-frame hooks, bound from the globals Update, LateUpdate, FixedUpdate and
// InputUpdate of one environment. A missing global leaves its hook absent; a hook's error
// propagates to the caller as a LuaException.
#include "lua/LuaFunction.h"

class LuaEnv;

class LuaUpdater {
public:
    void OnInit(LuaEnv& env);
    void Restart(LuaEnv& env) { OnInit(env); }
    void OnUpdate(float deltatime, float unscaledDeltaTime);
    void InputUpdate();
    void LateUpdate();
    void FixedUpdate(float t);
    void OnDispose();

    LuaFunction luaUpdate;       // (delta, unscaled delta)
    LuaFunction luaLateUpdate;   // ()
    LuaFunction luaFixedUpdate;  // (fixed delta, fixed unscaled time)
    LuaFunction luaInputUpdate;  // ()
};
