/*
 * Adds hit points, mana and a relive step to the character's life cycle. OnInit lets the character
 * set itself up and then returns both value pairs and the relive flag to zero, so values given
 * through the setters must come after it.
 */
#include "units/ClientFighter.h"

#include "engine/SceneObject.h"
#include "lua/LuaEngineTypes.h"

void ClientFighter::OnRelease() {
    PATCH_SLOT(ClientFighter::kOnRelease);
    ClientCharacter::OnRelease();
}

void ClientFighter::OnInit() {
    PATCH_SLOT(ClientFighter::kOnInit);
    ClientCharacter::OnInit();
    // The cast picks out the use-state base, so the assignment resets its five fields and leaves
    // the rest of the unit alone.
    static_cast<ClientFighterUseState&>(*this) = ClientFighterUseState{};
}

void ClientFighter::SetHpHpMax(uint32_t hp, uint32_t hpmax) {
    PATCH_SLOT(ClientFighter::kSetHpHpMax, hp, hpmax);
    _hp = hp;
    _hpmax = hpmax;
}

void ClientFighter::SetMpMpMax(uint32_t mp, uint32_t mpmax) {
    PATCH_SLOT(ClientFighter::kSetMpMpMax, mp, mpmax);
    _mp = mp;
    _mpmax = mpmax;
}

void ClientFighter::Hurt(uint32_t hp) {
    PATCH_SLOT(ClientFighter::kHurt, hp);
    _hp -= hp;
}

void ClientFighter::SkillUseMp(uint32_t mp) {
    PATCH_SLOT(ClientFighter::kSkillUseMp, mp);
    if (mp != 0) _mp = mp;
}

void ClientFighter::OnRelive() {
    PATCH_SLOT(ClientFighter::kOnRelive);
    SetDead(false);
    _relive = true;
    ClearTargetPosition();
    PlayAnimate("relive", false, true, 1.0f, 0.0f, kAnimFlagNoRestart | kAnimFlagBlend, 0.0f, false, 0);
    // An information object that is already active is left untouched.
    if (SceneObject* info = _information.get(); info != nullptr && !info->activeSelf()) info->setActive(true);
}

void ClientFighter::ApplyModelBox(const Vector3& boxCenter, const Vector3& boxSize, bool fromData) {
    PATCH_SLOT(ClientFighter::kApplyModelBox, boxCenter, boxSize, fromData);
    SetSizeFromModelBox(boxCenter, boxSize, fromData);
}

void ClientFighter::LoadModelFinish(SceneObject* modelObj) {
    PATCH_SLOT(ClientFighter::kLoadModelFinish, modelObj);
    ClientCharacter::LoadModelFinish(modelObj);
}
