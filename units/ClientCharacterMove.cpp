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

void ClientCharacter::UpdateMoving() {
    UNIT_PATCH_CALL(UpdateMoving);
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
    if (ctrl->IsAssaultMoving()) {
        Saroq::AssaultMgr* assault = ctrl->GetAssaultMgr();
        if (assault && assault->updateAssault())
            ctrl->SetIsAssaultMoving(false);
        else
            setMoving(false);
    } else if (ctrl->IsMoving()) {
        _positionupdated = true;
        if (!ctrl->ApplyMoving(this)) {
            setMoving(false);
            _positionupdated = false;
            // Taken out first: the callback may set the next one.
            UseCallback done = std::move(m_moveEndCallBack);
            m_moveEndCallBack = nullptr;
            if (done) done();
        }
    } else {
        _positionupdated = false;
    }
    SetLastUpdateTime(GetGameFrameTime());

    if (IsPlayerDead() != 0 || GetStatusMgr()->HaveStatusClientEffect(kNoMoveAnimationEffect) != 0) return;
    // A monster whose run ended a while ago turns back to its start direction when its kind does.
    if (!movingNow && IsMonster() && m_bOverTime && m_uRunOverTime + kRunEndGrace < m_nowUpdateFrameTime) {
        m_bOverTime = false;
        if (IsTurnStart()) SetDir(_startDirX, _startDirZ, false, false);
    }
}

void ClientCharacter::UpdateHeight(float deltaTime) {
    UNIT_PATCH_CALL(UpdateHeight, deltaTime);
    if (_position.y <= 0.0f) return;
    _position.y = std::max(0.0f, _position.y - kFallSpeed * deltaTime);
    MoveRootToPosition();
}

void ClientCharacter::_updateBulletPath() {
    UNIT_PATCH_CALL(_updateBulletPath);
    auto* bullet = dynamic_cast<sBulletProperty*>(m_pTypedProperty);
    if (!IsBullet() || !bullet) return;
    const BulletStatuData* row =
        Saroq::DataConfigManager::Instance()->GetConfigJsonData_dicBulletStatuData(bullet->uStatusID);
    if (!row || row->nPathType != kPathFollowsMaster) return;
    ClientCharacter* master = ClientCharacterManager::Instance()->GetClientCharacter(bullet->uMasterID);
    if (!master || master->IsErrorPlayer()) return;
    SetPosition(master->GetPosition());
}

bool ClientCharacter::Player_IsMoving(ClientCharacter* c) {
    if (Patched(kPlayer_IsMoving)) [[unlikely]]
        return s_patch.Invoke<bool>(kPlayer_IsMoving, c);
    return c && !c->GetStatusMgr()->HaveSpecialEffect(uint32_t{eStatus_Fixed}) && c->m_sMoveCtrl->IsMoving();
}

bool ClientCharacter::IsMoving() {
    UNIT_PATCH_INVOKE(bool, IsMoving);
    return m_sMoveCtrl->IsMoving();
}

void ClientCharacter::setMoving(bool moving) {
    UNIT_PATCH_CALL(setMoving, moving);
    m_bMoving = moving;
}

void ClientCharacter::StopMove() {
    UNIT_PATCH_CALL(StopMove);
    ClearTargetPosition();
    m_MoveMgr->StopMove(this, _position);
    m_sMoveCtrl->StopMove(this);
}

void ClientCharacter::SetMoveEndCallBack(std::function<void()> cb) {
    UNIT_PATCH_CALL(SetMoveEndCallBack, cb);
    if (cb) m_moveEndCallBack = std::move(cb);
}

void ClientCharacter::SetLastUpdateTime(double fTime) {
    UNIT_PATCH_CALL(SetLastUpdateTime, fTime);
    m_fLastUpdateTime = fTime;
}

double ClientCharacter::GetLastUpdateTime() {
    UNIT_PATCH_INVOKE(double, GetLastUpdateTime);
    return m_fLastUpdateTime;
}

double ClientCharacter::GetNowUpdateFrameTime() {
    UNIT_PATCH_INVOKE(double, GetNowUpdateFrameTime);
    return static_cast<double>(m_nowUpdateFrameTime);
}

double ClientCharacter::GetGameFrameTime() {
    UNIT_PATCH_INVOKE(double, GetGameFrameTime);
    return TimeManager::Instance()->m_fAccTime;
}

void ClientCharacter::SetLastMove(Vector2 v) {
    UNIT_PATCH_CALL(SetLastMove, v);
    m_fLastMove = v;
}

Vector2 ClientCharacter::GetLastMove() {
    UNIT_PATCH_INVOKE(Vector2, GetLastMove);
    return m_fLastMove;
}

void ClientCharacter::setOverTime(bool b) {
    UNIT_PATCH_CALL(setOverTime, b);
    m_bOverTime = b;
}

bool ClientCharacter::getOverTime() {
    UNIT_PATCH_INVOKE(bool, getOverTime);
    return m_bOverTime;
}

