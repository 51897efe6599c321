// The unit's dead state, death fade, relive, visibility layer and the destroy chain back to the
// pools.
#include <algorithm>

#include "battle/BattleManager.h"
#include "battle/MoveManager.h"
#include "battle/VGamePlayerMoveCtrl.h"
#include "core/CSharpCallLuaUtil.h"
#include "core/GamePoolManager.h"
#include "core/TimeEventControl.h"
#include "core/TimeManager.h"
#include "engine/SceneObject.h"
#include "platform/SoundManager.h"
#include "units/CSkillPreFireCtrl.h"
#include "units/ClientCharacter.h"
#include "units/ClientCharacterManager.h"
#include "units/ClientCharacterTypedProperty.h"
#include "units/PlayerStatusMgr.h"
#include "units/UnitRef.h"

namespace {

// Value marks stay off for one scope and come back on also when a script call inside raises.
class MarksOff {
public:
    explicit MarksOff(bool& flag) : m_flag(flag) { m_flag = false; }
    ~MarksOff() { m_flag = true; }
    MarksOff(const MarksOff&) = delete;
    MarksOff& operator=(const MarksOff&) = delete;

private:
    bool& m_flag;
};

}  // namespace

// ---- visibility ----

void ClientCharacter::SetIsInView(bool inView) {
    PATCH_SLOT(kSetIsInView, inView);
    bool changed = inView != m_bIsInView;
    m_bIsInView = inView;
    ChangeModelRenderLayer(false);
    if (changed) SendValueChangeToLua(ePlayerValuetType::SetInView);
}

void ClientCharacter::SetForceInView(bool inforce) {
    PATCH_SLOT(kSetForceInView, inforce);
    m_ForceInView = inforce;
}

bool ClientCharacter::IsVisiable() {
    PATCH_SLOT_R(bool, kIsVisiable);
    return m_bIsInView && !HasPlayerProperty(PROPERTY_HIDE) && !HasPlayerProperty(PROPERTY_DISABLEMODEL);
}

void ClientCharacter::ChangeModelRenderLayer(bool forceHide) {
    PATCH_SLOT(kChangeModelRenderLayer, forceHide);
    SceneObject* root = gameobject.get();
    if (!root) return;
    bool hide = forceHide || !IsVisiable() ||
                (__dead && !m_ForceInView && (m_fTransparent < 0.1f || m_uDeadTime == 0));
    int layer =
        hide ? ClientCharacterManager::GetIgnoreRenderLayer() : ClientCharacterManager::GetRenderLayer();
    SetLayerAll(root, layer);
}

// ---- dead state ----

void ClientCharacter::SetDead(bool dead) {
    PATCH_SLOT(kSetDead, dead);
    if (dead == __dead) return;
    __dead = dead;
    SendValueChangeToLua(ePlayerValuetType::SetDead);
}

void ClientCharacter::ResetDead() {
    PATCH_SLOT(kResetDead);
    SetDead(false);
}

void ClientCharacter::SetPlayerDead(bool bState) {
    PATCH_SLOT(kSetPlayerDead, bState);
    TogglePlayerProperty(PROPERTY_DEAD, bState);
    if (HasPlayerProperty(PROPERTY_DEAD)) {
        DisablePlayerProperty(PROPERTY_SELECTED);
        DisablePlayerProperty(PROPERTY_BEATTACKING);
        OnDead(true);
    } else {
        SetPosition(Vector3(_position.x, 0, _position.z));
    }
}

void ClientCharacter::OnDead(bool _playanimate) {
    PATCH_SLOT(kOnDead, _playanimate);
    // Asked before the dead flag is set, which refuses every later request.
    if (_playanimate)
        PlayAnimate("dead", false, false, 1.0f, 0.0f, kAnimFlagNoRestart | kAnimFlagBlend, 0.0f, false, 0);
    SetDead(true);
    bHaveDieAni = true;
    m_uDeadTime = 0;
    m_sMoveCtrl->InitMoveCtrl();
    m_MoveMgr->Clear();  // client steering
    if (SceneObject* info = _information.get()) info->setActive(false);
    CSharpCallLuaUtil::CallLuaFuncation(eGameLUAInteractionType::ePlayerDead, _id);
}

void ClientCharacter::DoDead() {
    PATCH_SLOT(kDoDead);
    MarksOff off(sendValueToLua);
    if (m_sMoveCtrl->IsAssaultMoving()) {
        if (Saroq::AssaultMgr* assault = m_sMoveCtrl->GetAssaultMgr()) assault->cut();
        m_sMoveCtrl->SetIsAssaultMoving(false);
    }
    Saroq::SoundManager::Instance()->TriggerPlayerAllSound(ID());
    skillPreFireCtrl->setIsAttacking(false);
    SetPlayerDead(true);
    PlayerOnDead();
}

