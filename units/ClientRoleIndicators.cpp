// The main role's skill-range indicators: circle effects under one indicator parent that the late
// step keeps flat, centred and unscaled.
#include <string>
#include <utility>

#include "core/GamePoolManager.h"
#include "core/Logger.h"
#include "effects/CEffectManager.h"
#include "effects/EffectBase.h"
#include "effects/EffectInstance.h"
#include "engine/Quaternion.h"
#include "engine/SceneObject.h"
#include "engine/Transform.h"
#include "units/ClientRole.h"

namespace {

constexpr const char* kCommonFolder = "common/";
constexpr const char* kCircleFolder = "common/vorn_zhishiquan/";
// Keys of further indicators of one name: name_1 to name_99.
constexpr int kMaxSameName = 99;

}  // namespace

SceneObject* ClientRole::IndicatorParent() {
    if (SceneObject* parent = skillCircleIndicatorParent.get()) return parent;
    SceneObject* parent = GamePoolManager::Instance()->GetTempObj("skillCircleIndicator");
    if (parent == nullptr) return nullptr;
    SceneObject* under = GetGameObject() != nullptr ? GetGameObject() : GetParentObj();
    if (under != nullptr) parent->transform()->setParent(under->transform(), false);
    parent->transform()->setLocalScale(Vector3::one());
    parent->setActive(false);
    skillCircleIndicatorParent = parent;
    return parent;
}

EffectBase* ClientRole::CreateSkillCircleIndicator(const std::string& effectName, bool checkExist) {
    PATCH_SLOT_R(EffectBase*, ClientRole::kCreateSkillCircleIndicator, effectName, checkExist);
    const std::string name =
        effectName.rfind(kCommonFolder, 0) == 0 ? effectName : kCircleFolder + effectName;
    IndicatorParent();
    if (checkExist) {
        auto it = effectDic.find(name);
        if (it != effectDic.end()) {
            EffectBase* live = it->second.get();
            if (live != nullptr && live->ID() != 0 && live->gameObject() != nullptr) return live;
            Logger::LogError("指示器特效已被删除{0}", name);
            effectDic.erase(it);
        }
    }
    CEffectManager* effects = CEffectManager::Instance();
    EffectBase* effect =
        effects->GetEffectBase(effects->PlayEffect(name + ".ini", this, 1, 0, nullptr, true));
    if (effect == nullptr || effect->gameObject() == nullptr) return nullptr;

    // A free key: the name, else the first free of name_1 to name_99 (an entry whose effect is gone
    // is free again).
    std::string key = name;
    for (int n = 1; GetSkillCircle(key) != nullptr; ++n) {
        if (n > kMaxSameName) {
            Logger::LogError("ClientRole.CreateSkillCircleIndicator: no free key for {0}", name);
            effects->DeleteEffect(effect->ID());
            return nullptr;
        }
        key = name + "_" + std::to_string(n);
    }
    // Read again: the creation may have reached the scripts.
    if (SceneObject* parent = IndicatorParent()) effect->transform()->setParent(parent->transform(), false);
    for (int i = 0; i < EffectBase::kSlots; ++i) {
        EffectInstance* inst = effect->Instance(i);
        if (inst == nullptr) continue;
        inst->_enabled = false;
        inst->isLocal = true;
        if (::Transform* t = inst->transform()) {
            t->setLocalPosition(Vector3());
            t->setLocalRotation(Quaternion::identity());
        }
    }
    ::Transform* t = effect->transform();
    t->setLocalPosition(Vector3());
    t->setLocalScale(Vector3::one());
    effect->gameObject()->setName(key);
    effectDic[key] = PooledRef<EffectBase>(effect);
    return effect;
}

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
