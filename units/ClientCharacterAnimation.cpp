// The unit's animation requests: which request may interrupt what plays now (the skill cut rules),
// the deferred skill action, the hand-over to the model component or to the unit's queue of
// requests while the model is not ready, the mirroring on pets, and the idle and run actions.
#include <strings.h>
#include <cmath>

#include "battle/VGamePlayerMoveCtrl.h"
#include "core/DataConfigManager.h"
#include "core/TimeManager.h"
#include "lua/LuaCallable.h"
#include "model_runtime/CVornManager.h"
#include "model_runtime/CVornManagerHelper.h"
#include "model_runtime/SPlayTask.h"
#include "units/CSkillPreFireCtrl.h"
#include "units/ClientCharacter.h"
#include "units/PlayerStatusMgr.h"
#include "units/UnitRef.h"

namespace {

// The body part of every request a unit makes: the full body.
constexpr int32_t kFullBody = 2;
// Used only when a request carries kAnimFlagBlend; without the flag the blend is 0 and the new
// action starts with no transition.
constexpr float kBlendSeconds = 0.15f;
constexpr float kEndActionBlend = 0.1f;
// A status with this client effect allows no action but "dead".
constexpr int32_t kOnlyDeathEffect = 9;
// Cut-way bits of a skill's level row.
constexpr uint32_t kCutByOther = 0x2;
// The bits come from the numbers in nSkillActCutWays through GetSkillActCutWay: an entry 2 gives
// 0x4, an entry 4 gives 0x10.
constexpr uint32_t kCutByRun = 0x4;
constexpr uint32_t kCutByIdle = 0x8;
constexpr uint32_t kCutByNothing = 0x10;
// The skill id whose attack actions follow the attack speed like a hero's common attack.
constexpr uint32_t kAttackSpeedSkill = 2851;

uint32_t GameClockMs() {
    return TimeManager::Instance()->elapsed_u32();
}

// The skill judgement ignores case through this, while the other name tests of the unit compare
// exactly.
bool EqualsIgnoreCase(const std::string& a, const char* b) {
    return strcasecmp(a.c_str(), b) == 0;
}

}  // namespace

// ---- requests ----

void ClientCharacter::PlayAnimate(const std::string& strActionName, bool _loop, int bToggleIdle, float _speed,
                                  float fDelayIdleTime, uint32_t uFlag, float fStartPercent) {
    PATCH_SLOT(kPlayAnimate_skill, strActionName, _loop, bToggleIdle, _speed, fDelayIdleTime, uFlag,
               fStartPercent);
    // A pending switch to idle is dropped, or UpdateSwitchIdle could replace the skill action
    // while it plays.
    m_bSwitchIdle = false;
    m_bDoSkillAfterShankingAction = true;
    // Recorded before the request is made: CanPlayAction lets the action named here through at
    // once, so a skill's own action is not held back by the cut rules of the skill before it.
    // PlayAnimationFinish later knows the skill action by the same name.
    m_sUseSkillAction = strActionName;
    // Any name that contains "born" plays at normal speed, whatever speed was asked.
    const float speed = strActionName.find("born") != std::string::npos ? 1.0f : _speed;
    PlayAnimate(strActionName, _loop, bToggleIdle != 0, speed, fDelayIdleTime, uFlag, fStartPercent, false,
                0);
}

