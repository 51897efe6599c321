// The unit's movement step of the frame, its height fall, the small state its movement
// controllers keep on it, and the chain from attributes to the final move speed.
#include <algorithm>
#include <cmath>
#include <limits>

#include "battle/MoveManager.h"
#include "battle/PreMoveMgr.h"
#include "battle/VGamePlayerMoveCtrl.h"
#include "core/DataConfigManager.h"
#include "core/TimeManager.h"
#include "core/Tool.h"
#include "lua/LuaCallable.h"
#include "units/CSkillPreFireCtrl.h"
#include "units/ClientCharacter.h"
#include "units/ClientCharacterManager.h"
#include "units/ClientCharacterTypedProperty.h"
#include "units/PlayerStatusMgr.h"

namespace {

// Fall speed of a unit above the ground, units per second.
constexpr float kFallSpeed = 10.0f;
// A monster keeps its run animation this long after its run ended, ms.
constexpr int64_t kRunEndGrace = 500;
// A bullet status row's path type that keeps the bullet on its master.
constexpr int32_t kPathFollowsMaster = 6;
// A status with this client effect keeps the unit's animations out of the movement step.
constexpr int32_t kNoMoveAnimationEffect = 9;

}  // namespace

// The moving state is sampled once, before the controllers run, and that sample drives the
// animation part at the end. A run that finishes during this call therefore still counts as moving
// here and turns to idle in a later frame.
void ClientCharacter::UpdateMoving() {
    PATCH_SLOT(kUpdateMoving);
    const bool wasMoving = m_bMoving;
    m_nowUpdateFrameTime = Tool::m_startTimeMills;
    const bool movingNow = Player_IsMoving(this);
    if (movingNow && !wasMoving) setMoving(true);
    if (!movingNow && wasMoving) setMoving(false);
    if (IsGoSwitch()) {  // the client-steered main role
        m_MoveMgr->Update();
        Saroq::PreMoveMgr::Instance()->Update(
            static_cast<float>(TimeManager::Instance()->m_fDeltaSecondTime));
    }

    Saroq::VGamePlayerMoveCtrl* ctrl = m_sMoveCtrl.get();
    // A script's replacement of the managers' getters may answer none.
    if (Saroq::SkipMgr* skip = ctrl->GetSkipMgr()) skip->Update();
    ctrl->UpdateHeight(this);
    // An assault takes precedence over an ordinary move. updateAssault answers true when the
    // assault is over; until then the moving flag is held down.
    if (ctrl->IsAssaultMoving()) {
        Saroq::AssaultMgr* assault = ctrl->GetAssaultMgr();
        if (assault && assault->updateAssault())
            ctrl->SetIsAssaultMoving(false);
        else
            setMoving(false);
    } else if (ctrl->IsMoving()) {
        _positionupdated = true;
        // False means the move has ended: the flags drop and the end callback runs once.
        if (!ctrl->ApplyMoving(this)) {
            setMoving(false);
            _positionupdated = false;
            // Taken out first: the callback may set the next one.
            UseCallback done = std::move(m_moveEndCallBack);
            // Moving from a callback does not promise to leave it empty, so it is cleared
            // explicitly before the call.
            m_moveEndCallBack = nullptr;
            if (done) done();
        }
    } else {
        _positionupdated = false;
    }
    SetLastUpdateTime(GetGameFrameTime());

    // The movement above has already been applied; only the choice of animation is skipped for a
    // dead unit or under this effect.
    if (IsPlayerDead() != 0 || GetStatusMgr()->HaveStatusClientEffect(kNoMoveAnimationEffect) != 0) return;
    // Idle and run follow the moving state, but never over a skill's wind-up.
    const bool dashing = ctrl->IsAssaultMoving();
    const bool attacking = skillPreFireCtrl->getIsAttacking();
    if (!movingNow) {
        // The second test catches a run that ended inside an earlier call, where the moving flag
        // was already dropped but the run action is still the last one played.
        const bool ranLast = wasMoving || (!m_strRunAction.empty() && lastActionName == m_strRunAction);
        if (ranLast && !dashing && IsPlayerDead() == 0 && !attacking && !IsBullet()) {
            // A monster keeps running a little after its run ended.
            if (IsMonster() && m_nowUpdateFrameTime < m_uRunOverTime + kRunEndGrace) return;
            // With a run that ended at 10000 ms, a monster gets here from 10500 on; other units
            // come at once.
            playIdleAction(0);
        }
        // A monster whose run ended a while ago goes idle and turns back when its kind does.
        if (IsMonster() && m_uRunOverTime + kRunEndGrace < m_nowUpdateFrameTime && m_bOverTime) {
            // The flag makes this late step happen once for each time it is set.
            m_bOverTime = false;
            playIdleAction(0);
            if (IsTurnStart()) SetDir(_startDirX, _startDirZ, false, false);
        }
    } else if (!dashing && !attacking) {
        switchRunAction();
    }
}

