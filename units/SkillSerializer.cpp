/*
 * Picks one random action name from a list and keeps the last effect id set, for later reads.
 */
#include "units/SkillSerializer.h"

#include "engine/Random.h"
#include "lua/LuaObject.h"

SkillSerializer::SkillSerializer() {
    if (s_patch.IsPatched(kctor)) [[unlikely]]
        s_patch.Call(kctor, this);
}

std::string SkillSerializer::GetSkillAction(const std::vector<std::string>& actions) {
    PATCH_SLOT_R(std::string, kGetSkillAction, actions);
    if (actions.empty()) return {};
    // This relies on an exclusive upper bound: three names must give index 0, 1 or 2.
    return actions[static_cast<size_t>(Random::range(0, static_cast<int>(actions.size())))];
}

void SkillSerializer::SetTargetEffect(uint32_t effectBase) {
    PATCH_SLOT(kSetTargetEffect, effectBase);
    globalEffect = effectBase;
}

uint32_t SkillSerializer::GetTargetEffect() {
    PATCH_SLOT_R(uint32_t, kGetTargetEffect);
    return globalEffect;
}
