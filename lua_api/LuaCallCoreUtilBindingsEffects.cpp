// Script binding of the effect creation, removal and manager settings.
#include "effects/EffectBase.h"
#include "engine/Transform.h"
#include "lua/LuaCallable.h"
#include "lua_api/LuaCallCoreUtilBindParts.h"

namespace LuaCallCoreUtilBindings {

namespace {
using U = Saroq::LuaCallCoreUtil;
}  // namespace

void BindEffects(LuaClass<U>& c) {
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
        .Static("SetTraceEffectID", &U::SetTraceEffectID);
}

}  // namespace LuaCallCoreUtilBindings
