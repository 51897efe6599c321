// Script binding of the effect creation, removal, manager settings and live-effect operations.
#include "effects/EffectBase.h"
#include "engine/Transform.h"
#include "lua/LuaCallable.h"
#include "lua_api/LuaCallCoreUtilBindParts.h"

namespace LuaCallCoreUtilBindings {

namespace {
using U = Saroq::LuaCallCoreUtil;
}  // namespace

// Publishes the effect operations of the static API to scripts by pairing a script-visible name
// with the address of a U function. Nothing is called while binding: no effect is created or
// looked up here, and arguments and results are converted only when a script makes a call. The
// class object belongs to the caller and is filled through the reference, so this function keeps
// no state of its own. No entry depends on another, so the order of the chain carries no meaning.
void BindEffects(LuaClass<U>& c) {
    // The string is what scripts look up, and it is independent of the C++ name: renaming a U
    // function needs only the address changed here, while changing the string breaks the scripts
    // that use it. A bare &U::Name compiles only while U has a single function of that name. Once
    // an overload is added the address is ambiguous, and the entry needs a static_cast to one
    // signature, or LuaOverloads over several as SetLocalScale has in the scene bindings.
    c.Static("CreateEffect", &U::CreateEffect)
        .Static("PlayEffect", &U::PlayEffect)
        .Static("CreateSkillModelEffect", &U::CreateSkillModelEffect)
        .Static("CreateBulletEffect", &U::CreateBulletEffect)
        .Static("CreateSingleEffectModel", &U::CreateSingleEffectModel)
        .Static("CreateScreenEffect", &U::CreateScreenEffect)
        .Static("DeleteEffect", &U::DeleteEffect)
        .Static("SetEffectInstancePlayDead", &U::SetEffectInstancePlayDead)
        .Static("RestartEffect", &U::RestartEffect)
        .Static("ClearAllEffect", &U::ClearAllEffect)
        .Static("SetRotateCamView", &U::SetRotateCamView)
        .Static("SetEffectRenderMaskRange", &U::SetEffectRenderMaskRange)
        .Static("GetEffectBase", &U::GetEffectBase)
        .Static("HasEffect", &U::HasEffect)
        .Static("GetEffectResourceType", &U::GetEffectResourceType)
        .Static("SetTraceEffectID", &U::SetTraceEffectID)
        .Static("GetPreLoadEffectPath", &U::GetPreLoadEffectPath)
        .Static("SetLuaEffect", &U::SetLuaEffect)
        .Static("ShowEffect", &U::ShowEffect)
        .Static("SetEffectInstancSpecificColor", &U::SetEffectInstancSpecificColor)
        .Static("SetEffectInstanceTransparent", &U::SetEffectInstanceTransparent)
        .Static("ChangeTargetPosition", &U::ChangeTargetPosition)
        .Static("ChangeSourcePosition", &U::ChangeSourcePosition)
        .Static("ChangeTargetPositionTIsPoint", &U::ChangeTargetPositionTIsPoint)
        .Static("ChangeSourcePositionSIsPoint1", &U::ChangeSourcePositionSIsPoint1)
        .Static("ChangeSourcePositionSIsPoint2", &U::ChangeSourcePositionSIsPoint2)
        .Static("SetBulletEffectBoneDyeColor", &U::SetBulletEffectBoneDyeColor)
        .Static("SetEffectFactionSide", &U::SetEffectFactionSide)
        .Static("SetEffectInstanceOffSetXYZ", &U::SetEffectInstanceOffSetXYZ)
        .Static("SetEffectInstanceRotation", &U::SetEffectInstanceRotation)
        .Static("SetCameraDirOffset", &U::SetCameraDirOffset)
        .Static("Effect_SetSetLocalPosition", &U::Effect_SetSetLocalPosition)
        .Static("Effect_SetLocalEulerAngles", &U::Effect_SetLocalEulerAngles)
        .Static("Effect_SetLocalScale", &U::Effect_SetLocalScale)
        .Static("RenderInUI", &U::RenderInUI)
        .Static("SetInstanceRotation", &U::SetInstanceRotation)
        .Static("Effect_SetColor", &U::Effect_SetColor)
        .Static("SetEffectDynamicTillingValue", &U::SetEffectDynamicTillingValue)
        .Static("Effect_SetInstanceLocalEulerAngles", &U::Effect_SetInstanceLocalEulerAngles)
        .Static("Effect_SetInstanceLocalPosition", &U::Effect_SetInstanceLocalPosition)
        .Static("Effect_SetInstanceLocalScale", &U::Effect_SetInstanceLocalScale)
        .Static("Effect_SetInstanceMaterialTiling", &U::Effect_SetInstanceMaterialTiling)
        .Static("Effect_SetActionSpeed", &U::Effect_SetActionSpeed)
        .Static("GetEffectSceneType", &U::GetEffectSceneType)
        .Static("GetEffectPosition", &U::GetEffectPosition)
        .Static("GetEffectInstancePosition", &U::GetEffectInstancePosition);
}

}  // namespace LuaCallCoreUtilBindings