void ClientCharacter::PlayAnimate(const std::string& strActionName, bool _loop, bool bToggleIdle,
                                  float _speed, float fDelayIdleTime, uint32_t uFlag, float fStartPercent,
                                  bool isSubAnim, int subAnimRootBoneId) {
    PATCH_SLOT(kPlayAnimate, strActionName, _loop, bToggleIdle, _speed, fDelayIdleTime, uFlag, fStartPercent,
               isSubAnim, subAnimRootBoneId);
    // The status manager's substitute for the name joins here once status animations exist; until
    // then every name is played as asked.
    const std::string& name = strActionName;
    // Set before the checks, so even a request refused below restarts the wait that
    // UpdateSwitchIdle measures.
    m_uIdleStartTime = GameClockMs();
    CVornManager* vm = _vornmanager.get();
    // Without a model component the name can't be checked and passes on to the queue of requests.
    // Once __dead is set not even "dead" gets through here, so a death action must be requested
    // before that or go through SetEndAction.
    if (!IsAnimateName(name) || (vm && !vm->IsValidAnimate(name)) ||
        (statusMgr->HaveStatusClientEffect(kOnlyDeathEffect) != 0 && name != "dead") || __dead || isSubAnim)
        return;
    if (!CanPlayAction(name)) {
        if (IsActionFromSkill(name)) {
            // Waits until the current skill action ends; a later one replaces it.
            m_NextAniData.strName = name;
            // The idle delay is not kept; the replay in PlayAnimationFinish passes 0 for it.
            m_NextAniData.IsLoop = _loop;
            m_NextAniData.flag = uFlag;
            m_NextAniData.bToggleIdle = bToggleIdle;
            m_NextAniData.speed = _speed;
            m_NextAniData.fStartPercent = fStartPercent;
            m_bNextSkillActionPlay = true;
        }
        // A refused run or idle is dropped, not deferred: it would be out of date by the time the
        // skill action ends.
        return;
    }
    // Speeds are compared as whole thousandths, so tiny float differences don't count as a change:
    // 1.25 becomes 1250, and 1.0 and 1.0004 both become 1000.
    const int32_t s = static_cast<int32_t>(std::floor(_speed * 1000.0f));
    // The same action at the same speed is left alone, and at a new speed only its rate changes.
    // Callers may therefore ask for run or idle repeatedly without sending it back to its first
    // frame.
    if (uFlag & kAnimFlagNoRestart) {
        if (s == lastSpeed && name == lastActionName) return;
        if (vm && vm->GetCurAnim() == name) {
            vm->setCurrentAnimSpeed(_speed);
            lastSpeed = s;
            return;
        }
    }
    lastSpeed = s;
    lastActionName = name;
    // Older waiting requests must go before the new one is handed over: while the model isn't
    // ready the new one joins the same queue, and clearing afterwards would drop it too.
    ClearAnimationQueue();
    // Only a one-shot that doesn't toggle idle stays on its last frame, as "dead" does when
    // requested with both flags false.
    const uint32_t mode = (_loop || bToggleIdle) ? eNormalPlay : eHoldOnLastFrame;
    const float blend = (uFlag & kAnimFlagBlend) ? kBlendSeconds : 0.0f;
    SetAnimation(name, kFullBody, _loop, mode, _speed, fStartPercent, blend,
                 [ref = UnitRef(this)](const std::string& action) {
                     // The request may end after the unit went back to its pool.
                     if (ClientCharacter* unit = ref.get()) unit->PlayAnimationFinish(action);
                 });
    // Pets mirror their owner; a pet that changes the lists meanwhile is not visited twice.
    for (std::vector<ClientCharacter*>* list : {&pets, &extraPets})
        for (size_t i = 0; i < list->size(); ++i)
            if (ClientCharacter* pet = (*list)[i])
                pet->PlayAnimate(name, _loop, bToggleIdle, _speed, fDelayIdleTime, uFlag, fStartPercent,
                                 false, subAnimRootBoneId);
    // Another action got past the cut rules, so the skill action no longer holds the unit:
    // CanPlayAction stops refusing requests until the next skill request sets the flag again.
    if (name != m_sUseSkillAction && m_bDoSkillAfterShankingAction) m_bDoSkillAfterShankingAction = false;
}

// A direct looping play: it skips the cut rules, the status check and the pets, leaves
// lastActionName as it was and has no finish callback. Only __dead stops it.
void ClientCharacter::PlayAnimate(const std::string& strActionName, float _speed, uint32_t uFlag) {
    PATCH_SLOT(kPlayAnimate_speed, strActionName, _speed, uFlag);
    if (__dead) return;
    ClearAnimationQueue();
    SetAnimation(strActionName, kFullBody, true, eNormalPlay, _speed, 0.0f,
                 (uFlag & kAnimFlagBlend) ? kBlendSeconds : 0.0f, nullptr);
}

// Both receivers take the start time before the speed, the reverse of this method's own order.
// Both are floats, so a swap would compile without a warning.
void ClientCharacter::SetAnimation(const std::string& name, int32_t animtype, bool bloop,
                                   uint32_t uPlayerMode, float _speed, float starttime, float blendingRatio,
                                   std::function<void(const std::string&)> callback) {
    PATCH_SLOT(kSetAnimation, name, animtype, bloop, uPlayerMode, _speed, starttime, blendingRatio, callback);
    CVornManager* vm = _vornmanager.get();
    if (vm && vm->beReadyToUse())
        vm->SetAnimation(name, animtype, bloop ? 1 : 0, uPlayerMode, starttime, _speed, blendingRatio,
                         std::move(callback));
    else
        CVornManagerHelper::Instance()->SetAnimation(m_nVornManagerID, name, animtype, bloop ? 1 : 0,
                                                     uPlayerMode, starttime, _speed, blendingRatio,
                                                     std::move(callback));
}

