/*
 * Looks the four script hooks up by name once and keeps the handles, so a frame's call needs no
 * search of the globals. A script that later assigns a new Update is therefore heard only after
 * OnInit runs again. Each handle is tested before its call, so scripts may define just some hooks.
 */
#include "core/LuaUpdater.h"

#include "engine/Time.h"
#include "lua/LuaEnv.h"

void LuaUpdater::OnInit(LuaEnv& env) {
    luaUpdate = env.GetGlobalFunction("Update");
    luaLateUpdate = env.GetGlobalFunction("LateUpdate");
    luaFixedUpdate = env.GetGlobalFunction("FixedUpdate");
    luaInputUpdate = env.GetGlobalFunction("InputUpdate");
}

void LuaUpdater::OnUpdate(float deltatime, float unscaledDeltaTime) {
    if (luaUpdate.IsValid()) luaUpdate.Call(deltatime, unscaledDeltaTime);
}

void LuaUpdater::InputUpdate() {
    if (luaInputUpdate.IsValid()) luaInputUpdate.Call();
}

void LuaUpdater::LateUpdate() {
    if (luaLateUpdate.IsValid()) luaLateUpdate.Call();
}

void LuaUpdater::FixedUpdate(float t) {
    if (luaFixedUpdate.IsValid()) luaFixedUpdate.Call(Time::fixedDeltaTime(), t);
}

void LuaUpdater::OnDispose() {
    luaUpdate = LuaFunction();
    luaLateUpdate = LuaFunction();
    luaFixedUpdate = LuaFunction();
    luaInputUpdate = LuaFunction();
}