// The fall has a constant speed and stops at the ground: from 0.5, a step of 0.03 s leaves 0.2,
// and the next one is cut off at 0. A unit at or below 0 is not moved.
void ClientCharacter::UpdateHeight(float deltaTime) {
    PATCH_SLOT(kUpdateHeight, deltaTime);
    if (_position.y <= 0.0f) return;
    _position.y = std::max(0.0f, _position.y - kFallSpeed * deltaTime);
    MoveRootToPosition();
}

// Sets the bullet onto its master's position, but only for path type 6. A missing row, a missing
// master or an error player leaves the bullet where it is.
void ClientCharacter::_updateBulletPath() {
    PATCH_SLOT(k_updateBulletPath);
    auto* bullet = dynamic_cast<sBulletProperty*>(m_pTypedProperty);
    if (!IsBullet() || !bullet) return;
    const BulletStatuData* row =
        Saroq::DataConfigManager::Instance()->GetConfigJsonData_dicBulletStatuData(bullet->uStatusID);
    if (!row || row->nPathType != kPathFollowsMaster) return;
    ClientCharacter* master = ClientCharacterManager::Instance()->GetClientCharacter(bullet->uMasterID);
    if (!master || master->IsErrorPlayer()) return;
    SetPosition(master->GetPosition());
}

// Null counts as not moving. A unit under the fixed status does not move either, even while its
// controller still has a move to carry out.
bool ClientCharacter::Player_IsMoving(ClientCharacter* c) {
    if (s_patch.IsPatched(kPlayer_IsMoving)) [[unlikely]]
        return s_patch.Invoke<bool>(kPlayer_IsMoving, c);
    return c && !c->GetStatusMgr()->HaveSpecialEffect(uint32_t{eStatus_Fixed}) && c->m_sMoveCtrl->IsMoving();
}

// Asks the controller alone, so under the fixed status it can answer true where Player_IsMoving
// says false.
bool ClientCharacter::IsMoving() {
    PATCH_SLOT_R(bool, kIsMoving);
    return m_sMoveCtrl->IsMoving();
}

// Changes the flag only; StopMove is what ends the movement itself.
void ClientCharacter::setMoving(bool moving) {
    PATCH_SLOT(ksetMoving, moving);
    m_bMoving = moving;
}

// The target, the move manager and the controller each keep movement state, so all three are told
// to stop.
void ClientCharacter::StopMove() {
    PATCH_SLOT(kStopMove);
    ClearTargetPosition();
    m_MoveMgr->StopMove(this, _position);
    m_sMoveCtrl->StopMove(this);
}

// An empty callback is ignored and does not cancel one already waiting; a filled one replaces it.
void ClientCharacter::SetMoveEndCallBack(std::function<void()> cb) {
    PATCH_SLOT(kSetMoveEndCallBack, cb);
    if (cb) m_moveEndCallBack = std::move(cb);
}

void ClientCharacter::SetLastUpdateTime(double fTime) {
    PATCH_SLOT(kSetLastUpdateTime, fTime);
    m_fLastUpdateTime = fTime;
}

double ClientCharacter::GetLastUpdateTime() {
    PATCH_SLOT_R(double, kGetLastUpdateTime);
    return m_fLastUpdateTime;
}

// On the millisecond clock, unlike GetLastUpdateTime, which holds accumulated game time; the two
// cannot be compared directly.
double ClientCharacter::GetNowUpdateFrameTime() {
    PATCH_SLOT_R(double, kGetNowUpdateFrameTime);
    return static_cast<double>(m_nowUpdateFrameTime);
}