void ClientCharacter::DoRelive() {
    PATCH_SLOT(kDoRelive);
    {
        MarksOff off(sendValueToLua);
        m_fDeadZOffset = 0;
        SetDead(false);
        bHaveDieAni = false;
        m_uDeadTime = 0;
        SetPlayerDead(false);
        m_bSwitchIdle = false;
        m_uIdleStartTime = TimeManager::Instance()->elapsed_u32();
        ChangeModelRenderLayer(false);
        // A unit revived part way through its fade comes back whole.
        if (m_fDeadDissolveProgress != 0) {
            m_fDeadDissolveProgress = 0;
            SetDeadDissolveEffectProgress(0);
        }
        PlayBornOrIdle();
        if (SceneObject* info = _information.get()) info->setActive(true);
        // Taken out first: a callback that sets a new one keeps it for the next relive.
        UseCallback cb = std::move(m_reliveCallBack);
        m_reliveCallBack = nullptr;
        if (cb) cb();
    }
    CSharpCallLuaUtil::CallLuaFuncation(eGameLUAInteractionType::ePlayerRelive, _id);
}

void ClientCharacter::ResetState() {
    PATCH_SLOT(kResetState);
    isReconnect = true;
    UpdateSwitchIdle();
}

void ClientCharacter::SetReliveCallback(std::function<void()> ac) {
    PATCH_SLOT(kSetReliveCallback, ac);
    if (ac) m_reliveCallBack = std::move(ac);
}

void ClientCharacter::DeadProcess() {
    PATCH_SLOT(kDeadProcess);
    if (m_uDeadTime == 0 || !(IsMonster() || IsPlayer()) || !HasPlayerProperty(PROPERTY_DEAL_SINK)) return;
    if (IsTower()) {
        m_uDeadTime = 0;
        ChangeModelRenderLayer(!Saroq::BattleManager::IsGameOver);
        return;
    }
    uint32_t now = TimeManager::Instance()->elapsed_u32();
    float p = std::min(1.0f, static_cast<float>(now - m_uDeadTime) * 0.001f);
    // The dissolve follows the fade: the steps' seconds summed (one step's own seconds would make
    // the model flicker around a frame's length instead of burning away).
    if (m_HasDissolveEffect) {
        m_fDeadDissolveProgress = std::min(1.0f, m_fDeadDissolveProgress + p);
        SetDeadDissolveEffectProgress(m_fDeadDissolveProgress);
    }
    float t = m_fTransparent;
    SetTransparent(std::max(0.0f, t - p));
    if (t - p <= 0.1f) {
        m_uDeadTime = 0;
        ChangeModelRenderLayer(true);
    } else {
        m_uDeadTime = now;
    }
}

// ---- removal ----

void ClientCharacter::Destory() {
    PATCH_SLOT(kDestory);
    if (fDeadTime > 0) {
        // The timer names this use of the record: a unit removed meanwhile (and maybe taken again
        // for another unit, or freed with its pool) is left alone when it fires.
        uint32_t id =
            TimeEventControl::Instance()->AddTimeEvent(fDeadTime, [ref = UnitRef(this)](uint32_t timer) {
                if (ClientCharacter* unit = ref.get()) unit->DestoryR(timer);
            });
        if (id != 0) return;
        // No timer free: removed at once rather than never.
    }
    DestoryR(0);
}

void ClientCharacter::DestoryR(uint32_t id) {
    PATCH_SLOT(kDestoryR, id);
    auto* bullet = IsBullet() ? dynamic_cast<sBulletProperty*>(m_pTypedProperty) : nullptr;
    if (bullet && bullet->bExploded) ClientCharacterManager::Instance()->RemoveClientCharacter(_id);
    DestoryPets();
    DestorySouls();
    DestoryExtraPets();
    RemoveDynamicCull();
    OnDestory();
    Release();
}

void ClientCharacter::OnDestory() {
    PATCH_SLOT(kOnDestory);
    statusMgr->ClearStatusEffect();  // statuses and timed actions
    UnRegisterVornManagerID();
    GamePoolManager* pools = GamePoolManager::Instance();
    if (m_loadAssetID != 0) {
        pools->UnRegisterLoadCallBack(m_loadAssetID);
        m_loadAssetID = 0;
    }
    SetTransparent(1);
    SetRimLightColor(false, false);
    if (m_HasDissolveEffect) {
        m_fDeadDissolveProgress = 0;
        SetDeadDissolveEffectProgress(0);
        m_HasDissolveEffect = false;
    }
    ReturnModelToPool();
    if (SceneObject* root = gameobject.get()) pools->RecycleTempObj(root);
    gameobject = nullptr;
}

namespace {

void DestroyAll(std::vector<ClientCharacter*>& list) {
    // Taken out first, so a pet that reaches back into its owner finds an empty list. Every unit is
    // destroyed even when one raises; the first error then ends the owner's destruction.
    std::vector<ClientCharacter*> units;
    units.swap(list);
    DeferredError error("ClientCharacter.DestoryPets");
    for (ClientCharacter* u : units)
        ClientCharacter::DestroyAccountedFor(error, u, [](ClientCharacter& c) { c.Destory(); });
    error.Rethrow();
}

}  // namespace

void ClientCharacter::DestoryPets() {
    PATCH_SLOT(kDestoryPets);
    DestroyAll(pets);
}

void ClientCharacter::DestorySouls() {
    PATCH_SLOT(kDestorySouls);
    DestroyAll(souls);
}

void ClientCharacter::DestoryExtraPets() {
    PATCH_SLOT(kDestoryExtraPets);
    DestroyAll(extraPets);
}