void ClientCharacter::setRunOverTime(int64_t time) {
    UNIT_PATCH_CALL(setRunOverTime, time);
    m_uRunOverTime = time;
}

int64_t ClientCharacter::getRunOverTime() {
    UNIT_PATCH_INVOKE(int64_t, getRunOverTime);
    return m_uRunOverTime;
}

void ClientCharacter::SetServerMoveState(uint8_t state) {
    UNIT_PATCH_CALL(SetServerMoveState, state);
    _servermovestate = state;
}

bool ClientCharacter::IsTurnStart() {
    UNIT_PATCH_INVOKE(bool, IsTurnStart);
    return false;
}

void ClientCharacter::SetAssaultDelayTime(float time) {
    UNIT_PATCH_CALL(SetAssaultDelayTime, time);
    if (Saroq::AssaultMgr* assault = m_sMoveCtrl->GetAssaultMgr()) assault->SetAssaultDelayTime(time);
}

void ClientCharacter::SetAssaultDist(float value) {
    UNIT_PATCH_CALL(SetAssaultDist, value);
    m_fAssaultDist = value;
}

float ClientCharacter::GetAssaultDist() {
    UNIT_PATCH_INVOKE(float, GetAssaultDist);
    return m_fAssaultDist;
}

void ClientCharacter::setAssault_SkillID(uint32_t id) {
    UNIT_PATCH_CALL(setAssault_SkillID, id);
    m_Assault_SkillID = id;
}

uint32_t ClientCharacter::getAssault_SkillID() {
    UNIT_PATCH_INVOKE(uint32_t, getAssault_SkillID);
    return m_Assault_SkillID;
}

void ClientCharacter::ClearAssaultSkillID() {
    UNIT_PATCH_CALL(ClearAssaultSkillID);
    m_Assault_SkillID = 0;
}

void ClientCharacter::SetBaseMoveSpeed(float v) {
    UNIT_PATCH_CALL(SetBaseMoveSpeed, v);
    _basemovespeed = v;
}

void ClientCharacter::SetMoveRate(float v) {
    UNIT_PATCH_CALL(SetMoveRate, v);
    _moverate = v;
}

void ClientCharacter::SetAgility(float v) {
    UNIT_PATCH_CALL(SetAgility, v);
    _agility = v;
}

void ClientCharacter::UpdateMoveSpeed() {
    UNIT_PATCH_CALL(UpdateMoveSpeed);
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
            s = funcCalcFinalMoveSpeed(g + base * (k * ms));
            if (IsPlayer() && s < 1.0f) s = 1.0f;
        }
    } else {
        s = base * ms;
    }
    SetFinalMoveSpeed(s);
}

float ClientCharacter::UpdateStatusMoveSpeed(float percent, float transform, uint32_t uOverlap) {
    UNIT_PATCH_INVOKE(float, UpdateStatusMoveSpeed, percent, transform, uOverlap);
    if (!IsPlayer() && !IsMonster()) return _finalmovespeed;
    const float base = GetAttribute(CharAttr_BaseMoveSpeed);
    float ms = GetAttribute(CharAttr_MoveSpeed);
    float c = GetAttribute(CharAttr_Constitution);
    const float g = GetAttribute(CharAttr_Agility);
    const float f = percent * 0.01f;
    const float stacks = static_cast<float>(std::max<uint32_t>(uOverlap, 1));
    if (f > 0.0f) ms = f * stacks + 1.0f;
    if (f < 0.0f) c = f * stacks + 1.0f;
    if (c < 0.4f || c > 1.0f) c = 0.4f;
    const float added = transform != 0.0f ? g + transform * 0.01f : g;
    float s = funcCalcFinalMoveSpeed(added + base * (ms * c));
    if (IsPlayer() && !IsBullet() && s < 1.0f) s = 1.0f;
    SetFinalMoveSpeed(s);
    return s;
}

float ClientCharacter::funcCalcFinalMoveSpeed(float speed) {
    if (Patched(kfuncCalcFinalMoveSpeed)) [[unlikely]]
        return s_patch.Invoke<float>(kfuncCalcFinalMoveSpeed, speed);
    if (speed == 0.0f) return 0.0f;
    if (speed > 4.9f) return (speed - 4.9f) * 0.5f + 4.75f;
    if (speed > 4.15f) return (speed - 4.15f) * 0.8f + 4.15f;
    if (speed < 2.2f) return 2.2f - (2.2f - speed) * 0.5f;
    return speed;
}

void ClientCharacter::SetFinalMoveSpeed(float speed) {
    UNIT_PATCH_CALL(SetFinalMoveSpeed, speed);
    // Only a real change is stored and reported.
    if (std::fabs(speed - _finalmovespeed) < std::numeric_limits<float>::denorm_min()) return;
    _finalmovespeed = speed;
    SendValueChangeToLua(ePlayerValuetType::SetSpeed);
}

float ClientCharacter::GetFinalMoveSpeed() {
    UNIT_PATCH_INVOKE(float, GetFinalMoveSpeed);
    return _finalmovespeed;
}
