#include "units/SkillSerializer.h"

#include <cmath>

#include "battle/MoveManager.h"
#include "battle/VGamePlayerMoveCtrl.h"
#include "core/CSharpCallLuaUtil.h"
#include "core/DataConfigManager.h"
#include "engine/Random.h"
#include "lua/LuaObject.h"
#include "net/proto/SkillMsg.pb.h"
#include "units/CActionQueue.h"
#include "units/CSkillPreFireCtrl.h"
#include "units/ClientCharacter.h"
#include "units/ClientCharacterManager.h"
#include "units/SAction.h"

using SkillMsg::SSkillReply;
using Target = SkillMsg::SSkillReply_STargetPeople;

namespace {

constexpr uint32_t kNoTarget = 0xFFFFFFFFu;
constexpr uint32_t kFlagNoHit = 0x80;          // no hit feedback; in skill type 28 the paired target
constexpr uint32_t kFlagStartBlocked = 0x100;  // tested on the first target for start point 1
constexpr int32_t kSkillTypeHitsOnly = 22;
constexpr int32_t kSkillTypePaired = 28;
constexpr uint16_t kReplyActionSpeed = 600;
constexpr float kThousandth = 0.001f;

// A registered unit that is not the placeholder, else null.
ClientCharacter* RealUnit(uint32_t id) {
    ClientCharacter* u = ClientCharacterManager::Instance()->GetClientCharacter(id);
    return u != nullptr && !u->IsErrorPlayer() ? u : nullptr;
}

bool IsMainRole(uint32_t id) {
    const ClientRole* role = ClientCharacterManager::Instance()->PeekMainRole();
    return role != nullptr && role->ID() == id;
}

// Seconds of flight to whole milliseconds (toward zero; none for a value that is not a positive
// number).
uint32_t FlyMillis(float seconds) {
    const float ms = seconds * 1000.0f;
    return std::isfinite(ms) && ms > 0 ? static_cast<uint32_t>(std::fmin(ms, 4294967040.0f)) : 0;
}

// The level row's special flags as the records keep them: the 32-bit word, not sign-extended.
uint64_t SpecialFlags(const SkillLevelData& level) {
    return static_cast<uint32_t>(level.nSpeicalSkillFlag);
}

// The skill action fields every reply gives, for the unit whose queue receives the entry.
SSkillAction* MakeSkillAction(const SkillSerializer::Reply& reply, const SkillLevelData& level,
                              const ClientCharacter& owner) {
    SSkillAction* s = SSkillAction::Get();
    s->dwSpeicalActionFlag = SpecialFlags(level);
    s->usSkillActionSpeed = kReplyActionSpeed;
    s->unSkillID = reply->uskillid();
    s->unSkillLevel = reply->uskilllevel();
    s->x = owner.GetPositionX();
    s->y = owner.GetPositionZ();
    s->stSkillReply = reply;
    // The reply's X fields hold world z and its Y fields world x.
    s->vSkillPos = Vector3(reply->nskillposy() * kThousandth, reply->nskillposx() * kThousandth, 0);
    s->vSkillDir = Vector2(reply->nsrcposy() * kThousandth, reply->nsrcposx() * kThousandth);
    s->fFlySpeed = level.fSpeed * kThousandth;
    s->uiFlyTime = FlyMillis(level.nFlyTime);
    s->fDownAcceleration = level.nExDataB * 0.1f;
    s->dwTraceDelayTime = static_cast<uint32_t>(level.nExDataC);
    s->dwTraceDeadDelayTime = static_cast<uint32_t>(level.nExDataD);
    return s;
}

}  // namespace

SkillSerializer::SkillSerializer() {
    if (s_patch.IsPatched(kctor)) [[unlikely]]
        s_patch.Call(kctor, this);
}

