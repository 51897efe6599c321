/*
 * Moves a unit on the ground through one current step and a queue of steps that wait behind it. A
 * normal step only says that the unit walks: the points themselves are in m_client, while
 * m_evaluate walks the points pushed during a transition from the server's position, and the gap
 * between the two scales the speed. ApplyMoving runs the current step each frame and takes the
 * next one when it finishes. Pushes, stops, teleports and corrections edit this same state, so
 * each has to leave step, queue and walkers in agreement. Height is set separately, by
 * UpdateHeight.
 */
#include "battle/VGameMoveCtrl.h"

#include <cmath>

#include "battle/MoveManager.h"
#include "core/TimeManager.h"
#include "core/Tool.h"
#include "lua/LuaEngineTypes.h"
#include "lua/LuaObject.h"
#include "units/ClientCharacter.h"
#include "units/PlayerStatusMgr.h"

namespace Saroq {

namespace {

// Monsters that a player controls: their applied path holds only the newest point.
constexpr uint32_t kPlayerControlledMonsterA = 25599;
constexpr uint32_t kPlayerControlledMonsterB = 25602;
// A server verify closer than this drops the current step instead of correcting.
constexpr float kVerifyMinDistance = 1.0f;
constexpr int32_t kVerifyKeepStepStatus = 16667;
// A client-pre step holds its facing this long, ms.
constexpr double kClientPreHold = 1000.0;
constexpr float kPi = 3.14159265358979f;

}  // namespace

VGameMoveCtrl::VGameMoveCtrl(ClientCharacter* player)
    : m_client(player), m_evaluate(player), m_sAssaultMgr(player), m_skipMgr(player), m_player(player) {
    // The control and its parts serve every use of the unit (core/PooledPart.h).
    for (PooledPart* part : {static_cast<PooledPart*>(this), static_cast<PooledPart*>(&m_client),
                             static_cast<PooledPart*>(&m_evaluate), static_cast<PooledPart*>(&m_sAssaultMgr),
                             static_cast<PooledPart*>(&m_skipMgr)})
        part->SetPartOwner(player);
    // Runs after the members are built and have their owner, so a constructor replacement adds to
    // this setup and does not take its place.
    if (s_patch.IsPatched(kCtor)) [[unlikely]]
        s_patch.Call(kCtor, this, player);
}

uint32_t VGameMoveCtrl::SaturatedStamp(double stamp) {
    // Written as a negation so that NaN also gives 0. Both range checks come before the cast,
    // because converting an out-of-range double to an integer is undefined. 1234.9 becomes 1234.
    if (!(stamp > 0.0)) return 0;
    if (stamp >= 4294967295.0) return 0xFFFFFFFFu;
    return static_cast<uint32_t>(stamp);
}

bool VGameMoveCtrl::ResetTimePassed() {
    // The sum wraps like the 32-bit field it is read from.
    const uint32_t limit = m_dwLastResetTime + 100u;
    // A stored 5000 passes for stamps above 5100. A stored 4294967295 wraps the limit to 99.
    return MoveGetGameFrameTime() > static_cast<double>(limit);
}

// ---- virtual operations ----

void VGameMoveCtrl::InitMoveCtrl() {
    PATCH_SLOT(kInitMoveCtrl);
    m_fMoveRest = 0;
    m_bInstantMoveUpdateCamera = false;
    m_fVerifyRestTime = 0;
    m_fRestFrame = 0;
    m_bNeedWaitRot = true;
    m_fMoveRateFactor = 1.0f;
    m_dwWaitRotEnd = 0;
    m_dwLastResetTime = 0;
    // The flag is written directly, not through SetIsAssaultMoving, so a reset records no dash end
    // time or end position.
    m_bIsAssaultMoving = false;
    m_bNeedTransition = false;
    m_sAssaultMgr.resetAssaultData(true);
    m_sAssaultMgr.ResetHeightOffset();
    m_skipMgr.Reset();
    m_lstFullMoveList.clear();
    m_listMove.clear();
    // The m_evaluate walker may keep old points here. They are not read while the transition flag
    // is off, and OnGetMoveServerSyncPos clears them when it turns the flag on.
    m_client.Clear();
    m_curStep.iType = movetype_invalid;
}

void VGameMoveCtrl::OnResetMove(ClientCharacter* unit) {
    PATCH_SLOT(kOnResetMove, unit);
    m_lstFullMoveList.clear();
    m_listMove.clear();
    m_curStep.iType = movetype_invalid;
    m_fMoveRest = 0;
    ResetTransition();
    m_bNeedWaitRot = true;
    // The step start is where the unit stands now, as the dropped path no longer says where it
    // came from.
    m_vStepStartPos = GetPlayerPos(unit);
    m_dwLastResetTime = SaturatedStamp(MoveGetGameFrameTime());
}

void VGameMoveCtrl::PushMoveTo(ClientCharacter* unit, Vector3 vPos, bool bResetTime, Vector2 vPosNow) {
    PATCH_SLOT(kPushMoveTo, unit, vPos, bResetTime, vPosNow);
    if (!unit) return;
    // A new target ends a running correction. Otherwise the correction would be walked to its end
    // before the new path began.
    ClearPlayerVerify();
    // One normal step stands for the whole path. Three pushes after a stop queue a single step
    // here, while an ordinary unit's m_client receives three points.
    const bool frontNormal = !m_listMove.empty() && m_listMove.front().iType == movetype_normal;
    const bool runningNormal = m_listMove.empty() && m_curStep.iType == movetype_normal;
    if (!frontNormal && !runningNormal) {
        // A new path after a stop or reset starts clean; a path still being walked only grows.
        if (m_listMove.empty() && m_curStep.iType != movetype_normal && bResetTime && ResetTimePassed()) {
            // When the caller asks for no reset, or too little time has passed, points still in
            // m_client stay and the new one goes behind them.
            m_client.Clear();
            m_client.InitLastMove();
        }
        m_listMove.push_back(SStep(movetype_normal, vPos, Vector2()));
        const Vector3 p = GetPlayerPos(unit);
        // Has to come before the push below, which measures the first leg from this position when
        // the walker is empty.
        m_client.SetPos(p.x, p.z);
    }
    const uint32_t profession = unit->GetProfession();
    if (profession == kPlayerControlledMonsterA || profession == kPlayerControlledMonsterB)
        m_client.PushPlayerControlMonsterStep(vPos.x, vPos.z);
    else
        m_client.PushStep(vPos.x, vPos.z);
    // During a transition the second walker gets the same point, but its position is put where the
    // server says the unit is now.
    if (m_bNeedTransition) {
        m_evaluate.SetPos(vPosNow.x, vPosNow.y);
        m_evaluate.PushStep(vPos.x, vPos.z);
    }
}

float VGameMoveCtrl::GetMoveRate(ClientCharacter* unit) {
    PATCH_SLOT_R(float, kGetMoveRate, unit);
    return unit ? unit->GetFinalMoveSpeed() : 0.0f;
}

bool VGameMoveCtrl::GetNextStep(ClientCharacter* unit) {
    PATCH_SLOT_R(bool, kGetNextStep, unit);
    if (m_listMove.empty()) {
        m_fMoveRest = 0;
        // With no step and no queue, IsMoving turns false.
        m_curStep.iType = movetype_invalid;
        return false;
    }
    m_curStep = m_listMove.front();
    m_listMove.pop_front();
    InitNewStep(unit);
    return true;
}

// Answers true and leaves the unit alone; a script replacement or an override can do more.
bool VGameMoveCtrl::ApplyVerify(ClientCharacter* unit) {
    PATCH_SLOT_R(bool, kApplyVerify, unit);
    return true;
}

// ---- per frame ----

bool VGameMoveCtrl::ApplyMoving(ClientCharacter* unit) {
    PATCH_SLOT_R(bool, kApplyMoving, unit);
    if (!unit) return false;
    if (!Player_CanApplyMoving(unit)) {
        // A held unit gives up its client-pre facing but keeps its path, so walking goes on from
        // there once the hold ends.
        ClearClientPreStep();
        if (m_curStep.iType == movetype_invalid || m_curStep.iType == movetype_normal) {
            // The stamps follow the clock while the unit is held, so that the held time is not
            // counted as time since the last move.
            m_client.InitLastMove();
            if (m_bNeedTransition) m_evaluate.InitLastMove();
        }
        return false;
    }
    // Frame time in milliseconds, read once per frame for ApplyPlayerVerify. Normal walking takes
    // its delta from GlobalUpdateManager instead.
    m_fRestFrame = GetGameFrameDeltaTime();
    for (;;) {
        bool finished;
        switch (m_curStep.iType) {
            case movetype_normal:
                finished = ApplyNormal(unit);
                break;
            case movetype_client_pre:
                finished = ApplyClientPre(unit);
                break;
            case movetype_playerverify:
                finished = ApplyPlayerVerify(unit);
                break;
            default:  // none, and kinds only script replacements make
                finished = true;
                break;
        }
        // An unfinished step ends the frame's work. A finished one hands over to the next queued
        // step within the same frame.
        if (!finished) return true;
        // Each pass takes one step off the queue, so the loop ends with the queue.
        if (!GetNextStep(unit)) break;
    }
    // The path has ended, so a player's next walk may again have to turn first; see CheckWaitRot.
    m_bNeedWaitRot = unit->IsPlayer();
    return false;
}

void VGameMoveCtrl::UpdateHeight(ClientCharacter* unit) {
    PATCH_SLOT(kUpdateHeight, unit);
    if (!unit) return;
    // Called before the sum below reads the dash offset, so a change it makes counts in this
    // frame. The three heights add up: 0.5 from a dash and 2 from a leap give 2.5.
    m_sAssaultMgr.updateHeight(unit);
    SetPlayerPosZ(unit,
                  m_sAssaultMgr.m_fHeightOffset + unit->GetDeadZOffset() + m_skipMgr.getCurJumpHeight());
}

bool VGameMoveCtrl::IsMoving() {
    PATCH_SLOT_R(bool, kIsMoving);
    // A step that is queued but not yet started counts as moving too.
    return m_curStep.iType != movetype_invalid || !m_listMove.empty();
}

bool VGameMoveCtrl::IsAssaultMoving() {
    PATCH_SLOT_R(bool, kIsAssaultMoving);
    return m_bIsAssaultMoving;
}

AssaultMgr* VGameMoveCtrl::GetAssaultMgr() {
    PATCH_SLOT_R(AssaultMgr*, kGetAssaultMgr);
    return &m_sAssaultMgr;
}

SkipMgr* VGameMoveCtrl::GetSkipMgr() {
    PATCH_SLOT_R(SkipMgr*, kGetSkipMgr);
    return &m_skipMgr;
}

void VGameMoveCtrl::SetIsAssaultMoving(bool b) {
    PATCH_SLOT(kSetIsAssaultMoving, b);
    // Setting the same state again must not overwrite the recorded start or end time.
    if (m_bIsAssaultMoving == b) return;
    const int64_t t = TimeManager::Instance()->GetServerTimeMillis();
    if (b) {
        assaultStartTime = t;
        assaultEndPos = Vector3();
    } else {
        assaultEndTime = t;
        const Vector3 p = GetPlayerPos(m_player);
        // Stored as a ground point, with world z in the y field; VerifyAssaultPos compares it that
        // way.
        assaultEndPos = Vector3(p.x, p.z, 0);
    }
    m_bIsAssaultMoving = b;
}

// ---- path input ----

void VGameMoveCtrl::OnGetMoveServerSyncPos(ClientCharacter* unit, float x, float y) {
    PATCH_SLOT(kOnGetMoveServerSyncPos, unit, x, y);
    if (!unit) return;
    const Vector3 p = GetPlayerPos(unit);
    // Beyond the limit, 4 units by default, the unit is teleported rather than caught up through
    // its speed.
    if (Vector2::distance(Vector2(p.x, p.z), Vector2(x, y)) > fForceInstantDis)
        OnInstantMove(unit, Vector3(x, 0, y), true);
    // Has to follow the teleport, because OnInstantMove switches the transition off through
    // ResetTransition.
    m_bNeedTransition = true;
    m_evaluate.Clear();
    m_evaluate.SetPos(x, y);
    m_evaluate.InitLastMove();
}

void VGameMoveCtrl::ChangeMoveTar(ClientCharacter* unit, Vector3 vPos, bool bResetTime) {
    PATCH_SLOT(kChangeMoveTar, unit, vPos, bResetTime);
    if (!unit) return;
    // With no step, queue or points left, PushMoveTo below has to start a new path from the unit's
    // position. The old points go whatever bResetTime says.
    m_curStep.iType = movetype_invalid;
    m_lstFullMoveList.clear();
    m_listMove.clear();
    m_client.Clear();
    m_vStepStartPos = GetPlayerPos(unit);
    PushMoveTo(unit, vPos, bResetTime, Vector2());
}

Vector3 VGameMoveCtrl::StopMove(ClientCharacter* unit) {
    PATCH_SLOT_R(Vector3, kStopMove, unit);
    m_lstFullMoveList.clear();
    m_listMove.clear();
    m_client.Clear();
    m_client.UpdateLastMoveTime();
    switch (m_curStep.iType) {
        case movetype_normal:
            m_curStep.iType = movetype_invalid;
            m_fMoveRest = 0;
            break;
        case movetype_verify:
            m_curStep.iType = movetype_invalid;
            // A step of this kind answers its target, not the place the unit has reached so far.
            return m_curStep.vTar;
        default:  // a correction or a client-pre step runs on
            break;
    }
    return GetPlayerPos(unit);
}

bool VGameMoveCtrl::StopMoveBySafeRule() {
    PATCH_SLOT_R(bool, kStopMoveBySafeRule);
    m_lstFullMoveList.clear();
    m_listMove.clear();
    m_client.Clear();
    m_client.UpdateLastMoveTime();
    // Unlike StopMove, this ends the current step whatever its kind, a server correction included.
    m_curStep.iType = movetype_invalid;
    return true;
}

void VGameMoveCtrl::OnInstantMove(ClientCharacter* unit, Vector3 vPos, bool bUpdateCamera) {
    PATCH_SLOT(kOnInstantMove, unit, vPos, bUpdateCamera);
    if (!unit) return;
    m_curStep.iType = movetype_invalid;
    m_lstFullMoveList.clear();
    m_listMove.clear();
    m_client.Clear();
    // The server walker describes the path before the jump, so its offset must not scale the speed
    // afterwards.
    ResetTransition();
    // Kept in a field because ApplyInstantMove, called next, reads it there.
    m_bInstantMoveUpdateCamera = bUpdateCamera;
    ApplyInstantMove(unit, vPos);
}

void VGameMoveCtrl::PushPlayerVerify(ClientCharacter* unit, Vector3 vPos, float xDir, float yDir,
                                     bool bChange) {
    PATCH_SLOT(kPushPlayerVerify, unit, vPos, xDir, yDir, bChange);
    if (!unit) return;
    // The path goes before the distance is tested, so even a correction too small to apply stops
    // the walk.
    m_listMove.clear();
    m_client.Clear();
    ResetTransition();
    m_bNeedWaitRot = true;
    m_dwLastResetTime = SaturatedStamp(MoveGetGameFrameTime());
    const Vector3 pos = GetPlayerPos(unit);
    if (Vector3::distance(pos, vPos) < kVerifyMinDistance) {
        // The main role keeps its step under this status.
        if (!(unit->IsRole() && unit->GetStatusMgr()->HasStatus(kVerifyKeepStepStatus)))
            m_curStep.iType = movetype_invalid;
        return;
    }
    // The correction becomes the current step directly, without passing through the queue, and the
    // next ApplyMoving works on it.
    m_curStep.iType = movetype_playerverify;
    m_curStep.vTar = vPos;
    m_playerVerify.xDir = xDir;
    m_playerVerify.yDir = yDir;
    m_vStepStartPos = pos;
    // A direction of (0, 0) means that none was given, and the unit keeps its facing.
    if (xDir != 0.0f || yDir != 0.0f) unit->SetDir(xDir, yDir, false, false);
}

void VGameMoveCtrl::OnPreSearchPath(ClientCharacter* unit) {
    PATCH_SLOT(kOnPreSearchPath, unit);
    // Jumps to the end of the correction, so that a search made after this starts from the
    // corrected place. The step stays set, and ApplyPlayerVerify ends it when it finds no distance
    // left.
    if (unit && m_curStep.iType == movetype_playerverify) SetPlayerPosXY(unit, m_curStep.vTar);
}

void VGameMoveCtrl::OnSkillPrefireDir(float xDir, float yDir) {
    PATCH_SLOT(kOnSkillPrefireDir, xDir, yDir);
    // ApplyPlayerVerify sets the facing again each frame, so a skill's direction has to be stored
    // here or the correction would turn the unit back.
    if (m_curStep.iType != movetype_playerverify) return;
    m_playerVerify.xDir = xDir;
    m_playerVerify.yDir = yDir;
}

void VGameMoveCtrl::ClearPlayerVerify() {
    PATCH_SLOT(kClearPlayerVerify);
    if (m_curStep.iType == movetype_playerverify) m_curStep.iType = movetype_invalid;
}

bool VGameMoveCtrl::IsInPlayerVerify() {
    PATCH_SLOT_R(bool, kIsInPlayerVerify);
    return m_curStep.iType == movetype_playerverify;
}

void VGameMoveCtrl::ClearClientPreStep() {
    PATCH_SLOT(kClearClientPreStep);
    // Only client-pre steps at the head of the queue are dropped; one that waits behind another
    // kind stays.
    if (m_curStep.iType == movetype_client_pre) m_curStep.iType = movetype_invalid;
    while (!m_listMove.empty() && m_listMove.front().iType == movetype_client_pre) m_listMove.pop_front();
}

// ---- dash and leap pass-through ----

void VGameMoveCtrl::VerifyAssaultPos(ClientCharacter* unit, float x, float y, float z, bool server_end) {
    PATCH_SLOT(kVerifyAssaultPos, unit, x, y, z, server_end);
    if (!unit) return;
    // Just after a dash, positions are ignored unless server_end is set. With an end at 10000, a
    // call at 10600 is dropped and one at 11000 goes on.
    if (!server_end && TimeManager::Instance()->GetServerTimeMillis() - assaultEndTime < 1000) return;
    // Differences under 0.05 units are left alone, which avoids a visible twitch. The height y
    // takes no part in the test.
    if (Vector2::distance(Vector2(x, z), Vector2(assaultEndPos.x, assaultEndPos.y)) < 0.05f) return;
    unit->SetPosition(x, z, false);
}

bool VGameMoveCtrl::JumpTo(Vector3 from, Vector3 to, float fConsumeTime, float fHeight, float fSpeed) {
    PATCH_SLOT_R(bool, kJumpTo, from, to, fConsumeTime, fHeight, fSpeed);
    return m_skipMgr.AddSkipNode(from, to, fConsumeTime, fHeight, fSpeed);
}

bool VGameMoveCtrl::HoverTo(Vector3 from, Vector3 to, float time, uint32_t type, float scale) {
    PATCH_SLOT_R(bool, kHoverTo, from, to, time, type, scale);
    return m_skipMgr.AddHoverNode(from, to, time, type, scale);
}

void VGameMoveCtrl::ImmediateFinishSkip() {
    PATCH_SLOT(kImmediateFinishSkip);
    m_skipMgr.ImmediateFinish();
}

// ---- queries and small operations ----

double VGameMoveCtrl::MoveGetGameFrameTime() {
    PATCH_SLOT_R(double, kMoveGetGameFrameTime);
    return m_player ? m_player->GetNowUpdateFrameTime() : 0.0;
}

double VGameMoveCtrl::GetGameFrameDeltaTime() {
    PATCH_SLOT_R(double, kGetGameFrameDeltaTime);
    return TimeManager::Instance()->m_fDeltaTime;
}

Vector3 VGameMoveCtrl::GetPlayerPos(ClientCharacter* unit) {
    PATCH_SLOT_R(Vector3, kGetPlayerPos, unit);
    // A null unit answers a default position, so callers that need a real one check the unit
    // first.
    return unit ? unit->GetPosition() : Vector3();
}

void VGameMoveCtrl::SetPlayerPosXY(ClientCharacter* unit, Vector3 vPos) {
    PATCH_SLOT(kSetPlayerPosXY, unit, vPos);
    // XY in the name means the ground plane: x and z are used and vPos.y is ignored, as the height
    // belongs to SetPlayerPosZ.
    if (unit) unit->SetPosition(vPos.x, vPos.z, false);
}

void VGameMoveCtrl::SetPlayerPosZ(ClientCharacter* unit, float posZ) {
    PATCH_SLOT(kSetPlayerPosZ, unit, posZ);
    // The height is set every frame; an unchanged one is not written, so the unit's root object
    // is moved only in frames where its position really changed.
    if (unit && unit->GetPosition().y != posZ) unit->SetPosition(posZ);
}

bool VGameMoveCtrl::Player_CanApplyMoving(ClientCharacter* unit) {
    PATCH_SLOT_R(bool, kPlayer_CanApplyMoving, unit);
    return unit && !unit->IsDead() && !unit->GetStatusMgr()->HaveSpecialEffect(uint32_t{eStatus_Fixed});
}

void VGameMoveCtrl::CaluMoveDir(ClientCharacter* unit, Vector3 vDir) {
    PATCH_SLOT(kCaluMoveDir, unit, vDir);
    if (!unit) return;
    const Vector3 d = vDir.normalized();
    // A purely vertical direction keeps the facing, and the main role is not turned from here.
    if ((d.x != 0.0f || d.z != 0.0f) && !unit->IsRole()) unit->SetDir(d.x, d.z, true, false);
}

void VGameMoveCtrl::ResetTransition() {
    PATCH_SLOT(kResetTransition);
    // The rate factor is left as it is, so the next transition goes on from its last value.
    m_bNeedTransition = false;
    m_evaluate.Clear();
}

void VGameMoveCtrl::InitNewStep(ClientCharacter* unit) {
    PATCH_SLOT(kInitNewStep, unit);
    // ApplyClientPre measures its facing from this point.
    m_vStepStartPos = GetPlayerPos(unit);
}

bool VGameMoveCtrl::ApplyNormal(ClientCharacter* unit) {
    PATCH_SLOT_R(bool, kApplyNormal, unit);
    const Vector3 pos = GetPlayerPos(unit);
    const float speed = GetMoveRate(unit);
    float effective = speed;
    // The offset compares both walkers as the last frame left them, since m_client is moved to the
    // unit's position only further down. Speed 5 with a factor of 1.2 walks at 6.
    if (m_bNeedTransition) effective = speed * UpdateRateFactor(GetEvaluateOffset(unit), speed);

    m_totalMoveApplied += (MoveGetGameFrameTime() - m_client.GetLastMoveTime()) * 0.001;
    m_nTotalApplied += 1;

    // Always from where the unit actually is, whatever else moved it since the last frame.
    m_client.SetPos(pos.x, pos.z);
    bool reachNode = false;
    double moved = 0, past = 0;
    const Vector2 p = m_client.ApplyMove(effective, reachNode, moved, past);
    // Asked after ApplyMove, which may just have taken the last point.
    const bool reached = m_client.IsReached();
    if (m_bNeedTransition) {
        bool evalReach = false;
        double evalMoved = 0, evalPast = 0;
        // The server walker goes at the plain speed. If it were scaled as well, it could not serve
        // as the measure for the unit's lag. Its out values are not needed.
        m_evaluate.ApplyMove(speed, evalReach, evalMoved, evalPast);
    }

    const Vector3 next(p.x, 0, p.y);
    const bool finished = reached || (effective == 0.0f && next == pos);
    if (finished && unit->IsMonster()) {
        unit->setOverTime(true);
        unit->setRunOverTime(Tool::m_startTimeMills);
    }
    SetPlayerPosXY(unit, next);

    // Uses the position read before the move. The height part shrinks x and z alike, so their
    // ratio, and with it the facing, is unchanged. A step of (3, 4) at height 0 gives (0.6, 0.8).
    const Vector3 d = Vector3(p.x - pos.x, -pos.y, p.y - pos.z).normalized();
    // The main role keeps the facing the player gives it while the client steering has the move,
    // unless its facing is set to follow its moves.
    const bool facesPath =
        !unit->IsRole() || !unit->GetMoveMgr()->IsResponseMove() || unit->GetIsMoveDirControlModelDir();
    if ((d.x != 0.0f || d.z != 0.0f) && facesPath) unit->SetDir(d.x, d.z, false, false);
    if (finished) {
        m_curStep.iType = movetype_invalid;
        return true;
    }
    return false;
}

bool VGameMoveCtrl::ApplyPlayerVerify(ClientCharacter* unit) {
    PATCH_SLOT_R(bool, kApplyPlayerVerify, unit);
    const Vector3 pos = GetPlayerPos(unit);
    const float rate = GetMoveRate(unit);
    const Vector3 tar = m_curStep.vTar;
    const Vector3 delta(tar.x - pos.x, 0, tar.z - pos.z);
    const float m = delta.magnitude();
    // Already there. The step is not cleared here because ApplyMoving then calls GetNextStep,
    // which replaces or invalidates it.
    if (m < 0.001f) {
        SetPlayerPosXY(unit, tar);
        return true;
    }
    // Corrections run on the real frame time, not the scaled update delta.
    const float step = static_cast<float>(m_fRestFrame * rate / 1000.0);
    bool finished = false;
    // At 20 ms and speed 5 the step is 0.1 units. With 0.08 left the unit lands exactly on the
    // target; with 0.4 left it covers a quarter of the way.
    if (m <= step) {
        SetPlayerPosXY(unit, tar);
        m_curStep.iType = movetype_invalid;
        finished = true;
    } else {
        SetPlayerPosXY(unit, pos + delta * (step / m));
    }
    // Set again each frame, so the facing sent with the correction wins over turns made elsewhere
    // in the meantime.
    if (m_playerVerify.xDir != 0.0f || m_playerVerify.yDir != 0.0f)
        unit->SetDir(m_playerVerify.xDir, m_playerVerify.yDir, false, false);
    return finished;
}

bool VGameMoveCtrl::ApplyClientPre(ClientCharacter* unit) {
    PATCH_SLOT_R(bool, kApplyClientPre, unit);
    const Vector3 pos = GetPlayerPos(unit);
    const Vector3 tar = m_curStep.vTar;
    // This step turns the unit but does not move it. The facing runs from the step's start to its
    // target, and is left alone when the unit already stands on the target.
    if (tar.x != pos.x || tar.z != pos.z) CaluMoveDir(unit, tar - m_vStepStartPos);
    // The hold counts from the push, not from the moment the step becomes current. Pushed at 5000,
    // it ends at the first frame stamped 6000 or later.
    if (MoveGetGameFrameTime() >= m_fClientPreBegin + kClientPreHold) {
        m_curStep.iType = movetype_invalid;
        return true;
    }
    return false;
}

bool VGameMoveCtrl::ApplyInstantMove(ClientCharacter* unit, Vector3 vPos) {
    PATCH_SLOT_R(bool, kApplyInstantMove, unit, vPos);
    if (!unit) return false;
    // The direction has to be taken before the position is written; afterwards the difference
    // would be zero.
    CaluMoveDir(unit, vPos - GetPlayerPos(unit));
    SetPlayerPosXY(unit, vPos);
    m_curStep.iType = movetype_invalid;
    if (m_bInstantMoveUpdateCamera && unit->IsRole()) g_bUpdateCamera = true;
    unit->InstantMove();
    return true;
}

float VGameMoveCtrl::GetEvaluateOffset(ClientCharacter* unit) {
    PATCH_SLOT_R(float, kGetEvaluateOffset, unit);
    // With no point left to walk there is nothing to catch up on.
    if (m_client.GetSize() == 0) return 0.0f;
    const Vector2 t = m_evaluate.GetCurTar();
    // Positive when the unit has farther to go than the server walker. With the target at (10, 0),
    // the unit at (4, 0) and the server at (7, 0), the result is 6 - 3 = 3, so the unit speeds up.
    return Vector2::distance(t, m_client.GetPos()) - Vector2::distance(t, m_evaluate.GetPos());
}

float VGameMoveCtrl::UpdateRateFactor(float fOffset, float speed) {
    PATCH_SLOT_R(float, kUpdateRateFactor, fOffset, speed);
    // The factor moves by 0.1 per call, so the speed changes gradually: from 1.0 it takes about 30
    // frames of lag to reach 4.0. Being ahead slows the unit to 0.9 at the least, and an offset
    // within 0.1 puts it back to 1.0 at once. The speed argument matters only to a replacement.
    if (fOffset >= 0.1f) {
        m_fMoveRateFactor += 0.1f;
        if (m_fMoveRateFactor > 4.0f) m_fMoveRateFactor = 4.0f;
    } else if (fOffset <= -0.1f) {
        m_fMoveRateFactor -= 0.1f;
        if (m_fMoveRateFactor < 0.9f) m_fMoveRateFactor = 0.9f;
    } else {
        m_fMoveRateFactor = 1.0f;
    }
    return m_fMoveRateFactor;
}

// ---- kept for script replacements ----

void VGameMoveCtrl::UpdateLastMoveTime() {
    PATCH_SLOT(kUpdateLastMoveTime);
    m_client.UpdateLastMoveTime();
    if (m_bNeedTransition) m_evaluate.UpdateLastMoveTime();
}

void VGameMoveCtrl::UpdateClientStartPos(float x, float y) {
    PATCH_SLOT(kUpdateClientStartPos, x, y);
    ClearPlayerVerify();
    // Only the unit's own walker is moved. The server walker keeps its position and gets a new
    // stamp at most.
    m_client.SetPos(x, y);
    m_client.UpdateLastMoveTime();
    if (m_bNeedTransition) m_evaluate.UpdateLastMoveTime();
}

void VGameMoveCtrl::PushClientPre(Vector3 vPos) {
    PATCH_SLOT(kPushClientPre, vPos);
    m_listMove.push_back(SStep(movetype_client_pre, vPos, Vector2()));
    // All client-pre steps share this one stamp, so a later push also prolongs the hold of an
    // earlier step.
    m_fClientPreBegin = MoveGetGameFrameTime();
}

bool VGameMoveCtrl::CheckWaitRot(ClientCharacter* unit) {
    PATCH_SLOT_R(bool, kCheckWaitRot, unit);
    // Runs once for each time the flag is armed, and not while an earlier wait is still set.
    if (!unit || !m_bNeedWaitRot || m_dwWaitRotEnd != 0) return false;
    m_bNeedWaitRot = false;
    const Vector2 tar = m_client.GetCurTar();
    const Vector3 pos = GetPlayerPos(unit);
    float a = std::atan2(tar.y - pos.z, tar.x - pos.x);
    // Brings the angle from atan2 into the range from 0 to two pi, so -pi/2 becomes 3pi/2.
    if (a < 0) a += 2.0f * kPi;
    m_fMoveDir = a;
    float d = std::fabs(a - unit->GetDirection());
    // Takes the shorter way round: angles of 6.0 and 0.2 differ by 5.8, which becomes about 0.48.
    if (d > kPi) d = 2.0f * kPi - d;
    if (d < 0.7853982f) return false;
    // Turns below pi/4 need no wait, and larger ones wait just for the part above it. A quarter
    // turn at the default rotate speed gives about 15.6 ms.
    m_dwWaitRotEnd = MoveGetGameFrameTime() + (d - 0.7853982f) * 1000.0f / g_fPlayerRotateSpeed;
    return true;
}

bool VGameMoveCtrl::UpdateWaitRot(ClientCharacter* unit) {
    PATCH_SLOT_R(bool, kUpdateWaitRot, unit);
    if (MoveGetGameFrameTime() < m_dwWaitRotEnd) return true;
    // Zero marks that no wait is set, which CheckWaitRot requires before it can start another.
    m_dwWaitRotEnd = 0;
    return false;
}

float VGameMoveCtrl::GetMoveDir() {
    PATCH_SLOT_R(float, kGetMoveDir);
    // The angle that CheckWaitRot last computed, not the unit's present facing.
    return m_fMoveDir;
}

float VGameMoveCtrl::GetTransitionFactor() {
    PATCH_SLOT_R(float, kGetTransitionFactor);
    return 0.0f;
}

}  // namespace Saroq
