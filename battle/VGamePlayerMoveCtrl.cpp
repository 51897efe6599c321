#include "battle/VGamePlayerMoveCtrl.h"

#include <algorithm>

#include "battle/BattleCommonMoveManager.h"
#include "lua/LuaEngineTypes.h"
#include "lua/LuaObject.h"
#include "net/MsgMoveRecords.h"
#include "units/ClientCharacter.h"

#define PLAYER_MOVE_PATCH(op, ...)          \
    if (s_patch.IsPatched(op)) [[unlikely]] \
    return s_patch.Call(op, this __VA_OPT__(, ) __VA_ARGS__)
#define PLAYER_MOVE_PATCH_R(R, op, ...)     \
    if (s_patch.IsPatched(op)) [[unlikely]] \
    return s_patch.Invoke<R>(op, this __VA_OPT__(, ) __VA_ARGS__)

namespace Saroq {

namespace {
// A frame stamp below this means the unit has not had a frame update yet.
constexpr double kFirstFrameStamp = 10.0;
}  // namespace

VGamePlayerMoveCtrl::VGamePlayerMoveCtrl(ClientCharacter* player) : VGameMoveCtrl(player) {
    if (s_patch.IsPatched(kCtor)) [[unlikely]]
        s_patch.Call(kCtor, this, player);
}

void VGamePlayerMoveCtrl::InitMoveCtrl() {
    PLAYER_MOVE_PATCH(kInitMoveCtrl);
    VGameMoveCtrl::InitMoveCtrl();
    m_dwLastUpdate = 0;
    m_bValidTar = false;
    m_bLastReseted = false;
}

void VGamePlayerMoveCtrl::OnResetMove(ClientCharacter* unit) {
    PLAYER_MOVE_PATCH(kOnResetMove, unit);
    VGameMoveCtrl::OnResetMove(unit);
    m_bLastReseted = true;
}

void VGamePlayerMoveCtrl::PushMoveTo(ClientCharacter* unit, Vector3 vPos, bool bResetTime, Vector2 vPosNow) {
    PLAYER_MOVE_PATCH(kPushMoveTo, unit, vPos, bResetTime, vPosNow);
    ClearClientPreStep();
    VGameMoveCtrl::PushMoveTo(unit, vPos, bResetTime, vPosNow);
}

float VGamePlayerMoveCtrl::GetMoveRate(ClientCharacter* unit) {
    PLAYER_MOVE_PATCH_R(float, kGetMoveRate, unit);
    return VGameMoveCtrl::GetMoveRate(unit);
}

bool VGamePlayerMoveCtrl::GetNextStep(ClientCharacter* unit) {
    PLAYER_MOVE_PATCH_R(bool, kGetNextStep, unit);
    if (m_listMove.empty() && !m_listPosPending.empty()) SendAndMove();
    return VGameMoveCtrl::GetNextStep(unit);
}

bool VGamePlayerMoveCtrl::ApplyVerify(ClientCharacter* unit) {
    PLAYER_MOVE_PATCH_R(bool, kApplyVerify, unit);
    VGameMoveCtrl::ApplyVerify(unit);
    m_listPosPending.clear();
    OnVerified();
    return true;
}

void VGamePlayerMoveCtrl::Push_MoveList(ClientCharacter* unit, const MsgNotifyPlayerMoveList& pList) {
    PLAYER_MOVE_PATCH(kPush_MoveList, unit, &pList);
    const Vector2 now(pList.vPos.x / 100.0f, pList.vPos.y / 100.0f);
    m_bLastReseted = false;
    // The record holds 32 points whatever count it claims.
    const int n = std::min<int>(pList.stSize, static_cast<int>(pList.kTargetPos.size()));
    for (int i = 0; i < n; ++i) {
        const SPosition& t = pList.kTargetPos[static_cast<size_t>(i)];
        PushMoveTo(unit, Vector3(t.x / 100.0f, 0, t.y / 100.0f), true, now);
    }
}

void VGamePlayerMoveCtrl::TryMoveTo(float xTar, float yTar, float xSrc, float ySrc) {
    PLAYER_MOVE_PATCH(kTryMoveTo, xTar, yTar, xSrc, ySrc);
    if (MoveGetGameFrameTime() < kFirstFrameStamp) return;
    if (g_iRoleMoveSyncMethod == RMS_CLIENT_PRE_MOVE) return;
    // The unit moves when the battle server answers with a move list.
    BattleCommonMoveManager::RoleMoveToTarget(xTar, yTar, xSrc, ySrc);
}

void VGamePlayerMoveCtrl::OnSimulatePushMovePoint(ClientCharacter* unit, Vector3 vMovePoint) {
    PLAYER_MOVE_PATCH(kOnSimulatePushMovePoint, unit, vMovePoint);
    OnResetMove(unit);
    m_bLastReseted = false;
    PushMoveTo(unit, vMovePoint, true, Vector2());
}

bool VGamePlayerMoveCtrl::IsRoleMoveSyncType(ClientMoveType iType) {
    if (s_patch.IsPatched(kIsRoleMoveSyncType)) [[unlikely]]
        return s_patch.Invoke<bool>(kIsRoleMoveSyncType, iType);
    return iType == g_iRoleMoveSyncMethod;
}

void VGamePlayerMoveCtrl::SendAndMove() {
    PLAYER_MOVE_PATCH(kSendAndMove);
}

void VGamePlayerMoveCtrl::OnVerified() {
    PLAYER_MOVE_PATCH(kOnVerified);
    if (m_bValidTar && g_iRoleMoveSyncMethod == RMS_CLIENT_PRE_MOVE)
        TryMoveTo(m_vPosTar.x, m_vPosTar.y, m_vPosTar.x, m_vPosTar.y);
}

}  // namespace Saroq
