/*
 * Runs a projectile on top of the pooled unit base, with the profession id choosing the bullet row
 * that supplies model path, dead time and scale. A profession change reaches InitTemplateData
 * through the base and loads that row into pbBulletData. The first visible call starts the model;
 * its arrival sets scale and size, and the animation callback starts a looping action. The explode
 * notice stops the path and enters the death chain.
 */
#include "units/ClientBullet.h"

#include <string>

#include "battle/VGamePlayerMoveCtrl.h"
#include "core/ClassObjPool.h"
#include "core/DataConfigManager.h"
#include "engine/Collider.h"
#include "engine/SceneObject.h"
#include "model_runtime/CVornManager.h"
#include "units/ClientCharacterManager.h"
#include "units/ClientCharacterTypedProperty.h"

namespace {

// A bullet whose model is much shorter than what it shows.
constexpr uint32_t kTallBullet = 4802;

// `from` must not be empty, or the loop would not end. The search resumes behind the inserted
// text: "fire.x2" matches at 4, becomes "fire.prefab", and the next search starts at 4 + 7 = 11,
// the end.
std::string ReplaceAll(std::string text, const std::string& from, const std::string& to) {
    for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return text;
}

}  // namespace

ClientBullet* ClientBullet::Get() {
    return ClassObjPool<ClientBullet>::Get();
}

void ClientBullet::OnInit() {
    PATCH_SLOT(ClientBullet::kOnInit);
    ClientCharacter::OnInit();
    // Resets just the bullet's own fields. The base OnInit has already called GetParentObj by now,
    // so that override must not rely on them.
    static_cast<ClientBulletUseState&>(*this) = ClientBulletUseState{};
}

void ClientBullet::OnRelease() {
    PATCH_SLOT(ClientBullet::kOnRelease);
    ClientCharacter::OnRelease();
    pbBulletData = nullptr;
    bInit = false;
}

void ClientBullet::InitTemplateData() {
    PATCH_SLOT(ClientBullet::kInitTemplateData);
    ClientCharacter::InitTemplateData();
    pbBulletData = Saroq::DataConfigManager::Instance()->GetConfigJsonData_dicBullet_BulletData(
        static_cast<int>(GetProfession()));
    // A path set earlier wins over the row's file.
    if (pbBulletData != nullptr && GetModelPath().empty() && !pbBulletData->strModelFile.empty())
        SetModelPath("GameResources/prefabs/effect/" +
                     ReplaceAll(pbBulletData->strModelFile, ".x2", ".prefab"));
}

std::string ClientBullet::GetBulletPath(const std::string& filePath) {
    PATCH_SLOT_R(std::string, ClientBullet::kGetBulletPath, filePath);
    return filePath;
}

void ClientBullet::OnDead(bool _playanimate) {
    PATCH_SLOT(ClientBullet::kOnDead, _playanimate);
    ClientCharacter::OnDead(_playanimate);
    // Thousandths to whole units: 1500 gives 1.5. Without a row, the value left by the base call
    // stays.
    if (pbBulletData != nullptr) fDeadTime = pbBulletData->nDeadTimes * 0.001f;
}

void ClientBullet::onMsgS2cBulletExplodeNotify() {
    PATCH_SLOT(ClientBullet::konMsgS2cBulletExplodeNotify);
    // The mark precedes DoDead so that code run by the death can see it. Without a bullet record
    // the cast gives null, and the bullet still stops and dies.
    if (auto* prop = dynamic_cast<sBulletProperty*>(GetTypedProperty())) prop->bExploded = true;
    GetMoveCtrl()->StopMove(this);
    DoDead();
}

void ClientBullet::ChangeBulletInfo(uint16_t side, float movespeed, float movespeeddebuff) {
    PATCH_SLOT(ClientBullet::kChangeBulletInfo, side, movespeed, movespeeddebuff);
    SetPlayerSide(side);
    // Zero is stored too. The debuff travels in CharAttr_Constitution, and both values must be in
    // place before UpdateMoveSpeed derives the final speed.
    if (movespeed >= 0) SetAttribute(CharAttr_MoveSpeed, movespeed);
    if (movespeeddebuff >= 0) SetAttribute(CharAttr_Constitution, movespeeddebuff);
    UpdateMoveSpeed();
    SetModelObjScale(GetModelScale(pbBulletData));
    SetScale(1.0f);
}

