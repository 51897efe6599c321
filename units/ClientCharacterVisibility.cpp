// The unit in the battle culling grid: registration, moves and the grid's visibility calls. A unit
// coming into view loads its model; one leaving it gives the model back to the pool.
#include "battle/FOWLogic.h"
#include "core/GamePoolManager.h"
#include "effects/DynamicCullingSystem.h"
#include "engine/SceneObject.h"
#include "units/ClientCharacter.h"
#include "units/ClientCharacterManager.h"

void ClientCharacter::OnVisibleInCamera(bool bVisiable) {
    PATCH_SLOT(kOnVisibleInCamera, bVisiable);
    OnVisibleInCameraRender(bVisiable);
}

Vector3 ClientCharacter::GetWorldPos() {
    PATCH_SLOT_R(Vector3, kGetWorldPos);
    return GetWorldPosition();
}

void ClientCharacter::OnVisibleInCameraRender(bool bVisiable) {
    PATCH_SLOT(kOnVisibleInCameraRender, bVisiable);
    SetIsInView(bVisiable);
    if (bVisiable) {
        OnInitModel();
        return;
    }
    m_replaceModel = false;
    IsInitModel = false;
    if (m_loadAssetID != 0) {
        GamePoolManager::Instance()->UnRegisterLoadCallBack(m_loadAssetID);
        m_loadAssetID = 0;
    }
    ReturnModelToPool();
    // A birth still pending waits in the queue of requests for the next model.
    ReloadMotion();
}

bool ClientCharacter::IsDynamicCull() {
    PATCH_SLOT_R(bool, kIsDynamicCull);
    return Saroq::DynamicCullingSystem::bOpen;
}

void ClientCharacter::InitDynamicCull() {
    PATCH_SLOT(kInitDynamicCull);
    if (IsRole() || !IsDynamicCull()) {
        OnVisibleInCamera(true);
        return;
    }
    RemoveDynamicCull();
    m_nDCID = Saroq::DynamicCullingSystem::Instance()->AddCuller(this);
}

void ClientCharacter::RemoveDynamicCull() {
    PATCH_SLOT(kRemoveDynamicCull);
    if (m_nDCID == 0) return;
    Saroq::DynamicCullingSystem::Instance()->RemoveCuller(m_nDCID);
    m_nDCID = 0;
}

void ClientCharacter::UpdateDynamicCullingPosition() {
    PATCH_SLOT(kUpdateDynamicCullingPosition);
    if (m_nDCID != 0) Saroq::DynamicCullingSystem::Instance()->UpdateDynamicCulling(m_nDCID);
}

void ClientCharacter::InitModel() {
    PATCH_SLOT(kInitModel);
    SetDisableChangeDir(false);
    EnablePlayerProperty(PROPERTY_DEFAULT);
    ClientCharacter* role = ClientCharacterManager::Instance()->GetMainRole();
    if (role && role->GetSide() == _side) Battle::FOWLogic::Instance()->AddCharactor(_id);
    InitDynamicCull();
}
