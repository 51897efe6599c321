#include "units/ClientTower.h"

#include "core/ClassObjPool.h"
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
