// The unit's skill and hit actions: the per-frame step over its timed action queue, the skill
// action and the be-attacked action, the knock-back and the caster's own dash or blink, the skill
// timing the animation cut rules read and the pre-fire controller (the hit-point sound is in
// units/ClientCharacterHitPoint.cpp).
//
// Script calls made here may remove the unit (or the entry's targets): the steps look units up
// again, and stop once the unit itself is no longer the use they started with.
#include <algorithm>

#include "battle/AssaultMgr.h"
#include "battle/BattleCommonSkillManager.h"
#include "battle/MoveManager.h"
#include "battle/PreMoveMgr.h"
#include "battle/VGamePlayerMoveCtrl.h"
#include "core/CSharpCallLuaUtil.h"
#include "core/DataConfigManager.h"
#include "core/TimeManager.h"
#include "effects/CEffectManager.h"
#include "effects/EffectBase.h"
#include "lua/LuaObject.h"
#include "net/proto/SkillMsg.pb.h"
#include "platform/HeroVoice.h"
#include "units/CActionQueue.h"
#include "units/CSkillPreFireCtrl.h"
#include "units/ClientCharacter.h"
#include "units/ClientCharacterManager.h"
#include "units/SAction.h"
#include "units/SkillSerializer.h"
#include "units/UnitTally.h"

namespace {

constexpr uint32_t kDroppedSkill = 3510;  // entries of this skill are dropped unrun
constexpr int32_t kSkillTypeProjectile = 1;
constexpr int32_t kSkillTypeProjectileB = 21;
constexpr int32_t kSkillTypeHitsOnly = 22;
constexpr int32_t kSkillTypePaired = 28;
constexpr uint32_t kWaitFactor = 5;  // a hit waits for its projectile at most this many flight times

uint32_t Now() {
    return TimeManager::Instance()->m_uAccTime;
}

const SkillBaseData* BaseRow(uint32_t skill) {
    return Saroq::DataConfigManager::Instance()->GetConfigJsonData_dicSkillBaseData(static_cast<int>(skill));
}

const SkillLevelData* LevelRow(uint32_t skill, uint32_t level) {
    return Saroq::DataConfigManager::Instance()->GetConfigJsonData_dicSkill_SkillLevelData(
        static_cast<int>(skill), static_cast<int>(level));
}

// Special flags of a dash of the caster itself; 6 is a blink.
bool IsDashFlag(int32_t f) {
    switch (f) {
        case 1:
        case 3:
        case 4:
        case 13:
        case 14:
        case 16:
        case 18:
        case 19:
            return true;
        default:
            return false;
    }
}
constexpr int32_t kBlinkFlag = 6;

// Two passes over one queue: a due entry runs through `run`; a finished one goes back to its pool,
// an unfinished one to the queue's tail. Nothing of the unit is touched once a run removed it.
template <class Run>
void TwoPasses(ClientCharacter& unit, CActionQueue* (ClientCharacter::*queueOf)() const, Run run) {
    const UnitRef self(&unit);
    for (int pass = 0; pass < 2; ++pass) {
        SAction* action = nullptr;
        if (!(unit.*queueOf)()->PopNextAction(action) || action == nullptr) continue;
        if (action->skillactioninfo != nullptr && action->skillactioninfo->unSkillID == kDroppedSkill) {
            action->Destory();
            return;
        }
        const PooledRef<SAction> entry(action);
        const bool finished = run(action);
        if (!entry) return;  // a replacement gave the entry back itself
        if (finished || self.get() != &unit) {
            action->Destory();
        } else {
            (unit.*queueOf)()->Push_Action(action);
        }
        if (self.get() != &unit) return;
    }
}

}  // namespace

// ---- the two queues ----

void ClientCharacter::UpdateActionQueue() {
    PATCH_SLOT(kUpdateActionQueue);
    TwoPasses(*this, &ClientCharacter::GetActionQueue, [this](SAction* a) { return TryAction(a); });
}

void ClientCharacter::UpdateSimulationActionQueue() {
    PATCH_SLOT(kUpdateSimulationActionQueue);
    TwoPasses(*this, &ClientCharacter::GetSimulateActionQueue,
              [this](SAction* a) { return TrySimulateAction(a); });
}

bool ClientCharacter::TryAction(SAction* sAction) {
    PATCH_SLOT_R(bool, kTryAction, sAction);
    if (sAction == nullptr) return true;
    switch (sAction->stType) {
        case Act_BeAttacked:
            return BeAttack_Action(sAction, false);
        case Act_SkillAction:
            DisablePlayerProperty(PROPERTY_MOVING);
            DoSkillAction(sAction);
            return true;
        default:
            return true;
    }
}

