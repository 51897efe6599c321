#include "units/ClientTower.h"

#include "core/ClassObjPool.h"
#include "units/ClientCharacterManager.h"

ClientTower* ClientTower::Get() {
    return ClassObjPool<ClientTower>::Get();
}

void ClientTower::OnDead(bool _playanimate) {
    KIND_PATCH_CALL(ClientTower, OnDead, _playanimate);
    ClientMonster::OnDead(_playanimate);
}

SceneObject* ClientTower::GetParentObj() {
    KIND_PATCH_INVOKE(ClientTower, SceneObject*, GetParentObj);
    return ClientCharacterManager::Instance()->TowerRoot();
}
