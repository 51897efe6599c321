#pragma once
// The per-family halves of the script binding of the static API, each filling the one class
// table Saroq.LuaCallCoreUtil.
#include "lua/LuaClass.h"
#include "lua_api/LuaCallCoreUtil.h"

namespace LuaCallCoreUtilBindings {
// LuaCallCoreUtilBindingsWorld.cpp
void BindUnits(LuaClass<Saroq::LuaCallCoreUtil>& c);
void BindCamera(LuaClass<Saroq::LuaCallCoreUtil>& c);
void BindBattle(LuaClass<Saroq::LuaCallCoreUtil>& c);
// LuaCallCoreUtilBindingsUnitCommands.cpp
void BindUnitCommands(LuaClass<Saroq::LuaCallCoreUtil>& c);
// LuaCallCoreUtilBindingsStatuses.cpp
void BindStatusClasses(LuaEnv& env);
void BindStatuses(LuaClass<Saroq::LuaCallCoreUtil>& c);
// LuaCallCoreUtilBindingsEffects.cpp
void BindEffects(LuaClass<Saroq::LuaCallCoreUtil>& c);
// LuaCallCoreUtilBindingsServices.cpp
void BindSound(LuaClass<Saroq::LuaCallCoreUtil>& c);
void BindChat(LuaClass<Saroq::LuaCallCoreUtil>& c);
// LuaCallCoreUtilBindingsUi.cpp
void BindUiClasses(LuaEnv& env);
void BindUi(LuaClass<Saroq::LuaCallCoreUtil>& c);
// LuaCallCoreUtilBindingsScene.cpp
void BindScene(LuaClass<Saroq::LuaCallCoreUtil>& c);
// LuaCallCoreUtilBindingsTweens.cpp
void BindTweenClasses(LuaEnv& env);
void BindTweens(LuaClass<Saroq::LuaCallCoreUtil>& c);
// LuaCallCoreUtilBindingsWorld.cpp: the model's action record the unit queries hand over, and
// the camera's screen ray that the ray pick takes
void BindUnitQueryClasses(LuaEnv& env);
}  // namespace LuaCallCoreUtilBindings
