/*
 * Keeps a pet near its master and dresses it with a model. Each OnUpdate looks the master up by id
 * and, when it is far enough away, pushes a fresh one-point path before the character's own update
 * runs. SetPetPath swaps the model, and LoadModelFinish sizes it on arrival, by the hero row for a
 * soul and by the stored scale otherwise. bIsSoul therefore has to be set after OnInit and before
 * InitTemplateData, which loads the hero row for souls only.
 */
#include "units/ClientPet.h"

#include "battle/VGamePlayerMoveCtrl.h"
#include "core/ClassObjPool.h"
#include "core/DataConfigManager.h"
#include "core/Extensions.h"
#include "core/GamePoolManager.h"
#include "engine/MathUtil.h"
#include "engine/SceneObject.h"
#include "engine/Transform.h"
#include "lua/LuaEngineTypes.h"
#include "net/CSnapShotRecords.h"
#include "net/CharacterManager.h"
#include "net/MsgMoveRecords.h"
#include "units/ClientCharacterManager.h"
#include "units/ClientPlayer.h"

ClientPet::ClientPet() : tempMoveList(std::make_unique<MsgNotifyPlayerMoveList>()) {}
// Defined here because the header only forward-declares MsgNotifyPlayerMoveList, and unique_ptr
// needs the complete type to delete it.
ClientPet::~ClientPet() = default;

ClientPet* ClientPet::Get() {
    return ClassObjPool<ClientPet>::Get();
}

void ClientPet::OnInit() {
    PATCH_SLOT(ClientPet::kOnInit);
    ClearBoneMeshRender();
    static_cast<ClientPetUseState&>(*this) = ClientPetUseState{};
    tempMoveList = std::make_unique<MsgNotifyPlayerMoveList>();
    ClientCharacter::OnInit();
}

void ClientPet::OnRelease() {
    PATCH_SLOT(ClientPet::kOnRelease);
    ClearBoneMeshRender();
    bIsSoul = false;
    nTemplateID = 0;
    pbHeroData = nullptr;
    parentCharacter = UnitRef();
    sourcepath.clear();
    tempMoveList = std::make_unique<MsgNotifyPlayerMoveList>();
    ClientCharacter::OnRelease();
}

void ClientPet::Init() {
    PATCH_SLOT(ClientPet::kInit);
    ClientCharacter::Init();
    SetCharType(static_cast<uint16_t>(eCharType_Pet | eCharType_Character));
}

void ClientPet::OnUpdate(float deltaTime) {
    PATCH_SLOT(ClientPet::kOnUpdate, deltaTime);
    // Id 0 means no master. The lookup is repeated on every update, so no pointer to the master is
    // kept between updates.
    ClientCharacter* master =
        m_uMasterID != 0 ? ClientCharacterManager::Instance()->GetClientCharacter(m_uMasterID) : nullptr;
    if (master != nullptr) {
        const Vector3& p = _position;
        const Vector3& to = master->GetPosition();
        // At 0.1 units or closer no new path is pushed. The distance includes height, though the
        // path below carries only x and z.
        if (Vector3::distance(p, to) > 0.1f) {
            MsgNotifyPlayerMoveList& list = *tempMoveList;
            // Positions travel as hundredths in 16 bits, with the world's z in the y field: x
            // 12.34 becomes 1234. The type's largest value, 32767, stands for 327.67 units.
            list.vPos.x = MathUtil::toInt16(p.x * 100.0f);
            list.vPos.y = MathUtil::toInt16(p.z * 100.0f);
            list.kTargetPos[0].x = MathUtil::toInt16(to.x * 100.0f);
            list.kTargetPos[0].y = MathUtil::toInt16(to.z * 100.0f);
            list.uMoveTime = CharacterManager::Instance()->GetServerTimeByClientTime();
            list.stSize = 1;
            // The reset must come before the push, or it would act on the path just handed over.
            GetMoveCtrl()->OnResetMove(this);
            GetMoveCtrl()->Push_MoveList(this, list);
        }
    }
    ClientCharacter::OnUpdate(deltaTime);
}

