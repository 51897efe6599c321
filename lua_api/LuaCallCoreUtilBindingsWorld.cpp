// Script binding of the unit queries, the camera and joystick controls, and the battle map, fog,
// clock and replay controls.
#include "battle/TouchJoystick.h"
#include "engine/Camera.h"
#include "engine/SceneObject.h"
#include "engine/Texture.h"
#include "lua/LuaCallable.h"
#include "lua/LuaEngineTypes.h"
#include "lua_api/LuaCallCoreUtilBindParts.h"
#include "units/ClientCharacter.h"

namespace LuaCallCoreUtilBindings {

namespace {
using U = Saroq::LuaCallCoreUtil;
}  // namespace

// Declares the two classes that the unit queries need on the script side: the animation record and
// the camera. They are bound on the environment rather than on the operation table, which is why
// this function takes env where the other Bind functions of this file take c.
void BindUnitQueryClasses(LuaEnv& env) {
    // A copy owned by the script's box: fields are read and written on the copy only.
    using A = CVornManager::AniSquene;
    // The fields are bound by member pointer, which lets scripts assign them. _Clip is the
    // exception: its getter takes the plain pointer out of the holder and hands it over as an
    // Object, so scripts see only the base type and get no setter to replace the clip. Script
    // names are separate strings, so renaming a C++ member needs the pointer changed here but
    // should leave the string alone.
    LuaClass<A>(env, "CVornManager.AniSquene")
        .Field("_AniName", &A::_AniName)
        .Field("startFrame", &A::startFrame)
        .Field("EndFrame", &A::EndFrame)
        .Property("_Clip", [](A& a) { return static_cast<Object*>(a._Clip.get()); })
        .Field("HitPoint", &A::HitPoint)
        .Field("m_npBladeRibbonStartFrameId", &A::m_npBladeRibbonStartFrameId)
        .Field("m_npBladeRibbonEndFrameId", &A::m_npBladeRibbonEndFrameId);
    // The ray from the camera through a screen point (pixels; z is not used), as GetRayCastCharacter
    // takes it.
    LuaClass<Camera>(env, "Camera")
        .Base<Component>()
        .Method("ScreenPointToRay",
                [](Camera& cam, const Vector3& screen) { return cam.screenPointToRay(screen); });
}

// Adds the lookups and the read side of the units. The aliases pick the two forms of
// GetClientCharacter_GetPosition, and the const in PosOfUnit is part of the signature: without it
// the cast would match no overload. Both forms return the vector by value. A call with nil takes
// the pointer form with a null unit, and a call with 12 takes the id form with id 12.
void BindUnits(LuaClass<U>& c) {
    using PosOfUnit = Vector3 (*)(const ClientCharacter*);
    using PosOfId = Vector3 (*)(uint32_t);
    // Many queries here have a counterpart in BindUnitCommands, such as
    // GetClientCharacter_GetPrefireID with GetClientCharacter_SetPrefireID, so a change to one
    // usually means looking at the other. Lua names are case sensitive, and
    // GetClientCharacter_GetStrLastAction and GetClientCharacter_GetstrLastActionName are two
    // distinct entries. The position and direction also have _xyz and _xy variants under names of
    // their own; being different names, they need no overload choice.
    c.Static("GetClientCharacter", &U::GetClientCharacter)
        .Static("GetClientCharacterByMasterId", &U::GetClientCharacterByMasterId)
        .Static("GetRayCastCharacter", &U::GetRayCastCharacter)
        .Static("GetInMyViewCharacters", &U::GetInMyViewCharacters)
        .Static("GetClientCharacter_ID", &U::GetClientCharacter_ID)
        .Static("GetClientCharacter_IsRole", &U::GetClientCharacter_IsRole)
        .Static("GetClientCharacter_CheckServerCharType", &U::GetClientCharacter_CheckServerCharType)
        .Static("GetClientCharacter_GetCharType", &U::GetClientCharacter_GetCharType)
        .Static("GetClientCharacter_GetSide", &U::GetClientCharacter_GetSide)
        .Static("GetClientCharacter_GetMasterID", &U::GetClientCharacter_GetMasterID)
        .Static("GetClientCharacter_GetProfession", &U::GetClientCharacter_GetProfession)
        .Static("GetClientCharacter_GetPlayerProfession", &U::GetClientCharacter_GetPlayerProfession)
        .Static("GetClientCharacter_GetAppearance", &U::GetClientCharacter_GetAppearance)
        .Static("GetClientCharacter_GetMonsterType", &U::GetClientCharacter_GetMonsterType)
        .Static("GetClientCharacter_GetName", &U::GetClientCharacter_GetName)
        .Static("GetClientCharacter_GetModelPath", &U::GetClientCharacter_GetModelPath)
        .Static("GetClientCharacter_GetHeroLevel", &U::GetClientCharacter_GetHeroLevel)
        .Static("GetClientCharacter_GetAttribute", &U::GetClientCharacter_GetAttribute)
        .Static("GetClientCharacter_HasPlayerProperty", &U::GetClientCharacter_HasPlayerProperty)
        .Static("GetClientCharacter_IsDead", &U::GetClientCharacter_IsDead)
        .Static("GetClientCharacter_IsInView", &U::GetClientCharacter_IsInView)
        .Static("GetClientCharacter_IsMoving", &U::GetClientCharacter_IsMoving)
        .Static("GetClientCharacter_IsAssaultMoving", &U::GetClientCharacter_IsAssaultMoving)
        .Static("GetClientCharacter_GetAssaultDist", &U::GetClientCharacter_GetAssaultDist)
        .Static("GetClientCharacter_GetAttackRange", &U::GetClientCharacter_GetAttackRange)
        .Static("GetClientCharacter_GetAttComAnimRule", &U::GetClientCharacter_GetAttComAnimRule)
        // A unit object (or nil) first: nil is the null unit, a number the id.
        .Static("GetClientCharacter_GetPosition",
                LuaOverloads(static_cast<PosOfUnit>(&U::GetClientCharacter_GetPosition),
                             static_cast<PosOfId>(&U::GetClientCharacter_GetPosition)))
        .Static("GetClientCharacter_GetPosition_xyz", &U::GetClientCharacter_GetPosition_xyz)
        .Static("GetClientCharacter_GetHeadPos", &U::GetClientCharacter_GetHeadPos)
        .Static("GetClientCharacter_GetDirAngle", &U::GetClientCharacter_GetDirAngle)
        .Static("GetClientCharacter_GetDir_xy", &U::GetClientCharacter_GetDir_xy)
        .Static("GetClientCharacter_GetModelHight", &U::GetClientCharacter_GetModelHight)
        .Static("GetClientCharacter_GetModelWight", &U::GetClientCharacter_GetModelWight)
        .Static("GetClientCharacter_GetStrLastAction", &U::GetClientCharacter_GetStrLastAction)
        .Static("GetClientCharacter_GetstrLastActionName", &U::GetClientCharacter_GetstrLastActionName)
        .Static("GetClientCharacter_GetIdleActionName", &U::GetClientCharacter_GetIdleActionName)
        .Static("GetClientCharacter_GetAnimateTimes", &U::GetClientCharacter_GetAnimateTimes)
        .Static("GetClientCharacter_GetAniSquene", &U::GetClientCharacter_GetAniSquene)
        .Static("GetClientCharacter_Player_CaluAttackSpeed", &U::GetClientCharacter_Player_CaluAttackSpeed)
        .Static("ClientCharacter_getIsAttacking", &U::ClientCharacter_getIsAttacking)
        .Static("GetClientCharacter_GetPrefireID", &U::GetClientCharacter_GetPrefireID);
}

// Adds the camera rig and joystick operations, whose bodies are in LuaCallCoreUtilCamera.cpp.
// Scripts may call the camera ones before the first battle view exists: setters then do nothing
// but log, and getters return false, zero, a zero vector or null. The joystick setters work on the
// registered joystick, so SetJoystickObj has to come first. SetJoystickSensitivity is the
// exception, since it goes to the touch axes.
void BindCamera(LuaClass<U>& c) {
    // CameraController_hightValue and CameraController_focusPlayerId read like fields but are
    // functions, so a script has to call them to get the value. The height value is written
    // through CameraController_SetHightValue, and the focus through CameraController_SetFocus.
    // SetJoysticBoundTouchEnable is spelled without the k of its neighbours, and scripts depend on
    // that spelling.
    c.Static("CameraController_SetIsFollow", &U::CameraController_SetIsFollow)
        .Static("CameraController_GetIsFollow", &U::CameraController_GetIsFollow)
        .Static("CameraController_FollowLookAt", &U::CameraController_FollowLookAt)
        .Static("CameraController_SetHeight", &U::CameraController_SetHeight)
        .Static("CameraController_SetOffset", &U::CameraController_SetOffset)
        .Static("CameraController_C_GetNodePos", &U::CameraController_C_GetNodePos)
        .Static("CameraController_C_SetNodePos", &U::CameraController_C_SetNodePos)
        .Static("CameraController_C_SetNodeEulerAngles", &U::CameraController_C_SetNodeEulerAngles)
        .Static("CameraController_C_GetNodeEulerAngles", &U::CameraController_C_GetNodeEulerAngles)
        .Static("CameraController_hightValue", &U::CameraController_hightValue)
        .Static("CameraController_SetHightValue", &U::CameraController_SetHightValue)
        .Static("CameraController_SetChangeTime", &U::CameraController_SetChangeTime)
        .Static("CameraController_SetChangePlayer", &U::CameraController_SetChangePlayer)
        .Static("CameraController_SetFocus", &U::CameraController_SetFocus)
        .Static("CameraController_focusPlayerId", &U::CameraController_focusPlayerId)
        .Static("CameraController_SetStartSideInfo", &U::CameraController_SetStartSideInfo)
        .Static("CameraController_GetCameraControllerObj", &U::CameraController_GetCameraControllerObj)
        .Static("CameraController_SetFov", &U::CameraController_SetFov)
        .Static("CameraController_LookAt", &U::CameraController_LookAt)
        .Static("CameraController_ChangeCameraType", &U::CameraController_ChangeCameraType)
        .Static("SetJoystickObj", &U::SetJoystickObj)
        .Static("ClearJoystickObj", &U::ClearJoystickObj)
        .Static("SetJoystickPos", &U::SetJoystickPos)
        .Static("SetJoystickPosY", &U::SetJoystickPosY)
        .Static("SetJoystickBoundPositionX", &U::SetJoystickBoundPositionX)
        .Static("SetJoystickBoundPositionY", &U::SetJoystickBoundPositionY)
        .Static("SetJoysticBoundTouchEnable", &U::SetJoysticBoundTouchEnable)
        .Static("SetJoystickType", &U::SetJoystickType)
        .Static("SetJoystickSensitivity", &U::SetJoystickSensitivity);
}

// Adds the battle-wide operations, which act on the running battle rather than on one unit. None
// of them is overloaded, so no signature aliases are needed, unlike in BindUnits.
void BindBattle(LuaClass<U>& c) {
    // IsInEdge_XY and IsInEdge, like GetServerTimeMillis and GetServerTimeMillisU32, are
    // registered as separate names instead of overloads, so the script picks the variant by name
    // and not by argument type. The replay entries use the spelling Recode throughout, and the
    // total time is GetRecodeTotleTime; correcting a string here would cut off the scripts that
    // call it. Settings such as GetAutoRecodeVideo and SetAutoRecodeVideo come as pairs of
    // functions because the table holds operations, not properties.
    c.Static("GSMLoadBattleMapFinish", &U::GSMLoadBattleMapFinish)
        .Static("IsInEdge_XY", &U::IsInEdge_XY)
        .Static("IsInEdge", &U::IsInEdge)
        .Static("SetLightDir", &U::SetLightDir)
        .Static("ShowFowRender", &U::ShowFowRender)
        .Static("GetShowFowRender", &U::GetShowFowRender)
        .Static("SetFowRenderAlpha", &U::SetFowRenderAlpha)
        .Static("ResetFowSystem", &U::ResetFowSystem)
        .Static("ExitFowSystem", &U::ExitFowSystem)
        .Static("GetFowRawTexture", &U::GetFowRawTexture)
        .Static("GetFowBlendFactor", &U::GetFowBlendFactor)
        .Static("SetGameStartTime", &U::SetGameStartTime)
        .Static("ExitBattle", &U::ExitBattle)
        .Static("GetTime", &U::GetTime)
        .Static("GetGameFrameTime", &U::GetGameFrameTime)
        .Static("GetServerTimeMillis", &U::GetServerTimeMillis)
        .Static("GetServerTimeMillisU32", &U::GetServerTimeMillisU32)
        .Static("GetTime1970", &U::GetTime1970)
        .Static("IsRecodeDrive", &U::IsRecodeDrive)
        .Static("SetRecodeProgress", &U::SetRecodeProgress)
        .Static("GetRecodeProgress", &U::GetRecodeProgress)
        .Static("GetRecodeTotleTime", &U::GetRecodeTotleTime)
        .Static("SaveRecodeVideoData", &U::SaveRecodeVideoData)
        .Static("LoadRecodeVideoData", &U::LoadRecodeVideoData)
        .Static("AddLuaRecodeMsgID", &U::AddLuaRecodeMsgID)
        .Static("IsContainsGameSesion", &U::IsContainsGameSesion)
        .Static("SetRecodeJumpTime", &U::SetRecodeJumpTime)
        .Static("SetCacheRecodeMaxCount", &U::SetCacheRecodeMaxCount)
        .Static("ClearRecode", &U::ClearRecode)
        .Static("SetAutoRecodeVideo", &U::SetAutoRecodeVideo)
        .Static("GetAutoRecodeVideo", &U::GetAutoRecodeVideo)
        .Static("SetStartRecodeID", &U::SetStartRecodeID);
}

}  // namespace LuaCallCoreUtilBindings