bool ClientCharacter::TrySimulateAction(SAction* sAction) {
    PATCH_SLOT_R(bool, kTrySimulateAction, sAction);
    return true;
}

// ---- the skill action ----

void ClientCharacter::DoSkillAction(SAction* sAction) {
    PATCH_SLOT(kDoSkillAction, sAction);
    if (__dead || sAction == nullptr || sAction->skillactioninfo == nullptr) return;
    SSkillAction& s = *sAction->skillactioninfo;
    const SkillBaseData* base = BaseRow(s.unSkillID);
    const SkillLevelData* level = LevelRow(s.unSkillID, s.unSkillLevel);
    if (base == nullptr || level == nullptr) return;
    ++UnitTally::skillsCast;
    const UnitRef self(this);
    if (IsGoSwitch()) Saroq::PreMoveMgr::Instance()->OnDoSkill(s.unSkillID);
    if (!level->strSkillAct.empty()) {
        const uint32_t now = Now();
        m_uSkillActAfterShankingTime = now + static_cast<uint32_t>(level->nSkillDuration);
        m_uUseSkillID = s.unSkillID;
        m_uUseSkillLevel = s.unSkillLevel;
        m_uNormalActCutTime = level->nSkillActBuffer != 0 ? now + level->nSkillActBuffer : 0;
    }
    if (s.bHasPreFire) GetPreFire()->setIsAttacking(false);

    // A script-made entry may carry no reply: its fields read as an empty one.
    const SkillMsg::SSkillReply& reply =
        s.stSkillReply ? *s.stSkillReply : SkillMsg::SSkillReply::default_instance();
    const std::shared_ptr<SkillMsg::SSkillReply> keep = s.stSkillReply;  // lives through the calls
    CSharpCallLuaUtil::CallLuaFuncation(
        eGameLUAInteractionType::eDoSkillAction, _id, s.unTargetID, s.unSkillID, s.unSkillLevel,
        static_cast<int32_t>(s.eActionType), static_cast<int32_t>(s.bHasPreFire), sAction->uiSkillReplyId,
        s.vSkillPos.x, s.vSkillPos.y, static_cast<int32_t>(s.bSkipPlayAction), reply.fstartpercent(),
        reply.uassaultstatus(), reply.uattackerid(), s.vSkillDir.x, s.vSkillDir.y);
    if (self.get() != this) return;
    if (s.eActionType == eSkillActionType_PreFire) GetPreFire()->RecodePreFireTime();

    SkillSerializer* serializer = SkillSerializer::Instance();
    const uint32_t targetEffect = serializer->GetTargetEffect();
    serializer->SetTargetEffect(0);
    if (IsGoSwitch()) Saroq::PreMoveMgr::Instance()->ClearServerMoveControlRight();

    const uint32_t actionType = reply.uactiontype();
    const bool projectile = base->nSkillType == kSkillTypeProjectile || base->nSkillType == kSkillTypePaired;
    if (!(actionType == 1 || actionType == 2 || (actionType == 0 && projectile))) return;

    auto* registry = ClientCharacterManager::Instance();
    ClientCharacter* attacker = registry->GetClientCharacter(reply.uattackerid());
    const UnitRef attackerRef(attacker);
    for (const SkillMsg::SSkillReply_STargetPeople& t : reply.vtargetpeople()) {
        ClientCharacter* target = registry->GetClientCharacter(t.uplayerid());
        if (target == nullptr || target->IsErrorPlayer()) continue;
        const UnitRef targetRef(target);
        SBeAttacked* hit = SkillSerializer::MakeHitEntry(reply, t, *level, *target, attackerRef.get());
        if (targetRef.get() != target) {  // its knock-back's replacement removed it
            hit->Destory();
            continue;
        }
        if (base->nSkillType == kSkillTypeProjectile || base->nSkillType == kSkillTypePaired) {
            hit->uEffectID = targetEffect;
            hit->uDelayTime = s.uiFlyTime;
        } else if (base->nSkillType == kSkillTypeHitsOnly) {
            hit->uDelayTime = s.uiFlyTime;
        }
        target->GetActionQueue()->Push_BeAttacked(hit, reply.ureplayid(), level->strTargetEffect_Male, 0,
                                                  s.eActionType == eSkillActionType_PreFire);
    }
}

// ---- the be-attacked action ----

