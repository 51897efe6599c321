#include "units/CSkillPreFireCtrl.h"

#include <cmath>

#include "core/DataConfigManager.h"
#include "core/TimeManager.h"
#include "effects/CEffectManager.h"
#include "lua/LuaObject.h"
#include "units/ClientCharacter.h"
#include "units/PlayerStatusMgr.h"
#include "units/SkillSerializer.h"

namespace {
constexpr uint32_t kDefaultPreFireTimes = 2000;  // ms an ordinary wind-up counts as attacking
constexpr float kShakeTimeMargin = 200;          // ms added to a common attack's shake time
}  // namespace

CSkillPreFireCtrl::CSkillPreFireCtrl(ClientCharacter* unit) : m_pPlayer(unit) {}

void CSkillPreFireCtrl::BeginPreFire(ClientCharacter* unit, uint32_t uSkillID, uint32_t uSkillLevel,
                                     uint32_t uiPreFireTime) {
    PATCH_SLOT(kBeginPreFire, unit, uSkillID, uSkillLevel, uiPreFireTime);
    auto* data = Saroq::DataConfigManager::Instance();
    const SkillBaseData* base =
        uSkillID != 0 ? data->GetConfigJsonData_dicSkillBaseData(static_cast<int>(uSkillID)) : nullptr;
    const SkillLevelData* level = data->GetConfigJsonData_dicSkill_SkillLevelData(
        static_cast<int>(uSkillID), static_cast<int>(uSkillLevel));
    if (base == nullptr || level == nullptr) return;
    m_pPlayer = unit;
    m_uSkillID = uSkillID;
    m_uSkillLevel = uSkillLevel;
    m_uPreFireStartTime = GetGameFrameTime();
    m_uPreFireTime = uiPreFireTime;
    m_iPreFireEffectID = 0;
    m_strActionName = SkillSerializer::Instance()->GetSkillAction(level->strSkillAct);
    m_bWaitForPlay = true;
    m_bEffectPlayed = false;
    m_bHit = false;
    m_bBreak = false;
    uPreFireTimes = kDefaultPreFireTimes;
    bCommonAttack = base->nCommonAttack > 0;
    fSnakeTime = level->nSkillShakeTime + kShakeTimeMargin;
    setIsAttacking(true);
}

void CSkillPreFireCtrl::SetTargetID(uint32_t id) {
    PATCH_SLOT(kSetTargetID, id);
    m_uTargetID = id;
}

uint32_t CSkillPreFireCtrl::GetTargetID() {
    PATCH_SLOT_R(uint32_t, kGetTargetID);
    return m_uTargetID;
}

void CSkillPreFireCtrl::CheckPreFireTimeout() {
    PATCH_SLOT(kCheckPreFireTimeout);
    // The end is taken modulo 2^32, like the clock it is compared with.
    const uint32_t end = m_uPreFireStartTime + uPreFireTimes;
    if (m_bIsAttacking && GetGameFrameTime() > end) setIsAttacking(false);
}

void CSkillPreFireCtrl::RecodePreFireTime() {
    PATCH_SLOT(kRecodePreFireTime);
    if (!bCommonAttack) return;
    m_uPreFireStartTime = GetGameFrameTime();
    // A shake time that is not a number or below zero gives no extra time rather than an
    // undefined conversion.
    uPreFireTimes = std::isfinite(fSnakeTime) && fSnakeTime > 0
                        ? static_cast<uint32_t>(std::fmin(fSnakeTime, 4294967295.0f))
                        : 0;
}

void CSkillPreFireCtrl::BreakPreFire(ClientCharacter* unit) {
    PATCH_SLOT(kBreakPreFire, unit);
    if (unit == nullptr) return;
    if (unit->GetStatusMgr()->HaveStatusClientEffect(PlayerStatusMgr::Status_Effect_NoRunAnimate) == 0) {
        // The unit goes back to its run action while moving and to its idle action when standing;
        // those requests come with the unit's animation requests, which this build lacks yet.
    }
    if (m_iPreFireEffectID != 0) CEffectManager::Instance()->DeleteEffect(m_iPreFireEffectID);
    m_iPreFireEffectID = 0;
    setIsAttacking(false);
    FinishPreFire();
}

void CSkillPreFireCtrl::setIsAttacking(bool attacking) {
    PATCH_SLOT(ksetIsAttacking, attacking);
    m_bIsAttacking = attacking;
}

bool CSkillPreFireCtrl::getIsAttacking() {
    PATCH_SLOT_R(bool, kgetIsAttacking);
    return m_bIsAttacking;
}

uint32_t CSkillPreFireCtrl::GetCurSkillID() {
    PATCH_SLOT_R(uint32_t, kGetCurSkillID);
    return m_uSkillID;
}

uint32_t CSkillPreFireCtrl::GetCurSkillLevel() {
    PATCH_SLOT_R(uint32_t, kGetCurSkillLevel);
    return m_uSkillLevel;
}

bool CSkillPreFireCtrl::IsInPreFire() {
    PATCH_SLOT_R(bool, kIsInPreFire);
    return m_uSkillID != 0;
}

void CSkillPreFireCtrl::SetPreFireEffectID(uint32_t id) {
    PATCH_SLOT(kSetPreFireEffectID, id);
    m_iPreFireEffectID = id;
}

uint32_t CSkillPreFireCtrl::GetPreFireEffectID() {
    PATCH_SLOT_R(uint32_t, kGetPreFireEffectID);
    return m_iPreFireEffectID;
}

uint32_t CSkillPreFireCtrl::GetGameFrameTime() {
    PATCH_SLOT_R(uint32_t, kGetGameFrameTime);
    const double t = TimeManager::Instance()->m_fAccTime;
    if (!(t > 0)) return 0;  // negative or not a number
    // Toward zero, then the low 32 bits, so a clock past 2^32 ms wraps instead of overflowing.
    return static_cast<uint32_t>(static_cast<uint64_t>(std::fmin(t, 1.8e19)));
}

void CSkillPreFireCtrl::SkillHit(ClientCharacter* unit, uint16_t uSkillID) {
    PATCH_SLOT(kSkillHit, unit, uSkillID);
    setIsAttacking(false);
}

void CSkillPreFireCtrl::FinishPreFire() {
    PATCH_SLOT(kFinishPreFire);
}

void CSkillPreFireCtrl::PreFireOnHitPoint() {
    PATCH_SLOT(kPreFireOnHitPoint);
}

void CSkillPreFireCtrl::PlayTraceEffect() {
    PATCH_SLOT(kPlayTraceEffect);
}

void CSkillPreFireCtrl::ResetPreFireEffectID() {
    PATCH_SLOT(kResetPreFireEffectID);
}

void CSkillPreFireCtrl::ClientBreak() {
    PATCH_SLOT(kClientBreak);
}

void CSkillPreFireCtrl::Clear() {
    PATCH_SLOT(kClear);
    m_uSkillID = 0;
    m_iPreFireEffectID = 0;
    m_iTraceEffectID = 0;
    bCommonAttack = false;
    m_bWaitForPlay = false;
    m_bEffectPlayed = false;
    m_bHit = false;
    m_bBreak = false;
    m_bIsAttacking = false;
}