bool SkillSerializer::SerializerSkillMsg(const Reply& reply) {
    PATCH_SLOT_R(bool, kSerializerSkillMsg, reply);
    if (reply == nullptr) return false;
    auto* data = Saroq::DataConfigManager::Instance();
    const int skillID = static_cast<int>(reply->uskillid());
    const SkillBaseData* base = skillID != 0 ? data->GetConfigJsonData_dicSkillBaseData(skillID) : nullptr;
    const SkillLevelData* level =
        data->GetConfigJsonData_dicSkill_SkillLevelData(skillID, static_cast<int>(reply->uskilllevel()));
    if (base == nullptr || level == nullptr) return false;

    const uint32_t attackerID = reply->uattackerid();
    const bool roleAttacks = IsMainRole(attackerID);
    for (const Target& t : reply->vtargetpeople()) {
        if ((t.ueffectflag() & kFlagNoHit) != 0) continue;
        ClientCharacter* target = RealUnit(t.uplayerid());
        if (target == nullptr) continue;
        if (t.ncurhp() != 0) target->SetAttribute(CharAttr_HP, static_cast<float>(t.ncurhp()));
        if (t.ncurmp() != 0) target->SetAttribute(CharAttr_MP, static_cast<float>(t.ncurmp()));
        if ((roleAttacks || IsMainRole(t.uplayerid())) && t.nhurt() != 0)
            CSharpCallLuaUtil::CallLuaFuncation(eGameLUAInteractionType::eShowHurt, attackerID, t.uplayerid(),
                                                reply->uskillid(), reply->uskilllevel(), t.nhurt(),
                                                t.ueffectflag());
    }

    ClientCharacter* attacker = ClientCharacterManager::Instance()->GetClientCharacter(attackerID);
    if (attacker == nullptr) return false;
    if (reply->nattackercurhp() != 0)
        attacker->SetAttribute(CharAttr_HP, static_cast<float>(reply->nattackercurhp()));
    if (reply->nattackercurmp() != 0)
        attacker->SetAttribute(CharAttr_MP, static_cast<float>(reply->nattackercurmp()));
    if (attacker->IsErrorPlayer()) return reply->vtargetpeople_size() > 0;
    if (base->nCommonAttack > 0 || level->nSkillModeforUI == 12)
        attacker->GetMoveMgr()->SetAttackID(kNoTarget);
    PushAction(base, level, reply, false);
    return true;
}

bool SkillSerializer::DoSkillToTargetPlayer(const SkillBaseData* skillBase, const SkillLevelData* skillLevel,
                                            const Reply& reply) {
    PATCH_SLOT_R(bool, kDoSkillToTargetPlayer, const_cast<SkillBaseData*>(skillBase),
                 const_cast<SkillLevelData*>(skillLevel), reply);
    PushAction(skillBase, skillLevel, reply, false);
    return true;
}

bool SkillSerializer::PushAction(const SkillBaseData* skillBase, const SkillLevelData* skillLevel,
                                 const Reply& reply, bool isPreFire) {
    PATCH_SLOT_R(bool, kPushAction, const_cast<SkillBaseData*>(skillBase),
                 const_cast<SkillLevelData*>(skillLevel), reply, isPreFire);
    return Push(skillBase, skillLevel, reply, isPreFire, false);
}

bool SkillSerializer::PushSimulationAction(const SkillBaseData* skillBase, const SkillLevelData* skillLevel,
                                           const Reply& reply, bool isPreFire, int32_t damage) {
    PATCH_SLOT_R(bool, kPushSimulationAction, const_cast<SkillBaseData*>(skillBase),
                 const_cast<SkillLevelData*>(skillLevel), reply, isPreFire, damage);
    return Push(skillBase, skillLevel, reply, isPreFire, true);
}

CActionQueue* SkillSerializer::QueueOf(ClientCharacter& unit, bool simulation) {
    return simulation ? unit.GetSimulateActionQueue() : unit.GetActionQueue();
}

SBeAttacked* SkillSerializer::MakeHitEntry(const SSkillReply& reply, const Target& entry,
                                           const SkillLevelData& level, ClientCharacter& target,
                                           ClientCharacter* caster) {
    SBeAttacked* hit = SBeAttacked::Get();
    hit->TargetPlayerID = entry.uplayerid();
    hit->nDamage = entry.nhurt();
    hit->ucEffectFlag = static_cast<uint8_t>(entry.ueffectflag());
    hit->AttackPlayerID = reply.uattackerid();
    hit->SkillID = reply.uskillid();
    hit->SkillLevel = reply.uskilllevel();
    hit->dwSpeicalActionFlag = SpecialFlags(level);
    hit->fHitFeedPosX = entry.nhitfeedposy() * kThousandth;  // world x
    hit->fHitFeedPosY = entry.nhitfeedposx() * kThousandth;  // world z
    hit->fFactor = 1;
    hit->fJumpHeight = level.fJumpHeight;
    if (hit->fJumpHeight > 0 || hit->fHitFeedPosX != 0 || hit->fHitFeedPosY != 0)
        target.DoSkillTargetPhysics(&level, hit);
    hit->bShowNum = (caster != nullptr && caster->IsRole()) || target.IsRole();
    return hit;
}