bool ClientCharacter::BeAttack_Action(SAction* sAction, bool bFromClient1) {
    PATCH_SLOT_R(bool, kBeAttack_Action, sAction, bFromClient1);
    if (sAction == nullptr || sAction->beattackedinfo == nullptr) return true;
    const SBeAttacked& b = *sAction->beattackedinfo;
    const SkillBaseData* base = BaseRow(b.SkillID);
    if (base == nullptr || LevelRow(b.SkillID, b.SkillLevel) == nullptr) return true;
    if (b.uDelayTime != 0) {
        const uint32_t waited = Now() - sAction->dwBeginRunTime;  // wraps with the clock
        if (waited > uint64_t{kWaitFactor} * b.uDelayTime) return true;
        // An effect that no longer exists counts as arrived.
        const int32_t type = base->nSkillType;
        EffectBase* effect = nullptr;
        if (type == kSkillTypeProjectile || type == kSkillTypeProjectileB || type == kSkillTypePaired ||
            type == kSkillTypeHitsOnly)
            effect = CEffectManager::Instance()->GetEffectBase(b.uEffectID);
        if (effect != nullptr) {
            if (type == kSkillTypeHitsOnly) {
                if (effect->GetReplayID() == sAction->uiSkillReplyId && !effect->IsHit()) return false;
            } else if (!effect->HasArrive()) {
                return false;
            }
        }
    }
    // A hit entry's skill payload is in its reset state (a fire at the origin) unless a script
    // changed it.
    const SSkillAction* s = sAction->skillactioninfo;
    const int32_t actionType = s != nullptr ? static_cast<int32_t>(s->eActionType) : eSkillActionType_Fire;
    const Vector3 pos = s != nullptr ? s->vSkillPos : Vector3();
    const Vector2 dir = s != nullptr ? s->vSkillDir : Vector2();
    CSharpCallLuaUtil::CallLuaFuncation(
        eGameLUAInteractionType::eBeAttackAction, b.AttackPlayerID, _id, b.SkillID, b.SkillLevel, actionType,
        static_cast<int32_t>(sAction->bFromClient), b.ucEffectFlag, b.nDamage, pos.x, pos.y, dir.x, dir.y);
    return true;
}

// ---- knock-back, dash and blink ----

void ClientCharacter::DoSkillTargetPhysics(const SkillLevelData* levelInfo, SBeAttacked* sAction) {
    PATCH_SLOT(kDoSkillTargetPhysics, const_cast<SkillLevelData*>(levelInfo), sAction);
    if (levelInfo == nullptr || sAction == nullptr) return;
    // Bosses and towers are never pushed.
    if ((IsMonster() || IsTower()) &&
        (_monsterType == eMonsterType_Boss || _monsterType == eMonsterType_Tower))
        return;
    if (sAction->fHitFeedPosX != 0 || sAction->fHitFeedPosY != 0) {
        Saroq::VGamePlayerMoveCtrl* ctrl = GetMoveCtrl();
        ctrl->ClearPlayerVerify();
        GetMoveMgr()->SetMoveType(Saroq::eMoveType_Assault);
        StopMove();
        ctrl->SetIsAssaultMoving(true);
        Saroq::AssaultMgr* dash = ctrl->GetAssaultMgr();
        dash->setSkillLevelInfo(static_cast<uint32_t>(levelInfo->nSkillID), levelInfo->nLevel);
        dash->setAssaultDest(Vector3(sAction->fHitFeedPosX, 0, sAction->fHitFeedPosY));
        dash->setAssaultHeight(sAction->fJumpHeight);
        dash->setThroughMask(true);
    }
    if (HasPlayerProperty(PROPERTY_DEAD) && !IsBullet()) SetEndAction("dead");
}

void ClientCharacter::DoSelfPhysics(uint32_t uSkillID, uint32_t uSkillLevel, float fTarX, float fTarY,
                                    float fStartPercent, uint32_t uAssaultStatus) {
    PATCH_SLOT(kDoSelfPhysics, uSkillID, uSkillLevel, fTarX, fTarY, fStartPercent, uAssaultStatus);
    m_Assault_SkillID = uSkillID;
    const SkillLevelData* level = LevelRow(uSkillID, uSkillLevel);
    if ((fTarX == 0 && fTarY == 0) || BaseRow(uSkillID) == nullptr || level == nullptr) return;
    Saroq::VGamePlayerMoveCtrl* ctrl = GetMoveCtrl();
    const int32_t f = level->nSpeicalSkillFlag;
    if (IsDashFlag(f)) {
        StopMove();
        GetMoveMgr()->SetMoveType(Saroq::eMoveType_Assault);
        ctrl->SetIsAssaultMoving(true);
        ctrl->OnInstantMove(this, _position, false);
        Saroq::AssaultMgr* dash = ctrl->GetAssaultMgr();
        dash->setSkillLevelInfo(static_cast<uint32_t>(level->nSkillID), level->nLevel);
        dash->setAssaultDest(Vector3(fTarX, 0, fTarY));
        dash->setAssaultHeight(level->fJumpHeight);
        dash->setStartPercent(fStartPercent);
        if ((uAssaultStatus & 0x2) != 0) dash->setThroughMask(true);
        if ((uAssaultStatus & 0x4) != 0) dash->setHitMaskKeepStatus(true);
    } else if (f == kBlinkFlag) {
        StopMove();
        ctrl->OnInstantMove(this, Vector3(fTarX, 0, fTarY), false);
        TurnToPoint(fTarX, fTarY);
    }
    if (HasPlayerProperty(PROPERTY_DEAD) && !IsBullet())
        PlayAnimate("dead", false, false, 1.0f, 0.0f, kAnimFlagNoRestart | kAnimFlagBlend, 0.0f, false, 0);
}

