/*
 * Turns a skill's dash data into a timed plan and moves the host unit along it frame by frame. The
 * destination, speed, height and acceleration setters mark the plan dirty; the next updateAssault
 * calls _updateDatas, which fixes start, direction, length, duration and take-off speed, and walks
 * from there. updateHeight separately turns the take-off speed into m_fHeightOffset, which
 * updateAssault writes as the unit's y. Server reports adjust the pace through UpdateRateFactor,
 * and an end report may snap the position. finishAssault and cut both reset the data, so speed and
 * height must be set again for the next dash.
 */
#include "battle/AssaultMgr.h"

#include <cmath>

#include "battle/GameSceneManager.h"
#include "battle/MoveManager.h"
#include "battle/VGamePlayerMoveCtrl.h"
#include "core/CSharpCallLuaUtil.h"
#include "core/DataConfigManager.h"
#include "core/GlobalUpdateManager.h"
#include "core/TimeManager.h"
#include "lua/LuaEngineTypes.h"
#include "lua/LuaObject.h"
#include "units/CSkillPreFireCtrl.h"
#include "units/ClientCharacter.h"
#include "units/PlayerStatusMgr.h"

namespace Saroq {

namespace {

// Ceiling for m_fHeightOffset: an arc planned higher, say to 10, is held at 8 until its speed
// turns negative.
constexpr float kMaxHeightOffset = 8.0f;

// Both callers test the result for null and then leave their values as they were.
const SkillLevelData* FindSkillLevel(uint32_t skillID, uint32_t skillLevel) {
    return DataConfigManager::Instance()->GetConfigJsonData_dicSkill_SkillLevelData(
        static_cast<int>(skillID), static_cast<int>(skillLevel));
}

// Whether the game clock has moved since the unit's last movement update: the dash and the height
// offset stand still while the clock is paused.
bool ClockMoved(ClientCharacter* unit) {
    // The clock counts milliseconds: a step of 16 becomes 0.016 s, and only an exact zero counts
    // as standing still.
    const double since = TimeManager::Instance()->m_fAccTime - unit->GetLastUpdateTime();
    return static_cast<float>(since * 0.001) != 0.0f;
}

}  // namespace

AssaultMgr::AssaultMgr(ClientCharacter* player) : m_pHostFighter(player) {
    // A scripted constructor runs in addition to the reset below, not in place of it.
    if (s_patch.IsPatched(kCtor)) [[unlikely]]
        s_patch.Call(kCtor, this, player);
    resetAssaultData(true);
}

void AssaultMgr::setSkillLevelInfo(uint32_t skillID, uint32_t skillLevel) {
    PATCH_SLOT(ksetSkillLevelInfo, skillID, skillLevel);
    const SkillLevelData* rec = FindSkillLevel(skillID, skillLevel);
    if (!rec) return;
    m_uSkillLevel = static_cast<uint16_t>(rec->nLevel);
    m_uSkillID = static_cast<uint16_t>(rec->nSkillID);
    setAssaultSpeed(static_cast<float>(rec->nAssaultSpeed));
    if (rec->nJumpAccer != 0) {
        // A table value of 158 gives a gravity of -15.8; _updateDatas needs the negative sign to
        // time an arc.
        m_fGravity = -static_cast<float>(rec->nJumpAccer) / 10.0f;
        setAssaultAccer(static_cast<float>(rec->nJumpAccer));
    } else {
        // Gravity keeps the last value set (from construction or an earlier skill).
        setAssaultAccer(0);
    }
}

// A call in mid-dash makes the next updateAssault plan afresh from where the unit then stands.
void AssaultMgr::setAssaultDest(Vector3 dest) {
    PATCH_SLOT(ksetAssaultDest, dest);
    m_v3Dest = dest;
    m_bDirty = true;
}

void AssaultMgr::setAssaultHeight(float h) {
    PATCH_SLOT(ksetAssaultHeight, h);
    m_fHeight = h;
    m_bDirty = true;
}

void AssaultMgr::setAssaultSpeed(float s) {
    PATCH_SLOT(ksetAssaultSpeed, s);
    m_fSpeed = s;
    m_bDirty = true;
}

void AssaultMgr::setAssaultAccer(float a) {
    PATCH_SLOT(ksetAssaultAccer, a);
    m_fAccer = a;
    m_bDirty = true;
}

// Does not mark the plan dirty, so the share counts only at the next rebuild; a reset sets it back
// to 0.
void AssaultMgr::setStartPercent(float p) {
    PATCH_SLOT(ksetStartPercent, p);
    m_fStartPercent = p;
}

void AssaultMgr::setThroughMask(bool b) {
    PATCH_SLOT(ksetThroughMask, b);
    m_bThroughMask = b;
}

bool AssaultMgr::getThroughMask() {
    PATCH_SLOT_R(bool, kgetThroughMask);
    return m_bThroughMask;
}

void AssaultMgr::setHitMaskKeepStatus(bool b) {
    PATCH_SLOT(ksetHitMaskKeepStatus, b);
    m_bHitMaskKeepStatus = b;
}

bool AssaultMgr::getHitMaskKeepStatus() {
    PATCH_SLOT_R(bool, kgetHitMaskKeepStatus);
    return m_bHitMaskKeepStatus;
}

// Extra seconds a role stays in the dash after its planned time. Resets leave this value alone, so
// it carries over to later dashes.
void AssaultMgr::SetAssaultDelayTime(float t) {
    PATCH_SLOT(kSetAssaultDelayTime, t);
    delayFinishTime = t;
}

bool AssaultMgr::isDirectMove() {
    PATCH_SLOT_R(bool, kisDirectMove);
    return m_fSpeed == 0.0f && m_fHeight == 0.0f;
}

// Rebuilds the plan from the unit's present position. It writes m_fSpeed directly, because
// setAssaultSpeed would raise m_bDirty again and restart the dash on every update.
void AssaultMgr::_updateDatas() {
    PATCH_SLOT(k_updateDatas);
    m_bDirty = false;
    m_fTimePassed = 0;
    const Vector3 pos = m_pHostFighter ? m_pHostFighter->GetPosition() : Vector3();
    m_v3Src = pos;
    m_v3CurPos = pos;
    Vector2 v(m_v3Dest.x - pos.x, m_v3Dest.z - pos.z);
    // A start share of 1 would stretch the dash without end: such a share leaves the length as is.
    if (m_fStartPercent != 0.0f && m_fStartPercent != 1.0f) v = v / (1.0f - m_fStartPercent);
    // With 6 units left and a start share of 0.25, the full length becomes 6 / 0.75 = 8.
    m_fDist = v.magnitude();
    // Within 0.5 the direction is zero: the unit stands still until its time is up and
    // finishAssault places it.
    m_v2Dir = m_fDist > 0.5f ? v.normalized() : Vector2();
    // The configured range replaces the length only; the direction found above stays.
    if (!m_bThroughMask && m_bHitMaskKeepStatus) {
        if (const SkillLevelData* rec = FindSkillLevel(m_uSkillID, m_uSkillLevel)) m_fDist = rec->fRange;
    }
    if (isDirectMove()) {
        m_fAssaultTime = 0;
        return;
    }
    m_fAssaultTime = m_fSpeed != 0.0f ? m_fDist / m_fSpeed : 0.0f;
    if (m_fHeight != 0.0f) {
        // Solves height = gravity * t * t / 2 for the fall from the peak. Height 2 with gravity
        // -15.8 gives 0.253, so about 0.503 s each way, 1.006 s in all, and a take-off speed of
        // about 7.95.
        const float rise = m_fHeight * -2.0f / m_fGravity;
        // Without a downward gravity there is no arc to time: the dash stays flat in time.
        if (rise > 0.0f) {
            const float th = std::sqrt(rise);
            m_fAssaultTime = 2.0f * th;
            m_fJumpSpeed = -(th * m_fGravity);
            if (m_fStartPercent != 0.0f) m_fTimePassed = 2.0f * th * m_fStartPercent;
            // The arc dictates the duration, so the ground speed is derived from it and replaces
            // the skill's own: a length of 8 over 1.006 s gives about 7.95.
            m_fSpeed = 2.0f * th > 0.000001f ? m_fDist / (2.0f * th) : 0.0f;
        }
    }
}

// Without a host the dash counts as finished; while the clock stands still it neither moves nor
// finishes.
bool AssaultMgr::updateAssault() {
    PATCH_SLOT_R(bool, kupdateAssault);
    ClientCharacter* unit = m_pHostFighter;
    if (!unit) return true;
    const float dt = GlobalUpdateManager::Instance()->deltatime;
    if (!ClockMoved(unit)) return false;

    bool walk = true;
    if (isDirectMove()) {
        // With a planned time of 0 and the default delay of 0.06, a role has 0.1 - 0.06 = 0.04
        // left over, so the jump finishes in this same frame.
        m_fTimePassed = 0.1f;
        m_fAssaultTime = 0;
        walk = false;
    } else if (m_bDirty) {
        // walk stays true, so the unit takes its first step in the frame that builds the plan.
        _updateDatas();
    } else if (m_fAssaultTime == 0.0f || m_fTimePassed >= m_fAssaultTime) {
        // The planned time is used up or zero: only the clock runs on, so that a role's delay can
        // expire.
        m_fTimePassed += dt;
        walk = false;
    }

    if (walk) {
        float s = m_fSpeed;
        Vector2 serverStep;
        if (m_bNeedTransition) {
            const float f = UpdateRateFactor(GetEvaluateOffset(), s);
            // The server position is carried forward at the plain speed while the unit's step
            // takes the factor: at 1.3 the unit gains 0.3 of a step per frame.
            serverStep = m_v2Dir * dt * m_fSpeed;
            s *= f;
        }
        const Vector2 step = m_v2Dir * dt * s;
        bool allowed = m_bThroughMask || unit->IsBullet();
        if (!allowed)
            allowed =
                !GameSceneManager::Instance()->HasBlock(m_v3CurPos.x + step.x, m_v3CurPos.z + step.y, 1);
        if (allowed) {
            m_v3CurPos.x += step.x;
            m_v3CurPos.z += step.y;
            if (m_bNeedTransition) serverPos += serverStep;
        }
        // Time passes on a blocked step too, so a dash held by a wall still ends on schedule.
        m_fTimePassed += dt;
        // The way left, projected on the direction, turns negative once a step passes the
        // destination; the unit is then put back onto it.
        const float ahead = (m_v3Dest.x - m_v3CurPos.x) * m_v2Dir.x + (m_v3Dest.z - m_v3CurPos.z) * m_v2Dir.y;
        if (ahead < 0.0f) {
            m_v3CurPos = m_v3Dest;
            unit->SetAssaultDist(m_fDist);
        } else {
            unit->SetAssaultDist(unit->GetAssaultDist() + step.magnitude());
        }
    }

    const float ft = unit->IsRole() ? delayFinishTime : 0.0f;
    // A role with a planned 0.5 s and the default delay finishes at 0.56 s, other units at 0.5 s.
    if (m_fTimePassed - ft >= m_fAssaultTime) {
        finishAssault(m_v3Dest);
        return true;
    }
    unit->SetPosition(m_v3CurPos.x, m_fHeightOffset, m_v3CurPos.z);
    return false;
}

void AssaultMgr::updateHeight(ClientCharacter* unit) {
    PATCH_SLOT(kupdateHeight, unit);
    if (!unit || !ClockMoved(unit)) return;
    float v = m_fJumpSpeed;
    float h = m_fHeightOffset;
    const float dt = GlobalUpdateManager::Instance()->deltatime;
    if (v < 0.0f && unit->GetStatusMgr()->HaveSpecialEffect(uint32_t{eStatus_Floating})) {
        // A floating unit stops falling where it is; it can still rise.
        v = 0.0f;
    } else if (v != 0.0f || h != 0.0f) {
        // Speed changes first and the height uses the new speed: 3 at gravity -15.8 over 0.02 s
        // becomes 2.684, and the height grows by about 0.054.
        v = v + dt * m_fGravity;
        h = h + dt * v;
    }
    if (h < 0.0f) {
        h = 0.0f;
        // Only a downward speed ends at the ground; an upward one is kept so that a take-off is
        // not cancelled.
        if (v < 0.0f) v = 0.0f;
    } else if (h > kMaxHeightOffset) {
        h = kMaxHeightOffset;
    }
    m_fJumpSpeed = v;
    m_fHeightOffset = h;
}

void AssaultMgr::OnGetAssaultServerSyncPos(Vector2 pos, bool bEnd) {
    PATCH_SLOT(kOnGetAssaultServerSyncPos, pos, bEnd);
    m_bNeedTransition = true;
    serverPos = pos;
    if (!bEnd) return;
    m_bNeedTransition = false;
    // A small gap at the end is left as it is, so the unit does not visibly jump. The y of pos
    // holds the world z.
    if (Vector2::distance(pos, Vector2(m_v3CurPos.x, m_v3CurPos.z)) > VGameMoveCtrl::fForceInstantDis) {
        m_v3CurPos.x = pos.x;
        m_v3CurPos.z = pos.y;
        if (m_pHostFighter) m_pHostFighter->SetPosition(pos.x, m_fHeightOffset, pos.y);
    }
}

void AssaultMgr::finishAssault(Vector3 serverPos_) {
    PATCH_SLOT(kfinishAssault, serverPos_);
    m_fTimePassed = 0;
    // Only x and z come from the argument: a dash that ends in the air keeps its height.
    m_v3CurPos = Vector3(serverPos_.x, m_fHeightOffset, serverPos_.z);
    if (ClientCharacter* unit = m_pHostFighter) {
        unit->SetPosition(m_v3CurPos.x, m_v3CurPos.y, m_v3CurPos.z);
        if (VGamePlayerMoveCtrl* ctrl = unit->GetMoveCtrl()) ctrl->StopMoveBySafeRule();
        unit->SetAssaultDist(0);
        unit->StopMove();
        unit->GetMoveMgr()->SetMoveType(eMoveType_Stop);
    }
    // Passing false lets bPlanB keep m_fJumpSpeed, so updateHeight can carry the arc on to the
    // ground.
    resetAssaultData(false);
    CSharpCallLuaUtil::CallLuaFuncation(eGameLUAInteractionType::eResetJoystickPanelLastTime, 0);
    m_uSkillID = 0;
    m_uSkillLevel = 0;
}

void AssaultMgr::cut() {
    PATCH_SLOT(kcut);
    _onAssaultCut();
    if (ClientCharacter* unit = m_pHostFighter) {
        unit->GetPreFire()->setIsAttacking(false);
        unit->StopMove();
        m_v3Dest = unit->GetPosition();
    }
    // Must follow the reset in _onAssaultCut, which zeroes the speed. A speed of 0 would make
    // isDirectMove true; this tiny one with the unit's own position as destination gives a dash of
    // zero length that ends where the unit stands.
    m_fSpeed = 0.01f;
    m_v2Dir = Vector2();
}

uint16_t AssaultMgr::getSkillID() {
    PATCH_SLOT_R(uint16_t, kgetSkillID);
    return m_uSkillID;
}

void AssaultMgr::resetAssaultData(bool bReset) {
    PATCH_SLOT(kresetAssaultData, bReset);
    // The vertical speed survives only when bPlanB is true and bReset is false. Height offset,
    // gravity, destination and delay are not touched here.
    if (!(bPlanB && !bReset)) m_fJumpSpeed = 0;
    m_fAssaultTime = 0;
    m_fDist = 0;
    m_fTimePassed = 0;
    m_fSpeed = 0;
    m_fAccer = 0;
    m_fHeight = 0;
    m_fStartPercent = 0;
    m_bNeedTransition = false;
    m_bDirty = true;
    m_uSkillLevel = 0;
    m_uSkillID = 0;
    m_uJumpPRI = 0;
    m_bThroughMask = false;
    m_bHitMaskKeepStatus = false;
}

void AssaultMgr::ResetHeightOffset() {
    PATCH_SLOT(kResetHeightOffset);
    m_fHeightOffset = 0;
}

// Positive when the unit has farther to go than the server position: 5 left here and 3 left there
// gives 2.
float AssaultMgr::GetEvaluateOffset() {
    PATCH_SLOT_R(float, kGetEvaluateOffset);
    const Vector2 dest(m_v3Dest.x, m_v3Dest.z);
    return Vector2::distance(dest, Vector2(m_v3CurPos.x, m_v3CurPos.z)) - Vector2::distance(dest, serverPos);
}

float AssaultMgr::UpdateRateFactor(float fOffset, float speed) {
    PATCH_SLOT_R(float, kUpdateRateFactor, fOffset, speed);
    // A lag above 2 allows double speed, a smaller one 1.3. The factor moves by 0.05 per call, so
    // 1.28 becomes 1.33 and is cut to 1.3; when the unit is ahead it sinks to 0.7 at the lowest,
    // and within 0.1 it returns to 1 at once.
    const float cap = fOffset > 2.0f ? 2.0f : 1.3f;
    if (fOffset >= 0.1f) {
        m_fMoveRateFactor += 0.05f;
        if (m_fMoveRateFactor > cap) m_fMoveRateFactor = cap;
    } else if (fOffset <= -0.1f) {
        m_fMoveRateFactor -= 0.05f;
        if (m_fMoveRateFactor < 0.7f) m_fMoveRateFactor = 0.7f;
    } else {
        m_fMoveRateFactor = 1.0f;
    }
    return m_fMoveRateFactor;
}

void AssaultMgr::_onAssaultCut() {
    PATCH_SLOT(k_onAssaultCut);
    _clearPathFind();
    resetAssaultData(true);
    if (m_pHostFighter) {
        m_pHostFighter->GetMoveMgr()->SetMoveType(eMoveType_Stop);
        m_pHostFighter->StopMove();
    }
    m_bNeedTransition = false;
}

void AssaultMgr::_clearPathFind() {
    PATCH_SLOT(k_clearPathFind);
    ClientCharacter* unit = m_pHostFighter;
    if (unit && unit->IsPlayer() && !unit->IsMonster()) unit->StopMove();
}

void AssaultMgr::SetHolder(ClientCharacter* unit) {
    PATCH_SLOT(kSetHolder, unit);
    m_pHostFighter = unit;
}

// Reading can rebuild a dirty plan, which also restarts its elapsed time; with an arc the result
// is the derived speed.
float AssaultMgr::getAssaultSpeed() {
    PATCH_SLOT_R(float, kgetAssaultSpeed);
    if (m_bDirty) _updateDatas();
    return m_fSpeed;
}

float AssaultMgr::getAssaultDist() {
    PATCH_SLOT_R(float, kgetAssaultDist);
    if (m_bDirty) _updateDatas();
    return m_fDist;
}

// Leaves m_bDirty alone, so the next rebuild overwrites this length and the planned time does not
// follow it.
void AssaultMgr::setAssaultDist(float d) {
    PATCH_SLOT(ksetAssaultDist, d);
    m_fDist = d;
}

uint16_t AssaultMgr::getSkillLevel() {
    PATCH_SLOT_R(uint16_t, kgetSkillLevel);
    return m_uSkillLevel;
}

float AssaultMgr::GetDistance2Fighter(float fPosX, float fPosY, ClientCharacter* unit) {
    PATCH_SLOT_R(float, kGetDistance2Fighter, fPosX, fPosY, unit);
    if (!unit) return 0.0f;
    const Vector3 p = unit->GetPosition();
    return Vector2::distance(Vector2(fPosX, fPosY), Vector2(p.x, p.y));
}

}  // namespace Saroq