bool SkillSerializer::Push(const SkillBaseData* base, const SkillLevelData* level, const Reply& reply,
                           bool isPreFire, bool simulation) {
    if (reply == nullptr || base == nullptr || level == nullptr) return false;
    ClientCharacter* caster = RealUnit(reply->uattackerid());
    if (caster == nullptr) return false;
    const std::string action = GetSkillAction(level->strSkillAct);
    const std::string& trace = level->strSkillEffect_Male;
    const std::string& targetEffect = level->strTargetEffect_Male;
    const std::string& casterEffect = level->strAttackerEffect_Male;
    const std::string& pointEffect = level->strSelPointEffect;
    const uint64_t replyID = reply->ureplayid();

    // A hit entry of one target entry, due at once on that target's queue.
    auto queueHit = [&](const Target& entry, ClientCharacter& target) {
        const UnitRef ref(&target);
        SBeAttacked* hit = MakeHitEntry(*reply, entry, *level, target, caster);
        if (ref.get() != &target) {  // its knock-back's replacement removed it
            hit->Destory();
            return;
        }
        CActionQueue* q = QueueOf(target, simulation);
        if (simulation)
            q->Push_SimulationBeAttacked(hit, replyID, trace, 0, false);
        else
            q->Push_BeAttacked(hit, replyID, trace, 0, false);
    };

    const uint32_t actionType = reply->uactiontype();
    if (actionType != 0 && actionType != 2) {
        if (base->nSkillType == kSkillTypeHitsOnly && actionType == 1) {
            for (const Target& t : reply->vtargetpeople())
                if (ClientCharacter* target = RealUnit(t.uplayerid())) queueHit(t, *target);
        } else if (base->nSkillType == kSkillTypePaired) {
            if (reply->uformulabalancecounts() == 0) return false;
            if (reply->vtargetpeople_size() >= 2 &&
                (reply->vtargetpeople(1).ueffectflag() & kFlagNoHit) != 0) {
                const Target& first = reply->vtargetpeople(0);
                const Target& second = reply->vtargetpeople(1);
                ClientCharacter* a = RealUnit(first.uplayerid());
                ClientCharacter* b = RealUnit(second.uplayerid());
                if (a != nullptr && b != nullptr) {
                    SSkillAction* s = MakeSkillAction(reply, *level, *a);
                    s->unTargetID = second.uplayerid();
                    s->bSkipPlayAction = true;
                    CActionQueue* q = QueueOf(*a, simulation);
                    if (simulation)
                        q->Push_SkillSimulationAction(s, replyID, "", casterEffect, trace, targetEffect, "");
                    else
                        q->Push_SkillAction(s, replyID, "", casterEffect, trace, targetEffect, "");
                    queueHit(second, *b);
                }
            }
        }
        return false;
    }

    uint32_t targetID = kNoTarget;
    if (reply->vtargetpeople_size() > 0) {
        const Target& first = reply->vtargetpeople(0);
        if (reply->ustartpoint() == 1 && (first.ueffectflag() & kFlagStartBlocked) != 0) return false;
        targetID = first.uplayerid();
    }
    SSkillAction* s = MakeSkillAction(reply, *level, *caster);
    s->unTargetID = targetID;
    CSkillPreFireCtrl* preFire = caster->GetPreFire();
    if (isPreFire) {
        s->eActionType = eSkillActionType_PreFire;
        preFire->BeginPreFire(caster, reply->uskillid(), reply->uskilllevel(), 0);
        preFire->SetTargetID(targetID);
    } else {
        s->eActionType = eSkillActionType_Fire;
        s->bHasPreFire = preFire->GetCurSkillID() == reply->uskillid();
        if (!s->bHasPreFire) preFire->CheckPreFireTimeout();
    }
    CActionQueue* q = QueueOf(*caster, simulation);
    if (simulation)
        q->Push_SkillSimulationAction(s, replyID, action, casterEffect, trace, targetEffect, pointEffect);
    else
        q->Push_SkillAction(s, replyID, action, casterEffect, trace, targetEffect, pointEffect);
    return true;
}