void ClientBullet::ChangeBulletData(uint32_t bulletID) {
    PATCH_SLOT(ClientBullet::kChangeBulletData, bulletID);
    if (bulletID == GetProfession()) return;
    SetPlayerProfession(bulletID);
    // SetPlayerProfession already loads the row through InitTemplateData; this read keeps it
    // matched to the id even when a script replaces that operation.
    pbBulletData = Saroq::DataConfigManager::Instance()->GetConfigJsonData_dicBullet_BulletData(
        static_cast<int>(bulletID));
}

float ClientBullet::GetModelScale(const BulletData* bullet_data) {
    PATCH_SLOT_R(float, ClientBullet::kGetModelScale, bullet_data ? bullet_data->nBulletID : 0);
    if (bullet_data == nullptr || !bullet_data->fModelSize || bullet_data->fModelSize->datas.empty())
        return 1.0f;
    const auto& entries = bullet_data->fModelSize->datas;
    // A lone entry applies to every skin, so no master is needed.
    if (entries.size() == 1) return entries[0].scale;
    ClientCharacter* master = ClientCharacterManager::Instance()->GetClientCharacter(GetMasterID());
    if (master == nullptr) return 1.0f;
    const int32_t skin = static_cast<int32_t>(master->GetAppearance());
    const ScaleDataBase* byZero = nullptr;
    // An exact skin match wins wherever it stands; the first entry for skin 0 is only remembered
    // as a fallback. With entries 0 -> 1.2 and 3 -> 1.5, skin 3 gets 1.5 and skin 5 gets 1.2.
    for (const ScaleDataBase& e : entries) {
        if (e.skinindex == skin) return e.scale;
        if (e.skinindex == 0 && byZero == nullptr) byZero = &e;
    }
    return byZero != nullptr ? byZero->scale : 1.0f;
}

SceneObject* ClientBullet::GetParentObj() {
    PATCH_SLOT_R(SceneObject*, ClientBullet::kGetParentObj);
    return ClientCharacterManager::Instance()->BulletRoot();
}

bool ClientBullet::IsDynamicCull() {
    PATCH_SLOT_R(bool, ClientBullet::kIsDynamicCull);
    if (ClientCharacterManager::ignoreBullet.count(GetProfession()) != 0) return false;
    return ClientCharacter::IsDynamicCull();
}

void ClientBullet::OnVisibleInCameraRender(bool bVisiable) {
    PATCH_SLOT(ClientBullet::kOnVisibleInCameraRender, bVisiable);
    // The model starts on the first visible call: a bullet that never comes into view never loads.
    if (!bInit && bVisiable) {
        bInit = true;
        // In-view state comes before OnInitModel, which loads only for a unit in view.
        SetIsInView(true);
        OnInitModel();
    }
    SetIsInView(bVisiable);
}

void ClientBullet::LoadModelFinish(SceneObject* modelObj) {
    PATCH_SLOT(ClientBullet::kLoadModelFinish, modelObj);
    ClientCharacter::LoadModelFinish(modelObj);
    SetBoneDyeColor();
    SceneObject* model = GetModelObject();
    if (model) SetModelObjScale(GetModelScale(pbBulletData));
    if (BoxCollider* box = model ? model->get<BoxCollider>() : nullptr) {
        _boxcollider = box;
        CVornManager* vm = GetVornManager();
        // A model built from data has its box on its side, with z as the height axis, so y and z
        // swap roles below.
        const bool fromData = vm && vm->_ResourceType == CVornManager::FROMDATA;
        const float extent = fromData ? box->size().y : box->size().x;
        const float centreHeight = fromData ? box->center().z : box->center().y;
        centerPos = fromData ? Vector3(box->center().x, box->center().z, box->center().y) : box->center();
        // Half the side extent stands in for half the height. Extent 2, centre height 1 and scale
        // 1.5 give (1 + 1) * 1.5 = 3, which is why the table scale is applied first.
        SetModelHight((extent * 0.5f + centreHeight) * _modelscale);
        SetModelWight(extent * _modelscale);
    }
    // Comes last to override the box result, and applies without a collider too.
    if (GetProfession() == kTallBullet) SetModelHight(9.5f);
}

void ClientBullet::OnAnimationInitCallback(SceneObject* ar) {
    PATCH_SLOT(ClientBullet::kOnAnimationInitCallback, ar);
    ClientCharacter::OnAnimationInitCallback(ar);
    if (IsValidAnimate("playonce")) PlayAnimate("playonce", true, true, 1.0f, 0.0f, 0u, 0.0f, false, 0);
}
