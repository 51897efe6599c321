/*
 * Decides whether a unit's move order may run, works out the way, starts it locally and sends it
 * to the battle server. TryMoveTo checks the order, fills m_path with a straight line or a search
 * result and passes on to MsgPlayerMoveListReq, which gives the same points to the unit's
 * controller and to the socket. m_iMoveType is the shared state: IsCanMove both reads and changes
 * it, and the stop and reset methods set it. The methods open with a replacement slot, through
 * which a script can take over the call.
 */
#include "battle/MoveManager.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "lua/LuaObject.h"

#include "battle/AssaultMgr.h"
#include "battle/GameSceneManager.h"
#include "battle/PreMoveMgr.h"
#include "battle/VGamePlayerMoveCtrl.h"
#include "core/DataConfigManager.h"
#include "core/Logger.h"
#include "net/ByteStreamBuff.h"
#include "net/CharacterManager.h"
#include "net/GameSocketManager.h"
#include "net/MsgMoveRecords.h"
#include "net/WriteSteamBuff.h"
#include "units/CSkillPreFireCtrl.h"
#include "units/ClientCharacter.h"
#include "units/ClientCharacterManager.h"
#include "units/PlayerStatusMgr.h"

namespace Saroq {

namespace {
// The world's z becomes the y of the result, so in the ground points of this class y means depth,
// not height.
Vector2 Ground(ClientCharacter* unit) {
    const Vector3& p = unit->GetPosition();
    return Vector2(p.x, p.z);
}
// Hundredths truncated toward zero; beyond the 16-bit range they saturate instead of wrapping.
int16_t Hundredths(float v) {
    const float h = v * 100.0f;
    // NaN fails both range tests below, and converting it to an integer is undefined, so it is
    // caught first. As examples, 12.349 gives 1234, -1.239 gives -123 and 400 gives 32767.
    if (std::isnan(h)) return 0;
    if (h <= -32768.0f) return std::numeric_limits<int16_t>::min();
    if (h >= 32767.0f) return std::numeric_limits<int16_t>::max();
    return static_cast<int16_t>(h);
}
}  // namespace

MoveManager::MoveManager() : m_pSerachPath(std::make_unique<CSearchPath>()) {
    // Tested by hand and without a return, so the lines below still run after a replacement.
    if (s_patch.IsPatched(kCtor)) [[unlikely]]
        s_patch.Call(kCtor, this);
    INVALID_CHAR_ID = kNoTarget;
    Clear();
}

// Ends in the Stop state with an empty path. The target, start and rectify points, m_uAttackID and
// isNoMask are not touched here, so they carry over until something else sets them.
void MoveManager::Clear() {
    PATCH_SLOT(kClear);
    m_iMoveType = eMoveType_Stop;
    m_fMoveDir = 0;
    m_fLastMove = 0;
    m_dwPingDelay = 0;
    m_uSkillID = 0;
    m_uAttackTime = 0;
    m_uLogTime = 0;
    m_uGapTime = 0;
    m_fGapDistance = 0;
    m_uTarX = 0;
    m_uTarY = 0;
    m_bKeepMoving = false;
    if (m_sAssaultMgr != nullptr) m_sAssaultMgr->resetAssaultData(true);
    m_path.clear();
}

enumMoveStateType MoveManager::GetMoveType() {
    PATCH_SLOT_R(enumMoveStateType, kGetMoveType);
    return m_iMoveType;
}
void MoveManager::SetMoveType(enumMoveStateType state) {
    PATCH_SLOT(kSetMoveType, state);
    m_iMoveType = state;
}
bool MoveManager::IsMoving() {
    PATCH_SLOT_R(bool, kIsMoving);
    return m_iMoveType == eMoveType_Move;
}

// More than a question: a refusal can switch the state to Stop, and it empties m_path and moves
// m_vPos to the unit. A null unit is refused without changing anything.
bool MoveManager::IsCanMove(ClientCharacter* unit) {
    PATCH_SLOT_R(bool, kIsCanMove, unit);
    if (unit == nullptr) return false;
    bool allowed = true;
    if (unit->HasPlayerProperty(PROPERTY_DEAD) || unit->IsDead()) {
        m_iMoveType = eMoveType_Stop;
        allowed = false;
    }
    // Attacking interrupts just standing and walking. A rectify or an assault keeps its type, and
    // during a rectify the attack alone does not make the answer false.
    if (unit->GetPreFire()->getIsAttacking() &&
        (m_iMoveType == eMoveType_Stop || m_iMoveType == eMoveType_Move)) {
        m_iMoveType = eMoveType_Stop;
        allowed = false;
    }
    PlayerStatusMgr* status = unit->GetStatusMgr();
    // This effect stops whatever type is set, an assault included. Without it, an assault still
    // refuses the order but is not stopped by this branch.
    if (status != nullptr && status->HaveSpecialEffect(static_cast<uint32_t>(eStatus_Fixed))) {
        m_iMoveType = eMoveType_Stop;
    } else if (allowed && m_iMoveType != eMoveType_Assault) {
        return true;
    }
    m_path.clear();
    m_vPos = Ground(unit);
    return false;
}

bool MoveManager::IsResponseMove() {
    PATCH_SLOT_R(bool, kIsResponseMove);
    return PreMoveMgr::Instance()->IsMoveInClientControl();
}

bool MoveManager::CanSearchNewMove(ClientCharacter* unit) {
    PATCH_SLOT_R(bool, kCanSearchNewMove, unit);
    // A null unit or one without a controller counts as free to search, since there is no
    // verification to wait for.
    return unit == nullptr || unit->GetMoveCtrl() == nullptr || !unit->GetMoveCtrl()->IsInPlayerVerify();
}

// Returns 1 when it has gone on to the request and 0 otherwise, which covers refusals, server
// control and a target in the cell the unit already stands in. In the condition IsCanMove comes
// after the null and number tests, so a meaningless target does not change the move state.
int32_t MoveManager::TryMoveTo(ClientCharacter* unit, float xTar, float yTar) {
    PATCH_SLOT_R(int32_t, kTryMoveTo, unit, xTar, yTar);
    PreMoveMgr* pre = PreMoveMgr::Instance();
    // A target that is not a number has no cell and no direction: refused like an order that may
    // not run, so nothing meaningless is sent.
    if (unit == nullptr || !std::isfinite(xTar) || !std::isfinite(yTar) || !IsCanMove(unit) ||
        !IsResponseMove() || unit->IsControled() || !pre->PreMove_CanMove(unit) || !CanSearchNewMove(unit)) {
        SetTarZero();
        return 0;
    }
    // The unit turns before the remaining tests, so it is told to face the point even when the
    // order ends without a request.
    unit->TurnToPoint(xTar, yTar, 0, false, true);
    pre->SetMoveControlStart();
    if (pre->IsInServerMoveControl()) {
        Logger::LogEditorError("_________>>IsInServerMoveControl id:{0}", unit->ID());
        return 0;
    }
    if (VGamePlayerMoveCtrl* ctrl = unit->GetMoveCtrl()) ctrl->OnPreSearchPath(unit);
    // Set ahead of the cell test: an order inside the unit's own cell returns 0 yet leaves the
    // state at Move.
    m_iMoveType = eMoveType_Move;
    m_bKeepMoving = true;
    m_vRectifyPos = Vector2(0, 0);

    const Vector2 at = Ground(unit);
    const uint16_t cellX = GameSceneManager::CHANGEPOSTOBLOCKGRID(at.x);
    const uint16_t cellZ = GameSceneManager::CHANGEPOSTOBLOCKGRID(at.y);
    if (cellX == GameSceneManager::CHANGEPOSTOBLOCKGRID(xTar) &&
        cellZ == GameSceneManager::CHANGEPOSTOBLOCKGRID(yTar))
        return 0;

    CSearchPath& search = *m_pSerachPath;
    search.m_iAnswerLenth = 0;
    m_fMoveDistRest = 0;
    m_vTarPos = Vector2(xTar, yTar);
    m_vPos = m_vStartPos = at;
    m_path.clear();

    Vector2 dir = (m_vTarPos - at).normalized();
    const Vector2 last = unit->GetLastMove();
    // The stored direction is a fixed reference, so small turns add up instead of slipping by.
    // With last at (1, 0), an order 0.0006 off in y keeps (1, 0); a following one 0.0012 off
    // starts a new search.
    Vector2 delta = dir - last;
    if (std::fabs(delta.x) < 0.001f && std::fabs(delta.y) < 0.001f) {
        // The same direction as the last order: the search keeps following its wall.
        delta = Vector2(0, 0);
        dir = last;
    } else {
        search.Init();
    }
    unit->SetLastMove(dir);
    search.SetTryMoveDirection(dir);
    search.SetMoveInfo(unit, dir, delta, 7, true, false, isNoMask);

    GameSceneManager* map = GameSceneManager::Instance();
    float endX = xTar, endZ = yTar;  // the line test moves its end; the target stays
    if (!map->IsCanWalk(at.x, at.y, true, false, isNoMask)) {
        // Standing on a blocked cell: head straight for the target, whatever lies between.
        m_path.push_back(m_vTarPos);
        search.Init();
        // A zero direction differs from a unit-length one by far more than 0.001, so the next
        // order starts a fresh search.
        unit->SetLastMove(Vector2(0, 0));
    } else if (map->IsCanWalk(xTar, yTar, true, false, isNoMask) &&
               map->DetectMaskBetweenTwoPoint(at.x, at.y, endX, endZ, true, false, isNoMask)) {
        search.Init();
        m_path.push_back(m_vTarPos);
    } else {
        // Entry 0 is the unit's own cell, where the search starts, so the way proper begins at
        // entry 1. The limit of kAnswerSize - 1 keeps i inside the array.
        search.m_AnswerPath[0] = Vector2(cellX, cellZ);
        if (search.FindPath(unit, true, false, isNoMask)) {
            const int32_t count = std::min(search.m_iAnswerLenth, CSearchPath::kAnswerSize - 1);
            for (int32_t i = 1; i <= count; ++i) {
                const Vector2 c = search.m_AnswerPath[i];
                // A point on the unit's own row or column keeps its exact coordinate there.
                const float x =
                    c.x == cellX ? at.x : GameSceneManager::CHANGEBLOCKGRIDTOPOS(static_cast<int32_t>(c.x));
                const float z =
                    c.y == cellZ ? at.y : GameSceneManager::CHANGEBLOCKGRIDTOPOS(static_cast<int32_t>(c.y));
                m_path.emplace_back(x, z);
                // Ends up as the last point of the way, which may differ from the ordered target;
                // the request reports this one as the destination.
                m_vTarPos = Vector2(x, z);
            }
        }
    }
    // Also reached when FindPath returns false: m_path is then empty, the count is 0 and the
    // destination is still the ordered target.
    MsgPlayerMoveListReq(unit, xTar, yTar);
    return 1;
}

// xTar and yTar serve the replacement slot; the body takes the destination from m_vTarPos and the
// points from m_path.
void MoveManager::MsgPlayerMoveListReq(ClientCharacter* unit, float xTar, float yTar) {
    PATCH_SLOT(kMsgPlayerMoveListReq, unit, xTar, yTar);
    if (unit == nullptr) return;
    const Vector2 at = Ground(unit);
    const uint64_t now = CharacterManager::Instance()->GetServerTimeByClientTime();
    // The record holds at most its 32 points; an order's way has at most 7.
    const size_t count = std::min<size_t>(m_path.size(), MsgNotifyPlayerMoveList::eMoveList_Max_Size);

    MsgNotifyPlayerMoveList list;
    list.vPos.x = Hundredths(at.x);
    list.vPos.y = Hundredths(at.y);
    list.uMoveTime = now;
    list.stSize = static_cast<uint8_t>(count);
    list.uMoveType = 0;
    for (size_t i = 0; i < count; ++i) {
        list.kTargetPos[i].x = Hundredths(m_path[i].x);
        list.kTargetPos[i].y = Hundredths(m_path[i].y);
    }
    // The controller gets the same rounded points and time that go out below, so both sides work
    // from equal numbers. The reset comes first, because after the push it would act on the new
    // list.
    if (VGamePlayerMoveCtrl* ctrl = unit->GetMoveCtrl()) {
        ctrl->OnResetMove(unit);
        ctrl->Push_MoveList(unit, list);
    }

    // The layout is count, time, current position, destination, then the points, whose number must
    // match the leading count. Each pair is written with y before x.
    WriteSteamBuff* b = ByteStreamBuff::CreateByteStreamBuff(kMoveListReqType);
    b->Write_Byte(static_cast<uint8_t>(count));
    b->Write_uLong(now);
    b->Write_Short(list.vPos.y);
    b->Write_Short(list.vPos.x);
    b->Write_Short(Hundredths(m_vTarPos.y));
    b->Write_Short(Hundredths(m_vTarPos.x));
    for (size_t i = 0; i < count; ++i) {
        b->Write_Short(list.kTargetPos[i].y);
        b->Write_Short(list.kTargetPos[i].x);
    }
    GameSocketManager::Instance()->SendMsgDataToBattle(b);
}

void MoveManager::StopMove(ClientCharacter* unit, Vector3 pos) {
    PATCH_SLOT(kStopMove, unit, pos);
    if (unit == nullptr || !unit->IsGoSwitch()) return;
    // StopMoving alone keeps the last direction and the search state, so a following order can
    // carry on from them; the lines after it drop both, along with the attack id.
    StopMoving(unit, pos);
    unit->SetLastMove(Vector2(0, 0));
    m_pSerachPath->Init();
    SetTarZero();
    m_uAttackID = kNoTarget;
}

void MoveManager::StopMoving(ClientCharacter* unit, Vector3 pos) {
    PATCH_SLOT(kStopMoving, unit, pos);
    if (unit != nullptr) m_vPos = Ground(unit);
    m_path.clear();
    // A rectify or an assault is left running by a plain stop.
    if (m_iMoveType != eMoveType_Rectify && m_iMoveType != eMoveType_Assault) m_iMoveType = eMoveType_Stop;
}

void MoveManager::SetMoveList(ClientCharacter* unit, uint64_t time, Vector2 start, Vector2 end, int32_t size,
                              const std::vector<Vector2>& path) {
    // The replacement receives the arguments up to size, but not path.
    if (s_patch.IsPatched(kSetMoveList)) [[unlikely]]
        return s_patch.Call(kSetMoveList, this, unit, time, start, end, size);
    m_iMoveType = eMoveType_Move;
    m_bKeepMoving = true;
    m_vRectifyPos = Vector2(0, 0);
    m_vTarPos = end;
    if (unit != nullptr) m_vPos = m_vStartPos = Ground(unit);
}

void MoveManager::ResetMoveData(ClientCharacter* unit) {
    PATCH_SLOT(kResetMoveData, unit);
    // Set before the null test, so the state becomes Move in any case. With a unit, the death
    // mark, the attack flag and the server's control right are cleared too, each of which could
    // refuse its next order.
    m_iMoveType = eMoveType_Move;
    if (unit == nullptr) return;
    unit->DisablePlayerProperty(PROPERTY_DEAD);
    unit->GetPreFire()->setIsAttacking(false);
    PreMoveMgr::Instance()->ClearServerMoveControlRight();
    if (VGamePlayerMoveCtrl* ctrl = unit->GetMoveCtrl()) ctrl->OnResetMove(unit);
}

bool MoveManager::SetSkillTime(ClientCharacter* unit, uint16_t skillID, uint32_t targetID) {
    PATCH_SLOT_R(bool, kSetSkillTime, unit, skillID, targetID);
    ProcessSkillReq(unit, skillID, targetID);
    return true;
}

// Gives the server control of the movement for a while when the target lies beyond the skill's
// range. Within range, without a target or with the unit as its own target it does nothing, and
// SetSkillTime still answers true.
void MoveManager::ProcessSkillReq(ClientCharacter* unit, uint16_t skillID, uint32_t targetID) {
    PATCH_SLOT(kProcessSkillReq, unit, skillID, targetID);
    const SkillLevelData* level =
        DataConfigManager::Instance()->GetConfigJsonData_dicSkill_SkillLevelData(skillID, 1);
    if (level == nullptr || unit == nullptr) return;
    if (!unit->IsGoSwitch() || unit->getHeroOperation() != 0) return;
    if (targetID == kNoTarget) return;
    ClientCharacter* target = ClientCharacterManager::Instance()->GetClientCharacter(targetID);
    if (target == nullptr || target == unit) return;
    const float d = Vector3::distance(unit->GetPosition(), target->GetPosition());
    // A range of zero or less becomes 1, which also keeps the division below from dividing by
    // zero.
    const float range = level->fRange > 0 ? level->fRange : 1.0f;
    if (d <= range) return;
    // The unit's common attack qualifies by itself; another skill needs the approach mode in its
    // data.
    if (skillID != unit->GetCommonAttackSkillID() && level->nSkillModeforUI != kUiModeServerApproach) return;
    // The time grows with the missing distance relative to the range: 6 away with range 5 gives
    // 600, and from 1.4 times the range upward it stays at 1000.
    PreMoveMgr::Instance()->GiveServerMoveControlRight(
        targetID, std::min((d - range) * 2000.0f / range + 200.0f, 1000.0f));
}

void MoveManager::SetAttackID(int64_t id) {
    PATCH_SLOT(kSetAttackID, id);
    // Keeps the low 32 bits of the signed argument, so -1 from a script becomes 4294967295.
    m_uAttackID = static_cast<uint32_t>(id);
}
void MoveManager::SetNoMaskState(bool b) {
    PATCH_SLOT(kSetNoMaskState, b);
    isNoMask = b;
}
void MoveManager::SetTarPos(Vector2 v) {
    PATCH_SLOT(kSetTarPos, v);
    m_vTarPos = v;
}
void MoveManager::SetCurPos(Vector2 v) {
    PATCH_SLOT(kSetCurPos, v);
    m_vPos = v;
}
void MoveManager::SetStartPos(Vector2 v) {
    PATCH_SLOT(kSetStartPos, v);
    m_vStartPos = v;
}
void MoveManager::SetRectifyPos(Vector2 v) {
    PATCH_SLOT(kSetRectifyPos, v);
    m_vRectifyPos = v;
}
Vector2 MoveManager::GetStartPos() {
    PATCH_SLOT_R(Vector2, kGetStartPos);
    return m_vStartPos;
}
Vector2 MoveManager::GetTarPos() {
    PATCH_SLOT_R(Vector2, kGetTarPos);
    return m_vTarPos;
}
void MoveManager::SetMoveDistRest(float v) {
    PATCH_SLOT(kSetMoveDistRest, v);
    m_fMoveDistRest = v;
}
void MoveManager::SetKeepMoving(bool b) {
    PATCH_SLOT(kSetKeepMoving, b);
    m_bKeepMoving = b;
}
bool MoveManager::GetKeepMoving() {
    PATCH_SLOT_R(bool, kGetKeepMoving);
    return m_bKeepMoving;
}
// Separate from ClientCharacter::SetLastMove, which takes the direction that TryMoveTo compares;
// this one stores a single number in the manager.
void MoveManager::SetLastMove(double v) {
    PATCH_SLOT(kSetLastMove, v);
    m_fLastMove = v;
}
void MoveManager::SetTarX(uint16_t v) {
    PATCH_SLOT(kSetTarX, v);
    m_uTarX = v;
}
void MoveManager::SetTarY(uint16_t v) {
    PATCH_SLOT(kSetTarY, v);
    m_uTarY = v;
}
uint16_t MoveManager::GetTarX() {
    PATCH_SLOT_R(uint16_t, kGetTarX);
    return m_uTarX;
}
uint16_t MoveManager::GetTarY() {
    PATCH_SLOT_R(uint16_t, kGetTarY);
    return m_uTarY;
}
// Clears just the 16-bit pair; m_vTarPos, which the request reports, keeps its value.
void MoveManager::SetTarZero() {
    PATCH_SLOT(kSetTarZero);
    m_uTarX = 0;
    m_uTarY = 0;
}
AssaultMgr* MoveManager::GetAssaultMgr() {
    PATCH_SLOT_R(AssaultMgr*, kGetAssaultMgr);
    return m_sAssaultMgr;
}
// The argument is a unit, not a manager: the AssaultMgr already held is told its holder, and
// without one the call has no effect.
void MoveManager::SetAssaultMgr(ClientCharacter* unit) {
    PATCH_SLOT(kSetAssaultMgr, unit);
    if (m_sAssaultMgr != nullptr) m_sAssaultMgr->SetHolder(unit);
}
void MoveManager::Update() {
    // The body is the slot alone, so without a replacement a call changes nothing.
    PATCH_SLOT(kUpdate);
}

}  // namespace Saroq
