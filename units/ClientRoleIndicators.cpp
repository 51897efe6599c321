// The main role's skill-range indicators: circle effects under one indicator parent that the late
// step keeps flat, centred and unscaled.
#include <utility>
#include <vector>

#include "core/GamePoolManager.h"
#include "effects/CEffectManager.h"
#include "effects/EffectBase.h"
#include "engine/SceneObject.h"
#include "units/ClientRole.h"

EffectBase* ClientRole::GetSkillCircle(const std::string& key) const {
    auto it = effectDic.find(key);
    if (it == effectDic.end()) return nullptr;
    EffectBase* effect = it->second.get();
    return effect != nullptr && effect->ID() != 0 ? effect : nullptr;
}

void ClientRole::DeleteCircle(EffectBase* effect) {
    PATCH_SLOT(ClientRole::kDeleteCircle, effect);
    if (effect == nullptr) return;
    const uint32_t id = effect->ID();
    for (auto it = effectDic.begin(); it != effectDic.end(); ++it)
        if (it->second.get() == effect) {
            effectDic.erase(it);
            break;
        }
    if (CEffectManager* effects = CEffectManager::ExistingInstance()) effects->DeleteEffect(id);
}

void ClientRole::DeleteAllSkillCircle() {
    PATCH_SLOT(ClientRole::kDeleteAllSkillCircle);
    // Taken out first: a deletion may reach back (a script told of it) and make new circles.
    std::map<std::string, PooledRef<EffectBase>> circles;
    circles.swap(effectDic);
    // Without an effect manager no circle was ever made.
    if (CEffectManager* effects = CEffectManager::ExistingInstance())
        for (auto& [key, ref] : circles)
            if (EffectBase* effect = ref.get()) effects->DeleteEffect(effect->ID());
    if (SceneObject* parent = skillCircleIndicatorParent.get())
        GamePoolManager::Instance()->RecycleTempObj(parent);
    skillCircleIndicatorParent = nullptr;
}