double ClientCharacter::GetGameFrameTime() {
    PATCH_SLOT_R(double, kGetGameFrameTime);
    return TimeManager::Instance()->m_fAccTime;
}

void ClientCharacter::SetLastMove(Vector2 v) {
    PATCH_SLOT(kSetLastMove, v);
    m_fLastMove = v;
}

Vector2 ClientCharacter::GetLastMove() {
    PATCH_SLOT_R(Vector2, kGetLastMove);
    return m_fLastMove;
}

// Arms the late idle step of UpdateMoving, which clears the flag again when it runs.
void ClientCharacter::setOverTime(bool b) {
    PATCH_SLOT(ksetOverTime, b);
    m_bOverTime = b;
}

bool ClientCharacter::getOverTime() {
    PATCH_SLOT_R(bool, kgetOverTime);
    return m_bOverTime;
}

// Must be on the same millisecond clock as m_nowUpdateFrameTime, because UpdateMoving compares the
// two.
void ClientCharacter::setRunOverTime(int64_t time) {
    PATCH_SLOT(ksetRunOverTime, time);
    m_uRunOverTime = time;
}

int64_t ClientCharacter::getRunOverTime() {
    PATCH_SLOT_R(int64_t, kgetRunOverTime);
    return m_uRunOverTime;
}

void ClientCharacter::SetServerMoveState(uint8_t state) {
    PATCH_SLOT(kSetServerMoveState, state);
    _servermovestate = state;
}

// While this answers false, UpdateMoving leaves the facing alone after a monster's late idle.
bool ClientCharacter::IsTurnStart() {
    PATCH_SLOT_R(bool, kIsTurnStart);
    return false;
}

// The delay lives in the assault manager, so without one the value is dropped.
void ClientCharacter::SetAssaultDelayTime(float time) {
    PATCH_SLOT(kSetAssaultDelayTime, time);
    if (Saroq::AssaultMgr* assault = m_sMoveCtrl->GetAssaultMgr()) assault->SetAssaultDelayTime(time);
}

void ClientCharacter::SetAssaultDist(float value) {
    PATCH_SLOT(kSetAssaultDist, value);
    m_fAssaultDist = value;
}

float ClientCharacter::GetAssaultDist() {
    PATCH_SLOT_R(float, kGetAssaultDist);
    return m_fAssaultDist;
}

void ClientCharacter::setAssault_SkillID(uint32_t id) {
    PATCH_SLOT(ksetAssault_SkillID, id);
    m_Assault_SkillID = id;
}

uint32_t ClientCharacter::getAssault_SkillID() {
    PATCH_SLOT_R(uint32_t, kgetAssault_SkillID);
    return m_Assault_SkillID;
}

// Zero stands for no assault skill.
void ClientCharacter::ClearAssaultSkillID() {
    PATCH_SLOT(kClearAssaultSkillID);
    m_Assault_SkillID = 0;
}

// Stores the value without recomputing the final speed.
void ClientCharacter::SetBaseMoveSpeed(float v) {
    PATCH_SLOT(kSetBaseMoveSpeed, v);
    _basemovespeed = v;
}

void ClientCharacter::SetMoveRate(float v) {
    PATCH_SLOT(kSetMoveRate, v);
    _moverate = v;
}

void ClientCharacter::SetAgility(float v) {
    PATCH_SLOT(kSetAgility, v);
    _agility = v;
}

// Players and monsters get the flat bonus, the slow-down and the softening curve; other units get
// the plain product of base and rate.
void ClientCharacter::UpdateMoveSpeed() {
    PATCH_SLOT(kUpdateMoveSpeed);
    const float base = GetAttribute(CharAttr_BaseMoveSpeed);
    float ms = GetAttribute(CharAttr_MoveSpeed);
    const float c = GetAttribute(CharAttr_Constitution);
    const float g = GetAttribute(CharAttr_Agility);
    float s;
    if (IsPlayer() || IsMonster()) {
        ms = std::max(0.0f, ms);
        if (IsBullet()) {
            s = 0;
        } else {
            // The slow-down factor: outside [0.4, 10] it counts as 0.4.
            const float k = (c > 10.0f || c < 0.4f) ? 0.4f : c;
            // Base 3.5, rate 1.2, factor 1 and no bonus give 4.2, which the curve softens to 4.19.
            s = funcCalcFinalMoveSpeed(g + base * (k * ms));
            // The curve keeps positive speeds above 1.1, so this floor matters for zero and for
            // clearly negative sums.
            if (IsPlayer() && s < 1.0f) s = 1.0f;
        }
    } else {
        s = base * ms;
    }
    SetFinalMoveSpeed(s);
}