void ClientCharacter::ClearAnimationQueue() {
    PATCH_SLOT(kClearAnimationQueue);
    CVornManagerHelper::Instance()->ClearAnimationQueue(m_nVornManagerID, _vornmanager.get());
}

void ClientCharacter::PushAnimationQueue() {
    PATCH_SLOT(kPushAnimationQueue);
    CVornManagerHelper* helper = CVornManagerHelper::Instance();
    // Read before the push, which hands the waiting requests over. If there were any, they decide
    // what the new model plays and no default action is added.
    const bool had = helper->HasAnimationQueue(m_nVornManagerID);
    helper->PushAnimationQueue(m_nVornManagerID, _vornmanager.get());
    if (had || __dead || !(IsPlayer() || IsMonster() || IsPet())) return;
    if (m_replaceModel) {
        // A replaced model keeps playing what the new model starts with.
        m_replaceModel = false;
    } else if (!HasPlayerProperty(PROPERTY_BORN)) {
        // For a hero playIdleAction only marks the switch, so the idle itself starts later from
        // UpdateSwitchIdle.
        if (IsMoving())
            playRunAction(1);
        else
            playIdleAction(1);
    }
}

void ClientCharacter::SetDefaultAnimate(const std::string& name) {
    PATCH_SLOT(kSetDefaultAnimate, name);
    if (IsBullet()) return;
    CVornManager* vm = _vornmanager.get();
    // While the model isn't ready the name is stored unchecked. A ready model ignores a name it
    // doesn't have and keeps its former default.
    if (!vm || !vm->beReadyToUse()) {
        CVornManagerHelper::Instance()->SetDefaultAnimate(m_nVornManagerID, name);
        return;
    }
    if (vm->IsValidAnimate(name)) vm->SetDefaultAnim(name);
}

// Goes straight to SetAnimation, past the cut rules and the __dead test of PlayAnimate, so "dead"
// can still play on a unit already marked dead. It needs a model that has the action; without one
// nothing is queued.
void ClientCharacter::SetEndAction(const std::string& actionName) {
    PATCH_SLOT(kSetEndAction, actionName);
    if (!IsValidAnimate(actionName)) return;
    SetAnimation(actionName, kFullBody, false, eNormalPlay, 1.0f, 0.0f, kEndActionBlend,
                 [ref = UnitRef(this)](const std::string& action) {
                     if (ClientCharacter* unit = ref.get()) unit->PlayAnimationFinish(action);
                 });
}

int32_t ClientCharacter::PlayAnimationFinish(const std::string& strActionName) {
    PATCH_SLOT_R(int32_t, kPlayAnimationFinish, strActionName);
    // The zero test keeps the first time: a second finish of "dead" doesn't restart the fade.
    if ((IsPlayer() || IsMonster()) && __dead && strActionName == "dead" && m_uDeadTime == 0) {
        // The death fade starts from here.
        m_uDeadTime = GameClockMs();
        PauseBindParticleSystem();
    }
    // Only the end of the current skill action releases a deferred one; the end of any other
    // action changes nothing here.
    if (strActionName != m_sUseSkillAction || !m_bDoSkillAfterShankingAction) return 0;
    // Must be cleared before the replay below, since CanPlayAction would otherwise judge the
    // deferred action against the skill that just ended and could defer it again.
    m_bDoSkillAfterShankingAction = false;
    if (m_bNextSkillActionPlay) {
        m_bNextSkillActionPlay = false;
        // A copy: the request may defer another action into the same record.
        const NextAniData next = m_NextAniData;
        PlayAnimate(next.strName, next.IsLoop, next.bToggleIdle, next.speed, 0.0f, next.flag,
                    next.fStartPercent, false, 0);
    }
    return 0;
}

void ClientCharacter::SetCurrentAnimSpeed(float speed, bool isforceZero) {
    PATCH_SLOT(kSetCurrentAnimSpeed, speed, isforceZero);
    if (CVornManager* vm = _vornmanager.get()) vm->setCurrentAnimSpeed(speed, isforceZero);
}

void ClientCharacter::PauseBindParticleSystem() {
    PATCH_SLOT(kPauseBindParticleSystem);
}

