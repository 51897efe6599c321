#include "units/ClientTower.h"

#include "core/ClassObjPool.h"
#include "model_runtime/CVornManager.h"
#include "units/ClientCharacterManager.h"

ClientTower* ClientTower::Get() { return ClassObjPool<ClientTower>::Get(); }

void ClientTower::OnDead(bool _playanimate) {
    KIND_PATCH_CALL(ClientTower, OnDead, _playanimate);
    ClientMonster::OnDead(_playanimate);
}

SceneObject* ClientTower::GetParentObj() {
    KIND_PATCH_INVOKE(ClientTower, SceneObject*, GetParentObj);
    return ClientCharacterManager::Instance()->TowerRoot();
}

void ClientTower::OnAnimationInitCallback() {
    KIND_PATCH_CALL(ClientTower, OnAnimationInitCallback);
    ClientMonster::OnAnimationInitCallback();
    switch (ClientCharacterManager::Instance()->towerState) {
        case 1:
            PlayTowerBornAnimation(false);
            break;
        case 2:
            PlayTowerBornAnimation(true);
            break;
        default:
            break;
    }
}

void ClientTower::PlayTowerBornAnimation(bool isborn) {
    KIND_PATCH_CALL(ClientTower, PlayTowerBornAnimation, isborn);
    if (IsDead()) return;
    if (isborn) {
        PlayAnimate("born", false, true, 1.0f, 0.0f, 3, 0.0f);
    } else {
        CVornManager* vm = _vornmanager.get();
        if (vm != nullptr && vm->GetAniSquene("ready") != nullptr) PlayAnimate("ready", true, true, 1.0f, 0.0f, 3, 0.0f);
    }
}
