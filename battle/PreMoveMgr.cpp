/*
 * Settles who steers the main role, client or battle server, and holds the role still for a moment
 * before a cast. Update and both grant calls meet in UpdateMoveControlState, which compares
 * m_bClientMoveControl, the state last reported, with what IsMoveInClientControl finds now and
 * sends a request when the two differ. A grant is an end time, a locked target and the stick
 * position at its start, and IsInServerMoveControl weighs them together. The pre-cast hold is a
 * separate end time: PreCastSkill sets it, CanMove tests it and OnDoSkill lifts it early.
 */
#include "battle/PreMoveMgr.h"

#include <cmath>

#include "lua/LuaObject.h"

#include "battle/TouchJoystick.h"
#include "battle/VGamePlayerMoveCtrl.h"
#include "core/DataConfigManager.h"
#include "core/TimeManager.h"
#include "net/ByteStreamBuff.h"
#include "net/GameSocketManager.h"
#include "net/WriteSteamBuff.h"
#include "net/enumProtocalCommand.h"
#include "units/ClientCharacter.h"
#include "units/ClientCharacterManager.h"
#include "units/ClientRole.h"
#include "units/PlayerStatusMgr.h"

namespace Saroq {

PreMoveMgr::PreMoveMgr() {
    if (s_patch.IsPatched(kCtor)) [[unlikely]]
        s_patch.Call(kCtor, this);
}

void PreMoveMgr::SetJoystickObj(TouchJoystick* joy) {
    PATCH_SLOT(kSetJoystickObj, static_cast<Object*>(joy));
    if (joy) m_Joystick.reset(joy);
}

void PreMoveMgr::ClearJoystickObj() {
    PATCH_SLOT(kClearJoystickObj);
    m_Joystick.reset();
}

TouchJoystick* PreMoveMgr::GetJoystickObj() {
    if (s_patch.IsPatched(kGetJoystickObj)) [[unlikely]]
        return dynamic_cast<TouchJoystick*>(s_patch.Invoke<Object*>(kGetJoystickObj, this));
    return m_Joystick.get();
}

void PreMoveMgr::Update(float deltatime) {
    PATCH_SLOT(kUpdate, deltatime);
    UpdateMoveControlState();
}

void PreMoveMgr::UpdateMoveControlState() {
    PATCH_SLOT(kUpdateMoveControlState);
    // The end is reported before a start is considered. OnMoveControlEnd clears the flag through
    // SendClientMoveControlReq, so the test below starts from the new state; if client control
    // simply goes on, the flag stays set and nothing is sent.
    if (m_bClientMoveControl && !IsMoveInClientControl()) OnMoveControlEnd();
    if (m_bClientMoveControl) return;
    if (IsMoveInClientControl()) OnMoveControlStart();
}

bool PreMoveMgr::IsMoveInClientControl() {
    PATCH_SLOT_R(bool, kIsMoveInClientControl);
    return !IsInServerMoveControl() && HasMoveInput();
}

bool PreMoveMgr::IsInServerMoveControl() {
    PATCH_SLOT_R(bool, kIsInServerMoveControl);
    // Asking has a side effect: a grant whose stick moved or whose target died or vanished is
    // ended here by zeroing its time. With a grant taken at stick (0, 0), a reading of (0.08,
    // 0.05) sums to 0.13, above 0.1, and ends it. Keyboard input has no part in this comparison.
    if (GetGameFrameTime() < m_serverControlRightOverTime) {
        float x = 0, y = 0;
        GetLeftStickDir(x, y);
        if (std::fabs(x - m_fSCInputX) + std::fabs(y - m_fSCInputY) > kGrantStickTolerance ||
            !SMCCheckTargetValid()) {
            m_serverControlRightOverTime = 0;
            return false;
        }
        return true;
    }
    // With no grant running, the server still steers while the role carries one of the control
    // flags. A missing role or status manager counts as not controlled.
    ClientRole* role = ClientCharacterManager::Instance()->GetMainRole();
    return role != nullptr && role->GetStatusMgr() != nullptr &&
           role->GetStatusMgr()->HaveSpecialEffect(kServerControlFlags);
}

bool PreMoveMgr::HasMoveInput() {
    PATCH_SLOT_R(bool, kHasMoveInput);
    return HasJoystickMoveInput() || HasKeyboardMoveInput();
}

bool PreMoveMgr::HasJoystickMoveInput() {
    PATCH_SLOT_R(bool, kHasJoystickMoveInput);
    TouchJoystick* joy = m_Joystick.get();
    return joy != nullptr && joy->IsInJoystickCtrl();
}

bool PreMoveMgr::HasKeyboardMoveInput() {
    PATCH_SLOT_R(bool, kHasKeyboardMoveInput);
    ClientRole* role = ClientCharacterManager::Instance()->GetMainRole();
    return role != nullptr && role->GetStatusMgr() != nullptr &&
           role->GetStatusMgr()->HasStatus(kKeyboardMoveStatus);
}

void PreMoveMgr::GetLeftStickDir(float& x, float& y) {
    if (s_patch.IsPatched(kGetLeftStickDir)) [[unlikely]]
        return s_patch.Query(kGetLeftStickDir, std::tie(x, y), this, x, y);
    TouchJoystick* joy = m_Joystick.get();
    x = joy ? joy->axisX.axisValue : 0.0f;
    y = joy ? joy->axisY.axisValue : 0.0f;
}

void PreMoveMgr::GiveServerMoveControlRight(uint32_t uDstID, float time) {
    PATCH_SLOT(kGiveServerMoveControlRight, uDstID, time);
    // Target, end time and stick position must all be stored before UpdateMoveControlState, which
    // judges the grant at once. A stale stick sample could end it right away. If the client had
    // control, that call also reports its end without waiting for the next frame.
    m_smcLockTarget = uDstID;
    m_serverControlRightOverTime = static_cast<float>(GetGameFrameTime()) + time;
    GetLeftStickDir(m_fSCInputX, m_fSCInputY);
    UpdateMoveControlState();
}

void PreMoveMgr::ClearServerMoveControlRight() {
    PATCH_SLOT(kClearServerMoveControlRight);
    m_serverControlRightOverTime = 0;
    UpdateMoveControlState();
}

bool PreMoveMgr::SMCCheckTargetValid() {
    PATCH_SLOT_R(bool, kSMCCheckTargetValid);
    ClientCharacter* target = ClientCharacterManager::Instance()->GetClientCharacter(m_smcLockTarget);
    return target != nullptr && !target->IsDead();
}

void PreMoveMgr::SetMoveControlStart() {
    PATCH_SLOT(kSetMoveControlStart);
    // Takes control without waiting for the next Update; the flag test keeps a second start from
    // being sent.
    if (!m_bClientMoveControl && IsMoveInClientControl()) OnMoveControlStart();
}

void PreMoveMgr::OnMoveControlStart() {
    PATCH_SLOT(kOnMoveControlStart);
    SendClientMoveControlReq(true);
}

void PreMoveMgr::OnMoveControlEnd() {
    PATCH_SLOT(kOnMoveControlEnd);
    SendClientMoveControlReq(false);
}

void PreMoveMgr::SendClientMoveControlReq(bool open) {
    PATCH_SLOT(kSendClientMoveControlReq, open);
    // The flag changes here, not in OnMoveControlStart or OnMoveControlEnd. Without this line
    // UpdateMoveControlState would send a request on every update.
    m_bClientMoveControl = open;
    WriteSteamBuff* b = ByteStreamBuff::CreateByteStreamBuff(MSG_C2S_CPM_SET_MOVE_CLIENTCONTROLSTATE);
    b->Write_uShort(open ? 1 : 0);
    GameSocketManager::Instance()->SendMsgDataToBattle(b);
}

bool PreMoveMgr::PreMove_CanMove(ClientCharacter* unit) {
    PATCH_SLOT_R(bool, kPreMove_CanMove, unit);
    // IsGoSwitch holds only for the main role in client-steering mode.
    if (unit != nullptr && unit->IsGoSwitch()) return CanMove();
    return true;
}

bool PreMoveMgr::CanMove() {
    PATCH_SLOT_R(bool, kCanMove);
    return GetGameFrameTime() >= m_skillCastPreStopTimeout;
}

void PreMoveMgr::PreCastSkill(ClientCharacter* unit, uint16_t uSkillID) {
    PATCH_SLOT(kPreCastSkill, unit, uSkillID);
    if (unit == nullptr || !IsSkillNeedPreStop(unit, uSkillID)) return;
    float t = GetPrefireTime(uSkillID);
    // Short prefire times are raised to the minimum: at clock 1000 a prefire of 20 holds the role
    // until 1050, one of 300 until 1300.
    if (t < MIN_CAST_PRESTOP_TIMEOUT) t = MIN_CAST_PRESTOP_TIMEOUT;
    m_skillCastPreStopTimeout = GetGameFrameTime() + t;
    m_skillID = uSkillID;  // already 16 bits; kept unsigned so OnDoSkill matches ids above 32767
    // Stops the walk under way; the timeout set above is what refuses new moves through
    // PreMove_CanMove.
    if (VGamePlayerMoveCtrl* ctrl = unit->GetMoveCtrl()) ctrl->StopMove(unit);
}

bool PreMoveMgr::IsSkillNeedPreStop(ClientCharacter* unit, uint16_t uSkillID) {
    PATCH_SLOT_R(bool, kIsSkillNeedPreStop, unit, uSkillID);
    const SkillBaseData* base = DataConfigManager::Instance()->GetConfigJsonData_dicSkillBaseData(uSkillID);
    // Common attacks and skills without prefire time need no hold, so the minimum in PreCastSkill
    // applies only to prefire times above zero.
    return base != nullptr && base->nCommonAttack <= 0 && GetPrefireTime(uSkillID) > 0;
}

float PreMoveMgr::GetPrefireTime(uint16_t uSkillID) {
    PATCH_SLOT_R(float, kGetPrefireTime, uSkillID);
    // The time is read from the level 1 record, whatever level the caster has. A skill without
    // that record gives 0 and so no hold.
    const SkillLevelData* level =
        DataConfigManager::Instance()->GetConfigJsonData_dicSkill_SkillLevelData(uSkillID, 1);
    return level != nullptr ? level->nSkillShakeTime : 0.0f;
}

void PreMoveMgr::OnDoSkill(uint32_t uSkillID) {
    PATCH_SLOT(kOnDoSkill, uSkillID);
    // Only the skill that set the hold last may lift it: after pre-casts of 7 and then 9, skill 7
    // going off changes nothing.
    if (static_cast<int64_t>(uSkillID) == m_skillID) m_skillCastPreStopTimeout = 0;
}

double PreMoveMgr::GetGameFrameTime() {
    PATCH_SLOT_R(double, kGetGameFrameTime);
    return TimeManager::Instance()->m_fAccTime;
}

void PreMoveMgr::OnApplicationQuit() {
    PATCH_SLOT(kOnApplicationQuit);
    SignleBase<PreMoveMgr>::OnApplicationQuit();
    ClearJoystickObj();
}

}  // namespace Saroq