void ClientCharacter::PlayerOnDead() {
    PATCH_SLOT(kPlayerOnDead);
}

// ---- queries ----

bool ClientCharacter::IsAnimateName(const std::string& name) {
    if (s_patch.IsPatched(kIsAnimateName)) [[unlikely]]
        return s_patch.Invoke<bool>(kIsAnimateName, name);
    // An empty name and the words "NULL" and "null" all stand for no action; the match is exact,
    // so "Null" would pass as a name.
    return !name.empty() && name != "NULL" && name != "null";
}

// False without a model, unlike the test in PlayAnimate, which lets a name pass when there is no
// model to ask.
bool ClientCharacter::IsValidAnimate(const std::string& name) {
    PATCH_SLOT_R(bool, kIsValidAnimate, name);
    CVornManager* vm = _vornmanager.get();
    return vm && vm->IsValidAnimate(name);
}

void ClientCharacter::GetAniSquenePatchTest(const std::string& name) {
    if (s_patch.IsPatched(kGetAniSquene)) [[unlikely]]
        s_patch.Call(kGetAniSquene, this, name);  // a script cannot hand back a record of the model
}

std::string ClientCharacter::GetCurrentAnimate() {
    PATCH_SLOT_R(std::string, kGetCurrentAnimate);
    if (CVornManager* vm = _vornmanager.get()) return vm->GetCurAnim();
    // Without a model this is the last action PlayAnimate accepted, which may still be waiting to
    // be played.
    return lastActionName;
}

int32_t ClientCharacter::GetAnimateTimes(const std::string& name) {
    PATCH_SLOT_R(int32_t, kGetAnimateTimes, name);
    const CVornManager::AniSquene* a = GetAniSquene(name);
    if (!a) return 0;
    // Frames at 30 per second turned into milliseconds: frames 10 to 55 give 45 / 30 * 1000 =
    // 1500.
    return static_cast<int32_t>(static_cast<float>(a->EndFrame - a->startFrame) / 30.0f * 1000.0f);
}

// ---- skill cut rules ----

bool ClientCharacter::SkillIsNeedJudgement(const std::string& strActionName,
                                           const std::string& SkillActionName) {
    if (s_patch.IsPatched(kSkillIsNeedJudgement)) [[unlikely]]
        return s_patch.Invoke<bool>(kSkillIsNeedJudgement, strActionName, SkillActionName);
    // These names skip the cut rules entirely: the skill's own action, and birth, stun and death,
    // which must show even in the middle of a skill.
    return !(EqualsIgnoreCase(strActionName, SkillActionName.c_str()) ||
             EqualsIgnoreCase(strActionName, "born") || EqualsIgnoreCase(strActionName, "stun") ||
             EqualsIgnoreCase(strActionName, "dead"));
}

uint32_t ClientCharacter::GetSkillActCutWay(const std::vector<int32_t>& list) {
    if (s_patch.IsPatched(kGetSkillActCutWay)) [[unlikely]]
        return s_patch.Invoke<uint32_t>(kGetSkillActCutWay, list);
    uint32_t bits = 0;
    // Each number is a bit position, wrapped into 0..31 because a shift by a negative count or by
    // 32 and more is undefined: -1 sets bit 31, and {2, 3} gives 0xC. An empty list gives 0, which
    // CanPlayAction reads as no restriction.
    for (int32_t n : list) bits |= 1u << static_cast<uint32_t>(((n % 32) + 32) % 32);
    return bits;
}

// True means the action may break into the skill. Run and idle need their own bits, as kCutByOther
// excludes them: with 0x6 a run or another skill's action may cut, an idle may not.
bool ClientCharacter::SkillActIsNeedCut(uint32_t uCutWay, const std::string& name) {
    PATCH_SLOT_R(bool, kSkillActIsNeedCut, uCutWay, name);
    const bool isRun = name == m_strRunAction;
    const bool isIdle = name == m_strIdleAction || name == "specialidle";
    if ((uCutWay & kCutByOther) && !isRun && !isIdle && !name.empty() && name != "null") return true;
    if ((uCutWay & kCutByRun) && isRun) return true;
    if ((uCutWay & kCutByIdle) && isIdle) return true;
    return false;
}

// Decided by exclusion: whatever is not a basic action or the unit's current idle or run name
// counts as a skill's. PlayAnimate defers only such actions.
bool ClientCharacter::IsActionFromSkill(const std::string& name) {
    PATCH_SLOT_R(bool, kIsActionFromSkill, name);
    static const char* const notFromSkill[] = {"born",        "dead", "run",  "idle",
                                               "specialidle", "",     "stun", "null"};
    for (const char* n : notFromSkill)
        if (name == n) return false;
    return name != m_strIdleAction && name != m_strRunAction;
}

