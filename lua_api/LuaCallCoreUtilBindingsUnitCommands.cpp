// Script binding of the unit commands.
#include "lua/LuaCallable.h"
#include "lua_api/LuaCallCoreUtilBindParts.h"
#include "units/ClientCharacter.h"

namespace LuaCallCoreUtilBindings {

namespace {
using U = Saroq::LuaCallCoreUtil;
}  // namespace

// Adds the unit commands to the operation table c, next to what the other Bind functions put
// there. The two aliases differ only in their first parameter, a unit pointer or a numeric id, and
// exist so that the casts below can name one form of GetClientCharacter_StatusSetModelHeight each.
// The two floats that follow are the same in both. For example, a script call with (nil, 1.5, 0.2)
// lands in the pointer form with a null unit, and a call with (42, 1.5, 0.2) lands in the id form
// with id 42.
void BindUnitCommands(LuaClass<U>& c) {
    using HeightOfUnit = void (*)(ClientCharacter*, float, float);
    using HeightOfId = void (*)(uint32_t, float, float);
    // Registration only stores function addresses under names; no command runs here and no unit
    // has to exist yet. The prefixes are not uniform: some commands begin with GetClientCharacter_
    // although they set something, others with ClientCharacter_, and a few such as SetRimColor
    // have none. Scripts must use the exact spelling, including DestorySouls. SetOutLineWith and
    // SetPlayerShadow each appear twice, under GetClientCharacter_ and under
    // ClientCharacterManager_, and these are separate functions, so a change to one does not reach
    // the other. Only the model height command has two forms, which is why it alone goes through
    // LuaOverloads.
    c.Static("GetClientCharacter_SetPosition", &U::GetClientCharacter_SetPosition)
        .Static("GetClientCharacter_SetPositionXYZ", &U::GetClientCharacter_SetPositionXYZ)
        .Static("GetClientCharacter_SetCenterPosition", &U::GetClientCharacter_SetCenterPosition)
        .Static("GetClientCharacter_SetDir", &U::GetClientCharacter_SetDir)
        .Static("ClientCharacter_SetServerDir", &U::ClientCharacter_SetServerDir)
        .Static("GetClientCharacter_TurnToPoint", &U::GetClientCharacter_TurnToPoint)
        .Static("GetClientCharacter_SetDisableChangeDir", &U::GetClientCharacter_SetDisableChangeDir)
        .Static("GetClientCharacter_SetControlDir", &U::GetClientCharacter_SetControlDir)
        .Static("GetClientCharacter_SetDirTarget", &U::GetClientCharacter_SetDirTarget)
        .Static("GetClientCharacter_SetFollowCharacterID", &U::GetClientCharacter_SetFollowCharacterID)
        .Static("ClientCharacter_SetPlayerSide", &U::ClientCharacter_SetPlayerSide)
        .Static("Character_UpdateMoveSpeed", &U::Character_UpdateMoveSpeed)
        .Static("Character_ChangeBulletInfo", &U::Character_ChangeBulletInfo)
        .Static("GetClientCharacter_PlayAnimate", &U::GetClientCharacter_PlayAnimate)
        .Static("GetClientCharacter_SetCurrentAnimSpeed", &U::GetClientCharacter_SetCurrentAnimSpeed)
        .Static("ClientCharacter_PlayIdleAction", &U::ClientCharacter_PlayIdleAction)
        .Static("ClientCharacter_SwitchRunAction", &U::ClientCharacter_SwitchRunAction)
        .Static("ClientCharacter_SetRunStep", &U::ClientCharacter_SetRunStep)
        .Static("SetIdleActionName", &U::SetIdleActionName)
        .Static("SetRunActionName", &U::SetRunActionName)
        .Static("GetClientCharacter_SetEndAction", &U::GetClientCharacter_SetEndAction)
        .Static("GetClientCharacter_SetStrLastAction", &U::GetClientCharacter_SetStrLastAction)
        .Static("ClientCharacter_SetNextSkillActionPlay", &U::ClientCharacter_SetNextSkillActionPlay)
        .Static("GetClientCharacter_SetActionHitPoint", &U::GetClientCharacter_SetActionHitPoint)
        .Static("GetClientCharacter_DoSelfPhysics", &U::GetClientCharacter_DoSelfPhysics)
        .Static("GetClientCharacter_SetPrefireID", &U::GetClientCharacter_SetPrefireID)
        .Static("GetClientCharacter_SetBeAttacking", &U::GetClientCharacter_SetBeAttacking)
        .Static("GetClientCharacter_PlayVoice", &U::GetClientCharacter_PlayVoice)
        // A unit object (or nil) first: nil is the null unit, a number the id.
        .Static("GetClientCharacter_StatusSetModelHeight",
                LuaOverloads(static_cast<HeightOfUnit>(&U::GetClientCharacter_StatusSetModelHeight),
                             static_cast<HeightOfId>(&U::GetClientCharacter_StatusSetModelHeight)))
        .Static("GetClientCharacter_Tint", &U::GetClientCharacter_Tint)
        .Static("GetClientCharacter_TintRecover", &U::GetClientCharacter_TintRecover)
        .Static("GetClientCharacter_SetTransparent", &U::GetClientCharacter_SetTransparent)
        .Static("GetClientCharacter_SetOutLineWith", &U::GetClientCharacter_SetOutLineWith)
        .Static("ClientCharacterManager_SetOutLineWith", &U::ClientCharacterManager_SetOutLineWith)
        .Static("GetClientCharacter_SetPlayerShadow", &U::GetClientCharacter_SetPlayerShadow)
        .Static("ClientCharacterManager_SetPlayerShadow", &U::ClientCharacterManager_SetPlayerShadow)
        .Static("GetClientCharacter_CreateSoul", &U::GetClientCharacter_CreateSoul)
        .Static("GetClientCharacter_DestorySouls", &U::GetClientCharacter_DestorySouls)
        .Static("GetClientCharacter_SetModelPath", &U::GetClientCharacter_SetModelPath)
        .Static("GetClientCharacter_SetAppearance", &U::GetClientCharacter_SetAppearance)
        .Static("GetClientCharacter_TogglePlayerProperty", &U::GetClientCharacter_TogglePlayerProperty)
        .Static("SetSecondSkinIndex", &U::SetSecondSkinIndex)
        .Static("SetRimColor", &U::SetRimColor)
        .Static("CC_DeleteSomeClientCharacter", &U::CC_DeleteSomeClientCharacter);
}

}  // namespace LuaCallCoreUtilBindings