// Works out the speed under a status without writing the attributes, so the next UpdateMoveSpeed
// returns to the attribute values. Units that are neither player nor monster keep their speed.
float ClientCharacter::UpdateStatusMoveSpeed(float percent, float transform, uint32_t uOverlap) {
    PATCH_SLOT_R(float, kUpdateStatusMoveSpeed, percent, transform, uOverlap);
    if (!IsPlayer() && !IsMonster()) return _finalmovespeed;
    const float base = GetAttribute(CharAttr_BaseMoveSpeed);
    float ms = GetAttribute(CharAttr_MoveSpeed);
    float c = GetAttribute(CharAttr_Constitution);
    const float g = GetAttribute(CharAttr_Agility);
    const float f = percent * 0.01f;
    // An overlap of 0 counts as one stack.
    const float stacks = static_cast<float>(std::max<uint32_t>(uOverlap, 1));
    // A gain replaces the rate and a loss replaces the slow-down factor: 20 percent with two
    // stacks gives a rate of 1.4, -30 percent with one stack a factor of 0.7.
    if (f > 0.0f) ms = f * stacks + 1.0f;
    if (f < 0.0f) c = f * stacks + 1.0f;
    // The upper bound here is 1, where UpdateMoveSpeed accepts up to 10. Two stacks of -40 percent
    // give 0.2, which becomes 0.4.
    if (c < 0.4f || c > 1.0f) c = 0.4f;
    // The transform is a flat addition in hundredths: 50 adds 0.5.
    const float added = transform != 0.0f ? g + transform * 0.01f : g;
    float s = funcCalcFinalMoveSpeed(added + base * (ms * c));
    if (IsPlayer() && !IsBullet() && s < 1.0f) s = 1.0f;
    SetFinalMoveSpeed(s);
    return s;
}

// Softens both ends and leaves 2.2 to 4.15 unchanged: 1.0 becomes 1.6 and 5.9 becomes 5.25. The
// pieces join, since 4.9 gives 4.75 from either side.
float ClientCharacter::funcCalcFinalMoveSpeed(float speed) {
    if (s_patch.IsPatched(kfuncCalcFinalMoveSpeed)) [[unlikely]]
        return s_patch.Invoke<float>(kfuncCalcFinalMoveSpeed, speed);
    // Tested first, because the low branch would turn 0 into 1.1 and set a standing unit moving.
    if (speed == 0.0f) return 0.0f;
    // The higher threshold has to come before 4.15, which would otherwise catch these speeds too.
    if (speed > 4.9f) return (speed - 4.9f) * 0.5f + 4.75f;
    if (speed > 4.15f) return (speed - 4.15f) * 0.8f + 4.15f;
    if (speed < 2.2f) return 2.2f - (2.2f - speed) * 0.5f;
    return speed;
}

// The threshold is the smallest positive float, so in effect only an equal speed is dropped.
void ClientCharacter::SetFinalMoveSpeed(float speed) {
    PATCH_SLOT(kSetFinalMoveSpeed, speed);
    // Only a real change is stored and reported.
    if (std::fabs(speed - _finalmovespeed) < std::numeric_limits<float>::denorm_min()) return;
    // Stored before the run action is adjusted and the scripts are told, so that both can read the
    // new speed.
    _finalmovespeed = speed;
    UpdateRunActionSpeed();
    if (IsMoving()) switchRunAction();
    SendValueChangeToLua(ePlayerValuetType::SetSpeed);
}

float ClientCharacter::GetFinalMoveSpeed() {
    PATCH_SLOT_R(float, kGetFinalMoveSpeed);
    return _finalmovespeed;
}