bool ClientCharacter::CanPlayAction(const std::string& name) {
    PATCH_SLOT_R(bool, kCanPlayAction, name);
    if (!SkillIsNeedJudgement(name, m_sUseSkillAction)) return true;
    if (m_uUseSkillID == 0 || m_uUseSkillLevel == 0) return true;
    const SkillLevelData* row =
        Saroq::DataConfigManager::Instance()->GetConfigJsonData_dicSkill_SkillLevelData(
            static_cast<int>(m_uUseSkillID), static_cast<int>(m_uUseSkillLevel));
    if (!row) return true;
    const uint32_t now = GameClockMs();
    const uint32_t cut = GetSkillActCutWay(row->nSkillActCutWays);
    // Without cut ways, or once the skill action has ended or been replaced, nothing is held back.
    if (cut == 0 || !m_bDoSkillAfterShankingAction) return true;
    // This bit outranks the times below: the skill action holds until it finishes, even after its
    // duration has passed.
    if (cut & kCutByNothing) return false;
    // A cut time of 0 means the skill has no early release, so this part keeps holding.
    const bool heldByCutTime = m_uNormalActCutTime == 0 || m_uNormalActCutTime >= now;
    const bool heldByDuration = row->nSkillDuration == 0 || m_uSkillActAfterShankingTime >= now;
    // Refused only while all three hold; a matching cut bit or either time passing is enough. With
    // a cut time of 10500 and an end time of 10800, a run without its bit is refused at 10500 and
    // allowed at 10501.
    return !(!SkillActIsNeedCut(cut, name) && heldByCutTime && heldByDuration);
}

// ---- idle and run ----

void ClientCharacter::playIdleAction(float uActionTime) {
    PATCH_SLOT(kplayIdleAction, uActionTime);
    // A negative value leaves the stored speed unchanged.
    if (uActionTime >= 0) m_fIdleActionSpeed = uActionTime;
    if (IsPlayer()) {
        // Heroes go idle from the frame step, once their last request had its time.
        m_bSwitchIdle = true;
        return;
    }
    m_uIdleStartTime = GameClockMs();
    PlayAnimate(m_strIdleAction, true, false, uActionTime, 0.0f, kAnimFlagNoRestart | kAnimFlagBlend, 0.0f,
                false, 0);
}

void ClientCharacter::UpdateSwitchIdle() {
    PATCH_SLOT(kUpdateSwitchIdle);
    if (!m_bSwitchIdle || IsPlayerDead() != 0) return;
    // The wait must be exceeded, not just reached: with a start of 5000 and an interval of 100,
    // 5100 still waits and 5101 goes on. A start of 0 means no wait.
    if (m_uIdleStartTime != 0 && GameClockMs() <= m_uIdleStartTime + uIdleSwitchInterval) return;
    // The mark stays set on this return, so the switch is tried again on a later call, when the
    // dash or the attack is over.
    if (m_sMoveCtrl->IsAssaultMoving() || HasPlayerProperty(PROPERTY_DEAD) ||
        skillPreFireCtrl->getIsAttacking())
        return;
    m_bSwitchIdle = false;
    PlayAnimate(m_strIdleAction, true, false, 1.0f, 0.0f, kAnimFlagNoRestart | kAnimFlagBlend, 0.0f, false,
                0);
}

void ClientCharacter::playRunAction(float uActionTime) {
    PATCH_SLOT(kplayRunAction, uActionTime);
    if (uActionTime > 0) m_fRunActionSpeed = uActionTime;
    // For "run", or with the update switch on, the speed derived from movement replaces the one
    // just passed in. The passed speed therefore matters mainly for other run actions.
    if (m_strRunAction == "run" || m_bUpdateRunSpeed) UpdateRunActionSpeed();
    // A hero that starts to run must not fall back to an idle requested earlier.
    m_bSwitchIdle = false;
    PlayAnimate(m_strRunAction, true, false, m_fRunActionSpeed, 0.0f, kAnimFlagNoRestart | kAnimFlagBlend,
                0.0f, false, 0);
}

void ClientCharacter::switchRunAction() {
    PATCH_SLOT(kswitchRunAction);
    if (HasPlayerProperty(PROPERTY_DEAD) || __dead) return;
    playRunAction(1);
}