// ---- skill timing ----

void ClientCharacter::setUseSkillID(uint32_t id) {
    PATCH_SLOT(ksetUseSkillID, id);
    m_uUseSkillID = id;
}
uint32_t ClientCharacter::getUseSkillID() {
    PATCH_SLOT_R(uint32_t, kgetUseSkillID);
    return m_uUseSkillID;
}
void ClientCharacter::setUseSkillLevel(uint32_t level) {
    PATCH_SLOT(ksetUseSkillLevel, level);
    m_uUseSkillLevel = level;
}
uint32_t ClientCharacter::getUseSkillLevel() {
    PATCH_SLOT_R(uint32_t, kgetUseSkillLevel);
    return m_uUseSkillLevel;
}
void ClientCharacter::setNormalActCutTime(uint32_t time) {
    PATCH_SLOT(ksetNormalActCutTime, time);
    m_uNormalActCutTime = time;
}
uint32_t ClientCharacter::getNormalActCutTime() {
    PATCH_SLOT_R(uint32_t, kgetNormalActCutTime);
    return m_uNormalActCutTime;
}
void ClientCharacter::setSkillActAfterShankingTime(uint32_t time) {
    PATCH_SLOT(ksetSkillActAfterShankingTime, time);
    m_uSkillActAfterShankingTime = time;
}
uint32_t ClientCharacter::getSkillActAfterShankingTime() {
    PATCH_SLOT_R(uint32_t, kgetSkillActAfterShankingTime);
    return m_uSkillActAfterShankingTime;
}

// ---- pre-fire ----

CSkillPreFireCtrl* ClientCharacter::GetPreFire() {
    PATCH_SLOT_R(CSkillPreFireCtrl*, kGetPreFire);
    return skillPreFireCtrl.get();
}

uint32_t ClientCharacter::GetPrefireID() {
    PATCH_SLOT_R(uint32_t, kGetPrefireID);
    return skillPreFireCtrl->GetPreFireEffectID();
}

void ClientCharacter::SetPrefireID(uint32_t effect) {
    PATCH_SLOT(kSetPrefireID, effect);
    skillPreFireCtrl->SetPreFireEffectID(effect);
}

void ClientCharacter::ClearSkillState() {
    skillPreFireCtrl->Clear();
    m_ActionHitPoint = ActionHitPoint{};
    m_HeroVoiceMgr->Clear();
}

// ---- voice lines ----

void ClientCharacter::PlayVoice(const std::string& strEvent, bool bImme, uint32_t uLevel, uint32_t uCD,
                                float fPmin, float fPmax, float fK) {
    PATCH_SLOT(kPlayVoice, strEvent, bImme, uLevel, uCD, fPmin, fPmax, fK);
    m_HeroVoiceMgr->PlayVoice(strEvent, _id, bImme, uLevel, uCD, fPmin, fPmax, fK);
}

// ---- local status notice ----

void ClientCharacter::FakeStatus(uint32_t uSrc, uint32_t uDst, uint32_t uStatusID, uint32_t uLevel) {
    PATCH_SLOT(kFakeStatus, uSrc, uDst, uStatusID, uLevel);
    SkillMsg::SStatusNotice notice;
    notice.set_usrcplayerid(uSrc);
    notice.set_ustatus(uStatusID);
    notice.set_ustatuslevel(uLevel);
    notice.set_ustatetype(0);
    // A fresh status from the server has its whole duration left; with none left it would end on
    // the holder's next update. The duration wraps as the status handler counts it.
    if (const StatusData* row = Saroq::DataConfigManager::Instance()->GetConfigJsonData_dicStatusListData(
            static_cast<int>(uStatusID), static_cast<int>(uLevel)))
        notice.set_ulasttime(static_cast<uint32_t>(row->dwStatusKeepTime) *
                             static_cast<uint32_t>(row->nCounts));
    // Applied to uDst as if the server had sent it.
    Saroq::BattleCommonSkillManager::Instance()->NotifyStatus(notice, uDst);
}