bool SkillSerializer::SkillPreFire(uint32_t uPlayerID, uint32_t uSkillID, uint32_t uSkillLevel,
                                   bool bChangeDir, int32_t xDir, int32_t yDir, uint32_t uTargetID) {
    PATCH_SLOT_R(bool, kSkillPreFire, uPlayerID, uSkillID, uSkillLevel, bChangeDir, xDir, yDir, uTargetID);
    return PreFireNotice(uPlayerID, uSkillID, uSkillLevel, xDir, yDir, uTargetID, nullptr);
}

bool SkillSerializer::SkillPreFireSimulate(uint32_t uPlayerID, uint32_t uSkillID, uint32_t uSkillLevel,
                                           bool bChangeDir, int32_t xDir, int32_t yDir, uint32_t uTargetID,
                                           int32_t damage) {
    PATCH_SLOT_R(bool, kSkillPreFireSimulate, uPlayerID, uSkillID, uSkillLevel, bChangeDir, xDir, yDir,
                 uTargetID, damage);
    return PreFireNotice(uPlayerID, uSkillID, uSkillLevel, xDir, yDir, uTargetID, &damage);
}

bool SkillSerializer::PreFireNotice(uint32_t uPlayerID, uint32_t uSkillID, uint32_t uSkillLevel, int32_t xDir,
                                    int32_t yDir, uint32_t uTargetID, const int32_t* damage) {
    ClientCharacter* unit = ClientCharacterManager::Instance()->GetClientCharacter(uPlayerID);
    const uint32_t level = uSkillLevel == 0 ? 1 : uSkillLevel;
    auto* data = Saroq::DataConfigManager::Instance();
    const SkillBaseData* baseRow = data->GetConfigJsonData_dicSkillBaseData(static_cast<int>(uSkillID));
    const SkillLevelData* levelRow =
        data->GetConfigJsonData_dicSkill_SkillLevelData(static_cast<int>(uSkillID), static_cast<int>(level));
    if (unit == nullptr || baseRow == nullptr || levelRow == nullptr) return false;

    auto reply = std::make_shared<SSkillReply>();
    reply->set_uattackerid(uPlayerID);
    reply->set_uskillid(uSkillID);
    reply->set_uskilllevel(level);
    Target* target = reply->add_vtargetpeople();
    target->set_uplayerid(uTargetID);
    if (damage != nullptr) target->set_nhurt(*damage);
    // A replacement run on the way may remove the unit; it is not touched after that.
    UnitRef ref(unit);
    // The pre-fire's own action is a wind-up; a simulated one plays as the fire.
    PushAction(baseRow, levelRow, reply, damage == nullptr);
    if ((xDir != 0 || yDir != 0) && ref.get() == unit && !unit->IsTower()) {
        unit->SetDir(static_cast<float>(xDir), static_cast<float>(yDir), true, false);
        if (ref.get() == unit)
            unit->GetMoveCtrl()->OnSkillPrefireDir(static_cast<float>(xDir), static_cast<float>(yDir));
    }
    if (ref.get() == unit && unit->IsRole()) unit->GetMoveCtrl()->OnResetMove(unit);
    CSharpCallLuaUtil::CallLuaFuncation(damage == nullptr
                                            ? eGameLUAInteractionType::eOnSkillPreFire
                                            : eGameLUAInteractionType::eAC_OnSkillPreFireSimulate,
                                        uPlayerID, uTargetID, uSkillID, level);
    return true;
}

bool SkillSerializer::BreakSkillPreFire(uint32_t uPlayerID, uint32_t uSkillID) {
    PATCH_SLOT_R(bool, kBreakSkillPreFire, uPlayerID, uSkillID);
    ClientCharacter* unit = ClientCharacterManager::Instance()->GetClientCharacter(uPlayerID);
    if (unit == nullptr) return false;
    unit->GetPreFire()->BreakPreFire(unit);
    return true;
}

std::string SkillSerializer::GetSkillAction(const std::vector<std::string>& actions) {
    PATCH_SLOT_R(std::string, kGetSkillAction, actions);
    if (actions.empty()) return {};
    return actions[static_cast<size_t>(Random::range(0, static_cast<int>(actions.size())))];
}

void SkillSerializer::SetTargetEffect(uint32_t effectBase) {
    PATCH_SLOT(kSetTargetEffect, effectBase);
    globalEffect = effectBase;
}

uint32_t SkillSerializer::GetTargetEffect() {
    PATCH_SLOT_R(uint32_t, kGetTargetEffect);
    return globalEffect;
}
