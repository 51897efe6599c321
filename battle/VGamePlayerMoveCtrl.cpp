/*
 * Feeds server move lists into the base path follower as single points and sends the main role's
 * move requests to the battle server. A request moves nothing locally: TryMoveTo only sends, and
 * the unit walks once Push_MoveList queues the answer. List points and simulated points both pass
 * through PushMoveTo, and m_bLastReseted stays true from a reset until one of those two intakes
 * clears it.
 */
#include "battle/VGamePlayerMoveCtrl.h"

#include <algorithm>

#include "battle/BattleCommonMoveManager.h"
#include "lua/LuaEngineTypes.h"
#include "lua/LuaObject.h"
#include "net/MsgMoveRecords.h"
#include "units/ClientCharacter.h"

namespace Saroq {

namespace {
// A frame stamp below this means the unit has not had a frame update yet.
constexpr double kFirstFrameStamp = 10.0;
}  // namespace

// The base constructor and the member initialisers have already run when the patch slot is
// checked, so a patch works on a fully built object.
VGamePlayerMoveCtrl::VGamePlayerMoveCtrl(ClientCharacter* player) : VGameMoveCtrl(player) {
    if (s_patch.IsPatched(kCtor)) [[unlikely]]
        s_patch.Call(kCtor, this, player);
}

void VGamePlayerMoveCtrl::InitMoveCtrl() {
    PATCH_SLOT(kInitMoveCtrl);
    VGameMoveCtrl::InitMoveCtrl();
    m_dwLastUpdate = 0;
    // m_vPosTar keeps its old value, since OnVerified reads it only while this flag is set.
    m_bValidTar = false;
    m_bLastReseted = false;
}

void VGamePlayerMoveCtrl::OnResetMove(ClientCharacter* unit) {
    PATCH_SLOT(kOnResetMove, unit);
    VGameMoveCtrl::OnResetMove(unit);
    m_bLastReseted = true;
}

void VGamePlayerMoveCtrl::PushMoveTo(ClientCharacter* unit, Vector3 vPos, bool bResetTime, Vector2 vPosNow) {
    PATCH_SLOT(kPushMoveTo, unit, vPos, bResetTime, vPosNow);
    ClearClientPreStep();
    VGameMoveCtrl::PushMoveTo(unit, vPos, bResetTime, vPosNow);
}

float VGamePlayerMoveCtrl::GetMoveRate(ClientCharacter* unit) {
    PATCH_SLOT_R(float, kGetMoveRate, unit);
    return VGameMoveCtrl::GetMoveRate(unit);
}

bool VGamePlayerMoveCtrl::GetNextStep(ClientCharacter* unit) {
    PATCH_SLOT_R(bool, kGetNextStep, unit);
    if (m_listMove.empty() && !m_listPosPending.empty()) SendAndMove();
    return VGameMoveCtrl::GetNextStep(unit);
}

bool VGamePlayerMoveCtrl::ApplyVerify(ClientCharacter* unit) {
    PATCH_SLOT_R(bool, kApplyVerify, unit);
    // The base result is dropped; the unpatched method answers true in every case.
    VGameMoveCtrl::ApplyVerify(unit);
    m_listPosPending.clear();
    OnVerified();
    return true;
}

void VGamePlayerMoveCtrl::Push_MoveList(ClientCharacter* unit, const MsgNotifyPlayerMoveList& pList) {
    PATCH_SLOT(kPush_MoveList, unit, &pList);
    // Wire positions are hundredths, so 1250 becomes 12.5.
    const Vector2 now(pList.vPos.x / 100.0f, pList.vPos.y / 100.0f);
    // Cleared before the loop, so even a list with no points ends the reset state.
    m_bLastReseted = false;
    // The record holds 32 points whatever count it claims.
    const int n = std::min<int>(pList.stSize, static_cast<int>(pList.kTargetPos.size()));
    for (int i = 0; i < n; ++i) {
        const SPosition& t = pList.kTargetPos[static_cast<size_t>(i)];
        PushMoveTo(unit, Vector3(t.x / 100.0f, 0, t.y / 100.0f), true, now);
    }
}

void VGamePlayerMoveCtrl::TryMoveTo(float xTar, float yTar, float xSrc, float ySrc) {
    PATCH_SLOT(kTryMoveTo, xTar, yTar, xSrc, ySrc);
    // A request made this early is dropped, not queued for later: a stamp of 9.9 returns here,
    // 10.0 goes on.
    if (MoveGetGameFrameTime() < kFirstFrameStamp) return;
    if (g_iRoleMoveSyncMethod == RMS_CLIENT_PRE_MOVE) return;
    // The unit moves when the battle server answers with a move list.
    BattleCommonMoveManager::RoleMoveToTarget(xTar, yTar, xSrc, ySrc);
}

void VGamePlayerMoveCtrl::OnSimulatePushMovePoint(ClientCharacter* unit, Vector3 vMovePoint) {
    PATCH_SLOT(kOnSimulatePushMovePoint, unit, vMovePoint);
    OnResetMove(unit);
    // Must follow OnResetMove, which sets the mark to true.
    m_bLastReseted = false;
    PushMoveTo(unit, vMovePoint, true, Vector2());
}

bool VGamePlayerMoveCtrl::IsRoleMoveSyncType(ClientMoveType iType) {
    if (s_patch.IsPatched(kIsRoleMoveSyncType)) [[unlikely]]
        return s_patch.Invoke<bool>(kIsRoleMoveSyncType, iType);
    // With the initial method, RMS_CLIENT_WAIT_ACK, asking for RMS_CLIENT_PRE_MOVE answers false.
    return iType == g_iRoleMoveSyncMethod;
}

void VGamePlayerMoveCtrl::SendAndMove() {
    PATCH_SLOT(kSendAndMove);
}

void VGamePlayerMoveCtrl::OnVerified() {
    PATCH_SLOT(kOnVerified);
    if (m_bValidTar && g_iRoleMoveSyncMethod == RMS_CLIENT_PRE_MOVE)
        TryMoveTo(m_vPosTar.x, m_vPosTar.y, m_vPosTar.x, m_vPosTar.y);
}

}  // namespace Saroq