void ClientPet::InitTemplateData() {
    PATCH_SLOT(ClientPet::kInitTemplateData);
    ClientCharacter::InitTemplateData();
    if (bIsSoul)
        pbHeroData = Saroq::DataConfigManager::Instance()->GetConfigJsonData_dicHero_HeroData(
            static_cast<int>(GetProfession()));
}

bool ClientPet::IsDynamicCull() {
    PATCH_SLOT_R(bool, ClientPet::kIsDynamicCull);
    return false;
}

Vector3 ClientPet::GetWorldPosition() {
    PATCH_SLOT_R(Vector3, ClientPet::kGetWorldPosition);
    if (SceneObject* root = GetGameObject()) return root->transform()->position();
    return ClientCharacter::GetWorldPosition();
}

void ClientPet::SetPetPath(const std::string& modelpath) {
    PATCH_SLOT(ClientPet::kSetPetPath, modelpath);
    if (modelpath != GetModelPath()) {
        // The old model goes back while GetModelPath still names it; the new path is set
        // afterwards.
        ReturnModelToPool();
        SetModelPath(modelpath);
        m_bNeedChangeModel = true;
        InitModel();
    } else {
        SetModelPath(modelpath);
    }
    if (SceneObject* root = GetGameObject())
        Extensions::ESetLayer(root, ClientCharacterManager::GetRenderLayer(), true);
}

// ---- model arrival and decorations ----

void ClientPet::LoadModelFinish(SceneObject* modelObj) {
    PATCH_SLOT(ClientPet::kLoadModelFinish, modelObj);
    // The cached bones belong to the model being replaced, so they go before the new one is taken
    // in.
    ClearBoneMeshRender();
    ClientCharacter::LoadModelFinish(modelObj);
    if (!GetModelObject()) return;
    if (bIsSoul && pbHeroData != nullptr) {
        // The table scale is in percent: 120 gives 1.2.
        SetModelObjScale(ClientPlayer::GetModelScale(pbHeroData, static_cast<int32_t>(m_uAppearance)) *
                         0.01f);
        ApplyModelBoxRule();
        // The master gets the height and width as they stand after the box rule has run.
        if (ClientCharacter* master = parentCharacter.get()) {
            master->SetModelHight(modelHight);
            master->SetModelWight(modelWight);
        }
        for (int i = 0; i < 16; ++i) SetDecorationView(i, false);
        return;
    }
    // The scale may have been set before there was a model, as ClientPlayer::InitTemplateData does
    // for its pets, so it is applied again to the one that has arrived.
    SetModelObjScale(GetModelObjScale());
    ApplyModelBoxRule();
}

void ClientPet::SetDecorationView(int uIndex, bool bShow) {
    PATCH_SLOT(ClientPet::kSetDecorationView, uIndex, bShow);
    BoneMeshCache::ApplyDecoration(*this, m_dicBones, pbHeroData, uIndex, bShow, false);
    ClientCharacter::SetDecorationView(uIndex, bShow);
}

void ClientPet::SetAllDecorationView(bool bShow) {
    PATCH_SLOT(ClientPet::kSetAllDecorationView, bShow);
    // The row is null for a pet that is not a soul; the character's step below still runs.
    if (pbHeroData != nullptr)
        for (size_t i = 0; i < pbHeroData->strDecoractionModelEffect.size(); ++i)
            BoneMeshCache::ApplyDecoration(*this, m_dicBones, pbHeroData, static_cast<int>(i), bShow, false);
    ClientCharacter::SetAllDecorationView(bShow);
}

void ClientPet::SetBoneMeshRender(Transform* bonTrans, bool isShow) {
    PATCH_SLOT(ClientPet::kSetBoneMeshRender, bonTrans, isShow);
    m_dicBones.SetBoneMeshRender(GetModelObject(), bonTrans, isShow);
}

void ClientPet::ClearBoneMeshRender() {
    PATCH_SLOT(ClientPet::kClearBoneMeshRender);
    m_dicBones.Clear();
}
