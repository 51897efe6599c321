#include "units/ClientFighter.h"

#include "engine/SceneObject.h"
#include "lua/LuaEngineTypes.h"

void ClientFighter::OnRelease() {
    KIND_PATCH_CALL(ClientFighter, OnRelease);
    ClientCharacter::OnRelease();
}

void ClientFighter::OnInit() {
    KIND_PATCH_CALL(ClientFighter, OnInit);
    ClientCharacter::OnInit();
    static_cast<ClientFighterUseState&>(*this) = ClientFighterUseState{};
}

void ClientFighter::SetHpHpMax(uint32_t hp, uint32_t hpmax) {
    KIND_PATCH_CALL(ClientFighter, SetHpHpMax, hp, hpmax);
    _hp = hp;
    _hpmax = hpmax;
}

void ClientFighter::SetMpMpMax(uint32_t mp, uint32_t mpmax) {
    KIND_PATCH_CALL(ClientFighter, SetMpMpMax, mp, mpmax);
    _mp = mp;
    _mpmax = mpmax;
}

void ClientFighter::Hurt(uint32_t hp) {
    KIND_PATCH_CALL(ClientFighter, Hurt, hp);
    _hp -= hp;
}

void ClientFighter::SkillUseMp(uint32_t mp) {
    KIND_PATCH_CALL(ClientFighter, SkillUseMp, mp);
    if (mp != 0) _mp = mp;
}

void ClientFighter::OnRelive() {
    KIND_PATCH_CALL(ClientFighter, OnRelive);
    SetDead(false);
    _relive = true;
    ClearTargetPosition();
    if (SceneObject* info = _information.get(); info != nullptr && !info->activeSelf()) info->setActive(true);
}

void ClientFighter::ApplyModelBox(const Vector3& boxCenter, const Vector3& boxSize, bool fromData) {
    KIND_PATCH_CALL(ClientFighter, ApplyModelBox, boxCenter, boxSize, fromData);
    float height, width;
    if (fromData) {
        height = boxSize.z;
        width = boxSize.y;
        centerPos = Vector3(boxCenter.x, boxCenter.z, boxCenter.y);
    } else {
        height = boxSize.y;
        width = boxSize.x;
        centerPos = boxCenter;
    }
    SetModelHight(height * _modelscale);
    SetModelWight(width * _modelscale);
}
