/*
 * Places a tower under the registry's tower root and poses it when the animation-init callback
 * arrives: the monster base runs first, then the registry's tower state picks the "born" or the
 * "ready" pose, and a dead tower takes neither.
 */
#include "units/ClientTower.h"

#include "core/ClassObjPool.h"
#include "engine/SceneObject.h"
#include "units/ClientCharacterManager.h"

ClientTower* ClientTower::Get() {
    return ClassObjPool<ClientTower>::Get();
}

void ClientTower::OnDead(bool _playanimate) {
    PATCH_SLOT(ClientTower::kOnDead, _playanimate);
    ClientMonster::OnDead(_playanimate);
}

SceneObject* ClientTower::GetParentObj() {
    PATCH_SLOT_R(SceneObject*, ClientTower::kGetParentObj);
    return ClientCharacterManager::Instance()->TowerRoot();
}

void ClientTower::OnAnimationInitCallback(SceneObject* ar) {
    PATCH_SLOT(ClientTower::kOnAnimationInitCallback, ar);
    ClientMonster::OnAnimationInitCallback(ar);
    const uint32_t state = ClientCharacterManager::Instance()->towerState;
    // Any other state, 0 included, asks for no pose and leaves whatever the base call set up.
    if (state == 1)
        PlayTowerBornAnimation(false);
    else if (state == 2)
        PlayTowerBornAnimation(true);
}

void ClientTower::PlayTowerBornAnimation(bool isborn) {
    PATCH_SLOT(ClientTower::kPlayTowerBornAnimation, isborn);
    if (IsDead()) return;
    if (isborn)
        PlayAnimate("born", false, true, 1.0f, 0.0f, kAnimFlagNoRestart | kAnimFlagBlend, 0.0f, false, 0);
    else if (IsValidAnimate("ready"))
        PlayAnimate("ready", true, true, 1.0f, 0.0f, kAnimFlagNoRestart | kAnimFlagBlend, 0.0f, false, 0);
}