// Matches the run animation to the ground covered: a move speed of 6 with a run step of 4 plays at
// 1.5.
void ClientCharacter::UpdateRunActionSpeed() {
    PATCH_SLOT(kUpdateRunActionSpeed);
    if (HasPlayerProperty(PROPERTY_DEAD)) return;
    // A run step of 0 (a table without one) would give an endless speed: the speed stays.
    if (m_fRunStep != 0.0f) m_fRunActionSpeed = _finalmovespeed / m_fRunStep;
}

void ClientCharacter::SetRunActionSpeed(float speed) {
    PATCH_SLOT(kSetRunActionSpeed, speed);
    m_fRunActionSpeed = IsBullet() ? 1.0f : speed;
}

// Starts nothing by itself: the name is used by the next playRunAction, but the cut rules treat it
// as the run action at once.
void ClientCharacter::SetRunActionName(const std::string& name) {
    PATCH_SLOT(kSetRunActionName, name);
    m_strRunAction = name;
}

void ClientCharacter::ResetRunAction() {
    PATCH_SLOT(kResetRunAction);
    m_strRunAction = "run";
    UpdateRunActionSpeed();
}

void ClientCharacter::SetIdleActionName(const std::string& name) {
    PATCH_SLOT(kSetIdleActionName, name);
    m_strIdleAction = name;
    // The model's default follows the idle name, also for a model not ready yet; bullets keep only
    // the name.
    SetDefaultAnimate(name);
}

void ClientCharacter::ResetIdleAction() {
    PATCH_SLOT(kResetIdleAction);
    m_uSpecialIdleInterval = 20000;
    SetIdleActionName("idle");
}

void ClientCharacter::setSpecialIdleInterval(float interval) {
    PATCH_SLOT(ksetSpecialIdleInterval, interval);
    m_uSpecialIdleInterval = interval;
}

void ClientCharacter::SetIdleActionSpeed(float speed) {
    PATCH_SLOT(kSetIdleActionSpeed, speed);
    m_fIdleActionSpeed = speed;
}

void ClientCharacter::SetRunStep(float step) {
    PATCH_SLOT(kSetRunStep, step);
    m_fRunStep = step;
}

// When on, run actions with names other than "run" also follow the movement speed.
void ClientCharacter::SetUpdateRunSpeed(bool on) {
    PATCH_SLOT(kSetUpdateRunSpeed, on);
    m_bUpdateRunSpeed = on;
}

void ClientCharacter::InitRunStep() {
    PATCH_SLOT(kInitRunStep);
}

void ClientCharacter::SetStatusRunStep(float step) {
    PATCH_SLOT(kSetStatusRunStep, step);
    // Shares the field with SetRunStep, so the former step is overwritten and not kept here.
    SetRunStep(step);
}

bool ClientCharacter::CheckStatusRunStep(float step) {
    PATCH_SLOT_R(bool, kCheckStatusRunStep, step);
    // Floats are compared with a tolerance: a step of 1.505 matches 1.5, 1.52 doesn't.
    return std::fabs(m_fRunStep - step) < 0.01f;
}

// ---- attack speed ----

float ClientCharacter::Player_CaluAttackSpeed(uint32_t skillID) {
    PATCH_SLOT_R(float, kPlayer_CaluAttackSpeed, skillID);
    const bool heroAttack = IsPlayer() && (skillID == kAttackSpeedSkill || skillID == m_uCommonAttackSkillID);
    const bool duplicate = IsMonster() && HasPlayerProperty(PROPERTY_DUPLICATE);
    if (!heroAttack && !duplicate) return 1.0f;
    // Both attributes are percentages and multiply: 150 and 120 give 1.5 * 1.2 = 1.8. Units and
    // skills outside the two cases above stay at 1.
    return GetAttribute(CharAttr_AttackSpeed) / 100.0f * GetAttribute(CharAttr_BaseAttackSpeed) * 0.01f;
}

void ClientCharacter::PlayBornOrIdle() {
    // Without a model component the birth waits in the queue of requests for the next model.
    const bool born = !_vornmanager || IsValidAnimate("born");
    // Birth plays once and the idle loops. "born" passes the cut rules, while the idle fallback
    // can be refused by them.
    PlayAnimate(born ? "born" : m_strIdleAction, !born, true, 1.0f, 0.0f, kAnimFlagNoRestart | kAnimFlagBlend,
                0.0f, false, 0);
}
