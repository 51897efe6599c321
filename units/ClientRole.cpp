/*
 * Extends the hero with a skill list, a facing target and a parent object for skill circles.
 * InitTemplateData fills the first six skill slots and SetSummonerSkill the last two.
 * InitModelRoot hangs the circle parent under the unit's root, and LateUpdate then keeps it
 * centred, unturned and free of the unit's scale.
 */
#include "units/ClientRole.h"

#include <cmath>

#include "core/DataConfigData.h"
#include "core/GamePoolManager.h"
#include "core/Tool.h"
#include "engine/SceneObject.h"
#include "engine/Transform.h"
#include "net/CharacterManager.h"
#include "units/ClientCharacterManager.h"

void ClientRole::InitTemplateData() {
    PATCH_SLOT(ClientRole::kInitTemplateData);
    ClientPlayer::InitTemplateData();
    if (GetProfession() == 0 || pbHeroData == nullptr) return;
    if (const auto* list = CharacterManager::Instance()->GetSkillByHero(pbHeroData->nHeroId)) {
        // Reads entries 0 to 5, so the list must hold at least six. Slots 6 and 7 are left alone.
        for (size_t i = 0; i < 6; ++i) skills[i] = (*list)[i];
    }
}

bool ClientRole::InitModelRoot() {
    PATCH_SLOT_R(bool, kInitModelRoot);
    // Noted before the base call, so the circles are attached only when that call brings the first
    // root.
    const bool hadRoot = GetGameObject() != nullptr;
    const bool made = ClientPlayer::InitModelRoot();
    SceneObject* parent = skillCircleIndicatorParent.get();
    SceneObject* root = GetGameObject();
    if (!hadRoot && parent != nullptr && root != nullptr) {
        parent->transform()->setParent(root->transform(), false);
        parent->transform()->setLocalPosition(Vector3());
    }
    return made;
}

void ClientRole::ProcessDir() {
    PATCH_SLOT(ClientRole::kProcessDir);
    ClientCharacter* aim = uNeedUpdateDirTarget.get();
    if (aim == nullptr) return ClientPlayer::ProcessDir();
    Vector3 d(aim->GetPosition().x - _position.x, 0, aim->GetPosition().z - _position.z);
    d = d.normalized();
    // Measures the angle from the z axis towards x, in degrees: a target straight along x gives
    // 90, one along z gives 0. Height was left out above.
    _dirc = std::atan2(d.x, d.z) * 57.29578f;
    UpdateDir();
}

SceneObject* ClientRole::GetParentObj() {
    PATCH_SLOT_R(SceneObject*, ClientRole::kGetParentObj);
    return ClientCharacterManager::Instance()->RoleRoot();
}

void ClientRole::LateUpdate() {
    PATCH_SLOT(ClientRole::kLateUpdate);
    SceneObject* parent = skillCircleIndicatorParent.get();
    if (parent == nullptr || !parent->activeSelf()) return;
    ::Transform* t = parent->transform();
    t->setLocalPosition(Vector3());
    t->setEulerAngles(Vector3());
    // A unit of scale 0 has nothing to show; its circles keep their last scale.
    if (std::fabs(m_scale) > Tool::PRECISION) {
        // Cancels the scale inherited from the root: at unit scale 2 the circles get 0.5, so they
        // keep their own size.
        const float s = 1.0f / m_scale;
        t->setLocalScale(Vector3(s, s, s));
    }
}

void ClientRole::SetSummonerSkill(int32_t summonSkill1, int32_t summonskill2) {
    PATCH_SLOT(ClientRole::kSetSummonerSkill, summonSkill1, summonskill2);
    skills[6] = summonSkill1;
    skills[7] = summonskill2;
}

ClientCharacter* ClientRole::GetTarget(int32_t skillID) {
    PATCH_SLOT_R(ClientCharacter*, ClientRole::kGetTarget, skillID);
    // The same target is returned whatever the skill; skillID matters only to the patch slot.
    return target.get();
}

void ClientRole::ActiveSkillCircle(bool isActive) {
    PATCH_SLOT(ClientRole::kActiveSkillCircle, isActive);
    if (SceneObject* parent = skillCircleIndicatorParent.get()) parent->setActive(isActive);
}

void ClientRole::SetDirTarget(uint32_t characterId) {
    PATCH_SLOT(ClientRole::kSetDirTarget, characterId);
    // Replaces any earlier target. ProcessDir resolves the reference on each call and uses the
    // hero's own facing when it yields null.
    uNeedUpdateDirTarget = UnitRef(ClientCharacterManager::Instance()->GetClientCharacter(characterId));
}

SceneObject* ClientRole::GetSkillCircleIndicatorParent() const {
    return skillCircleIndicatorParent.get();
}
