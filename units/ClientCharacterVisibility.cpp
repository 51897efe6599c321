// The unit in the battle culling grid: registration, moves and the grid's visibility calls.
//
// Showing a unit loads its model through the model runtime, which units cannot attach yet, so a
// unit coming into view only changes its in-view state and layer.
#include "battle/FOWLogic.h"
#include "core/GamePoolManager.h"
#include "effects/DynamicCullingSystem.h"
#include "engine/SceneObject.h"
#include "units/ClientCharacter.h"
#include "units/ClientCharacterManager.h"
#include "units/ClientRole.h"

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
    if (bVisiable) return;
    m_replaceModel = false;
    IsInitModel = false;
    _vornmanager = nullptr;
    GamePoolManager* pools = GamePoolManager::Instance();
    if (m_loadAssetID != 0) {
        pools->UnRegisterLoadCallBack(m_loadAssetID);
        m_loadAssetID = 0;
    }
    if (SceneObject* model = _model.get()) pools->DespawnBattlePoolItem(model);
    _model = nullptr;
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
    // A unit of the main role's side that joins after the fog's reset reveals for the side too
    // (the fog ignores it while it is not running).
    ClientRole* main = ClientCharacterManager::Instance()->GetMainRole();
    if (main != nullptr && GetSide() == main->GetSide() && Battle::FOWLogic::HasInstance())
        Battle::FOWLogic::Instance()->AddCharactor(ID());
    InitDynamicCull();
}
