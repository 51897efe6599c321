/*
 * Moves a position along a queue of ground points, by the distance that speed and frame delta
 * allow. Each step walks from the current position to the front point and drops the points it
 * reaches, so an empty queue means arrival. The remaining length is a running sum: PushStep adds a
 * leg and ApplyMove takes walked distance off, so the start position has to be set before the
 * first push. Outside the constructor, a script replacement runs in place of the native body.
 */
#include "battle/VGameMoveCoreCtrl.h"

#include "core/GlobalUpdateManager.h"
#include "lua/LuaEngineTypes.h"
#include "lua/LuaObject.h"
#include "units/ClientCharacter.h"

namespace Saroq {

VGameMoveCoreCtrl::VGameMoveCoreCtrl(ClientCharacter* player) : m_player(player) {
    if (s_patch.IsPatched(kCtor)) [[unlikely]]
        s_patch.Call(kCtor, this, player);
}

int VGameMoveCoreCtrl::GetSize() {
    PATCH_SLOT_R(int, kGetSize);
    return static_cast<int>(m_listMove.size());
}

Vector2 VGameMoveCoreCtrl::GetPos() {
    PATCH_SLOT_R(Vector2, kGetPos);
    return m_vPos;
}

void VGameMoveCoreCtrl::SetPos(float x, float y) {
    PATCH_SLOT(kSetPos, x, y);
    m_vPos = Vector2(x, y);
}

Vector2 VGameMoveCoreCtrl::GetCurTar() {
    PATCH_SLOT_R(Vector2, kGetCurTar);
    return m_listMove.empty() ? m_vPos : m_listMove.front().vPos;
}

bool VGameMoveCoreCtrl::IsReached() {
    PATCH_SLOT_R(bool, kIsReached);
    return m_listMove.empty();
}

void VGameMoveCoreCtrl::Clear() {
    PATCH_SLOT(kClear);
    m_listMove.clear();
    ClearLength();
}

void VGameMoveCoreCtrl::ClearLength() {
    PATCH_SLOT(kClearLength);
    m_fLenToTar = 0;
}

void VGameMoveCoreCtrl::PushStep(float x, float y) {
    PATCH_SLOT(kPushStep, x, y);
    // A leg starts at the last queued point. From (0, 0), pushing (3, 4) adds 5, and pushing (3,
    // 10) then adds 6, which makes 11.
    Vector2 from = m_listMove.empty() ? m_vPos : m_listMove.back().vPos;
    m_fLenToTar += Vector2::distance(from, Vector2(x, y));
    Append(x, y);
}

void VGameMoveCoreCtrl::PushPlayerControlMonsterStep(float x, float y) {
    PATCH_SLOT(kPushPlayerControlMonsterStep, x, y);
    if (!m_listMove.empty()) m_listMove.pop_front();
    Append(x, y);
}

Vector2 VGameMoveCoreCtrl::ApplyMove(float fSpeed, bool& bReachNode, double& tempGetMoveDis, double& past) {
    if (s_patch.IsPatched(kApplyMove)) [[unlikely]] {
        Vector2 result;
        s_patch.Query(kApplyMove, std::tie(result, bReachNode, tempGetMoveDis, past), this, fSpeed,
                      bReachNode, tempGetMoveDis, past);
        return result;
    }
    if (m_listMove.empty()) return m_vPos;
    const float delta = GlobalUpdateManager::Instance()->deltatime;
    // A delta of 0.05 s at speed 4 gives 0.2 units.
    float d = delta * 1000.0f * fSpeed * 0.001f;
    tempGetMoveDis = d;
    past = delta * 1000.0f;
    // Without this return, a zero step would enter the loop and use up a point that lies exactly
    // on the position.
    if (d == 0.0f) return m_vPos;

    float len = Vector2::distance(m_vPos, m_listMove.front().vPos);
    // One frame can pass several points. With d = 5 and legs of 2 and 4, the first is taken, d
    // drops to 3, and the unit ends three quarters along the second.
    while (d >= len) {
        Vector2 point = m_listMove.front().vPos;
        m_listMove.pop_front();
        bReachNode = true;
        if (m_listMove.empty()) {
            // The last point is where the path ends; nothing is carried past it.
            m_vPos = point;
            return point;
        }
        m_fLenToTar -= len;
        m_vPos = point;
        d -= len;
        len = Vector2::distance(m_vPos, m_listMove.front().vPos);
    }
    // Here len > d > 0, so the segment has a direction.
    Vector2 toTarget = m_listMove.front().vPos - m_vPos;
    m_vPos += toTarget * (d / len);
    m_fLenToTar -= d;
    return m_vPos;
}

double VGameMoveCoreCtrl::MoveGetGameFrameTime() {
    PATCH_SLOT_R(double, kMoveGetGameFrameTime);
    return m_player ? m_player->GetNowUpdateFrameTime() : 0.0;
}

void VGameMoveCoreCtrl::UpdateLastMoveTime() {
    PATCH_SLOT(kUpdateLastMoveTime);
    m_fLastMove = MoveGetGameFrameTime();
}

void VGameMoveCoreCtrl::InitLastMove() {
    PATCH_SLOT(kInitLastMove);
    UpdateLastMoveTime();
}

double VGameMoveCoreCtrl::GetLastMoveTime() {
    PATCH_SLOT_R(double, kGetLastMoveTime);
    return m_fLastMove;
}

void VGameMoveCoreCtrl::CaluLength() {
    PATCH_SLOT(kCaluLength);
    float len = 0;
    // Sums the legs afresh from the current position, whatever the running length held before.
    Vector2 from = m_vPos;
    for (size_t i = 0; i < m_listMove.size(); ++i) {
        len += Vector2::distance(from, m_listMove[i].vPos);
        from = m_listMove[i].vPos;
    }
    m_fLenToTar = len;
}

void VGameMoveCoreCtrl::SetPingDelay(float fPing) {
    PATCH_SLOT(kSetPingDelay, fPing);
    m_dwPingDelay = fPing;
    // An earlier stamp makes the time measured from it longer by fPing. Repeated calls add up
    // here, while the field above keeps just the last value.
    m_fLastMove -= fPing;
}

void VGameMoveCoreCtrl::PushMonsterStep(float x, float y) {
    PATCH_SLOT(kPushMonsterStep, x, y);
    Append(x, y);
}

float VGameMoveCoreCtrl::GetResidueLength() {
    PATCH_SLOT_R(float, kGetResidueLength);
    return m_fLenToTar;
}

}  // namespace Saroq
