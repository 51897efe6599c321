// The unit's logical position and facing. The root object follows the logical position once per
// frame (or at once on a forced move); every change is marked for the value report.
#include <algorithm>
#include <cmath>

#include "battle/GameSceneManager.h"
#include "battle/MoveManager.h"
#include "battle/VGamePlayerMoveCtrl.h"
#include "core/TimeManager.h"
#include "core/Tool.h"
#include "engine/SceneObject.h"
#include "engine/Transform.h"
#include "units/ClientCharacter.h"
#include "units/ClientCharacterManager.h"
#include "units/PlayerStatusMgr.h"

// Keeps a unit's logical position and facing and passes their changes on. The position setters
// write _position, raise _positionchanged and compare with _lastSetPostion before marking a report
// for the scripts; ground moves then drag the carried units along through SetCollectTarIDPos. A
// forced move also places the root object at once. Facing uses two angles: SetDir sets the target
// _dirt, and ProcessDir turns the shown _dirc towards it, which UpdateDir writes to the root.
void ClientCharacter::MoveRootToPosition() {
    if (SceneObject* root = gameobject.get()) {
        root->transform()->setPosition(_position);
        UpdateDynamicCullingPosition();
    }
}

void ClientCharacter::SetPosition(float _y) {
    PATCH_SLOT(kSetPosition_y, _y);
    _position.y = _y;
    _positionchanged = true;
    // Measured from the last reported height, so small steps add up: going from 0 to 0.004, 0.008
    // and 0.012 reports at the third. Carried units are not dragged by a change of height alone.
    if (std::fabs(_y - _lastSetPostion.y) >= 0.01f) {
        _lastSetPostion.y = _y;
        SendValueChangeToLua(ePlayerValuetType::SetPosition);
    }
}

void ClientCharacter::SetPosition(float _x, float _z, bool forceMove) {
    PATCH_SLOT(kSetPosition_xz, _x, _z, forceMove);
    _position.x = _x;
    _position.z = _z;
    if (forceMove) MoveRootToPosition();
    _positionchanged = true;
    // No threshold: only coordinates that are not numbers at all skip the report.
    float dx = _x - _lastSetPostion.x, dz = _z - _lastSetPostion.z;
    if (std::isnan(dx) && std::isnan(dz)) return;
    _lastSetPostion.x = _x;
    _lastSetPostion.z = _z;
    SendValueChangeToLua(ePlayerValuetType::SetPosition);
    SetCollectTarIDPos(_position);
}

void ClientCharacter::SetPosition(float _x, float _y, float _z) {
    PATCH_SLOT(kSetPosition_xyz, _x, _y, _z);
    SetPosition3Impl(_x, _y, _z);
}

void ClientCharacter::SetPosition3Impl(float _x, float _y, float _z) {
    _position = {_x, _y, _z};
    _positionchanged = true;
    float dx = _x - _lastSetPostion.x, dz = _z - _lastSetPostion.z;
    bool ground = !(std::isnan(dx) && std::isnan(dz));
    // With ordinary numbers ground is true even when x and z stay the same, so the height
    // threshold decides only when both differences are NaN.
    if (!ground && !(std::fabs(_y - _lastSetPostion.y) >= 0.01f)) return;
    _lastSetPostion = _position;
    SendValueChangeToLua(ePlayerValuetType::SetPosition);
    SetCollectTarIDPos(_position);
}

void ClientCharacter::SetPosition(const Vector3& position) {
    PATCH_SLOT(kSetPosition_v, position);
    SetPosition(position.x, position.z, false);
    _position.y = position.y;
    _positionchanged = true;
}

void ClientCharacter::ClearTargetPosition() {
    PATCH_SLOT(kClearTargetPosition);
    _targetposition.clear();
}

void ClientCharacter::PushTargetPosition(float _x, float _z) {
    PATCH_SLOT(kPushTargetPosition, _x, _z);
    _targetposition.push_back({_x, 0, _z});
}

void ClientCharacter::SetFollowCharacterID(uint32_t id) {
    PATCH_SLOT(kSetFollowCharacterID, id);
    m_uFollowID = id;
}

// ---- carried units ----

void ClientCharacter::UpdateCollideCollectTarID(uint32_t uType, const std::vector<uint32_t>& ids) {
    PATCH_SLOT(kUpdateCollideCollectTarID, uType, ids);
    if (uType == eBulletCollideBlockStatus) m_bIsIgnoreBlock = true;
    // Set replaces the list, so Set with no ids empties it.
    if (uType == eCollectTarID_Set) m_vCollideCollectTarID.clear();
    for (uint32_t id : ids) {
        if (uType == eCollectTarID_Add || uType == eCollectTarID_Set)
            AddCollideCollectTarID(id);
        else if (uType == eCollectTarID_Sub)
            SubCollideCollectTarID(id);
    }
}

bool ClientCharacter::AddCollideCollectTarID(uint32_t uTarID) {
    PATCH_SLOT_R(bool, kAddCollideCollectTarID, uTarID);
    // The unit's own id is dropped, yet the result is still true. Duplicates are kept: an id added
    // twice must be subtracted twice, because SubCollideCollectTarID erases one entry per call.
    if (uTarID != _id) m_vCollideCollectTarID.push_back(uTarID);
    return true;
}

bool ClientCharacter::SubCollideCollectTarID(uint32_t uTarID) {
    PATCH_SLOT_R(bool, kSubCollideCollectTarID, uTarID);
    auto it = std::find(m_vCollideCollectTarID.begin(), m_vCollideCollectTarID.end(), uTarID);
    if (it == m_vCollideCollectTarID.end()) return false;
    m_vCollideCollectTarID.erase(it);
    return true;
}

bool ClientCharacter::IsHasCollectTarID(uint32_t uTarID) {
    PATCH_SLOT_R(bool, kIsHasCollectTarID, uTarID);
    // Id 0 asks whether anything is carried at all.
    if (uTarID == 0) return !m_vCollideCollectTarID.empty();
    return std::find(m_vCollideCollectTarID.begin(), m_vCollideCollectTarID.end(), uTarID) !=
           m_vCollideCollectTarID.end();
}

bool ClientCharacter::IsNearBorder(float x, float y) {
    PATCH_SLOT_R(bool, kIsNearBorder, x, y);
    // The limits themselves count as border: 112 is near it, 113 is not. The caller here passes z
    // as y.
    return x <= 112 || x >= 216 || y >= 216 || y <= 112;
}

void ClientCharacter::SetCollectTarIDPos(const Vector3& vPos) {
    PATCH_SLOT(kSetCollectTarIDPos, vPos);
    if (m_vCollideCollectTarID.empty()) return;
    // Units that carry each other (as the server may list them) would drag each other for ever:
    // a unit already dragging further up the call chain is not dragged again.
    static std::vector<const ClientCharacter*> dragging;
    // The list is shared by all units. If A and B carry each other, moving A moves B, B sets A to
    // the end point once more, and A's nested call stops here.
    if (std::find(dragging.begin(), dragging.end(), this) != dragging.end()) return;
    dragging.push_back(this);
    // Removes the entry on every way out, exceptions included; a unit left in the list could never
    // drag again. Nested calls have popped theirs by then, so the last entry is this unit.
    struct Pop {
        ~Pop() { dragging.pop_back(); }
    } pop;
    // One end point for all: shortened for one unit, it stays shortened for the next.
    float endX = vPos.x, endZ = vPos.z;
    // A copy: moving a carried unit may reach back into this list.
    std::vector<uint32_t> ids = m_vCollideCollectTarID;
    ClientCharacterManager* registry = ClientCharacterManager::Instance();
    GameSceneManager* map = GameSceneManager::Instance();
    for (uint32_t id : ids) {
        ClientCharacter* unit = registry->GetClientCharacter(id);
        if (!unit || unit->IsErrorPlayer() || unit == this) continue;
        bool free = map->DetectMaskBetweenTwoPoint(unit->_position.x, unit->_position.z, endX, endZ, true,
                                                   false, false);
        // A blocked unit stays behind unless this carrier ignores blocks and the end point lies
        // inside the border. The setter called here drags whatever the moved unit carries in turn.
        if (free || (m_bIsIgnoreBlock && !IsNearBorder(endX, endZ)))
            unit->SetPosition(Vector3(endX, vPos.y, endZ));
    }
}

// ---- facing ----

void ClientCharacter::SetDir(float _dirx, float _dirz, bool _immediately, bool isReverse) {
    PATCH_SLOT(kSetDir, _dirx, _dirz, _immediately, isReverse);
    // While turning is disabled the whole request is dropped, _dir and the target angle included.
    if (!HasPlayerProperty(PROPERTY_ENABLE_CHANGDIR)) return;
    _dir = {_dirx, 0, _dirz};
    // Clockwise from +Z seen from above: +Z is 0, +X is 90.
    float a = std::atan2(_dirx, _dirz) * 57.29578f;
    // Brings the angle into 0 up to but not including 360. Direction (-1, 0) gives -90, so 270;
    // reversed it becomes 450, so 90.
    if (a < 0) a += 360;
    if (isReverse) a += 180;
    if (a >= 360) a -= 360;
    _dirt = a;
    if (_immediately) {
        _dirc = a;
        UpdateDir();
    }
    // isReverse alone causes no report, as it changes the model's angle but not _dir, which is
    // what the scripts receive.
    if (_dirx != _lastDirx || _dirz != _lastDirz) {
        _lastDirx = _dirx;
        _lastDirz = _dirz;
        SendValueChangeToLua(ePlayerValuetType::SetDir);
    }
}

void ClientCharacter::SetServerDir(int8_t m_nDirX, int8_t m_nDirY, bool _immediately, bool isReverse) {
    PATCH_SLOT(kSetServerDir, m_nDirX, m_nDirY, _immediately, isReverse);
    float dx = m_nDirX / 100.0f, dz = m_nDirY / 100.0f;
    float len = std::sqrt(dx * dx + dz * dz);
    // The bytes are hundredths, and any length becomes 1: (30, 40) gives 0.3 and 0.4, length 0.5,
    // so 0.6 and 0.8. A zero direction skips the division and faces +Z.
    if (len > Tool::PRECISION) {
        dx /= len;
        dz /= len;
    }
    _startDirX = dx;
    _startDirZ = dz;
    SetDir(dx, dz, _immediately, isReverse);
}

void ClientCharacter::SetTargetDir(float fDir) {
    PATCH_SLOT(kSetTargetDir, fDir);
    if (!HasPlayerProperty(PROPERTY_ENABLE_CHANGDIR)) return;
    m_fTargetDir = fDir;
    EnablePlayerProperty(PROPERTY_NEEDUPDATEDIR);
}

void ClientCharacter::SetDisableChangeDir(bool disable) {
    PATCH_SLOT(kSetDisableChangeDir, disable);
    if (disable)
        DisablePlayerProperty(PROPERTY_ENABLE_CHANGDIR);
    else
        EnablePlayerProperty(PROPERTY_ENABLE_CHANGDIR);
}

void ClientCharacter::UpdateDir() {
    PATCH_SLOT(kUpdateDir);
    if (SceneObject* root = gameobject.get()) root->transform()->setLocalEulerAngles({0, _dirc, 0});
}

void ClientCharacter::ProcessDir() {
    PATCH_SLOT(kProcessDir);
    float d = _dirt - _dirc;
    if (std::fabs(d) > Tool::PRECISION) {
        // Turns the shorter way and never past the target, as min caps the step at the remaining
        // angle. From 350 to 10, d is -340, so _dirc grows by at most 20, and 370 wraps to 10
        // below. At speed 720 and a frame of 0.02 seconds the step is 36 degrees.
        float step = _dirspeed * TimeManager::Instance()->delta_second() * 2.5f;
        if (d > 180)
            _dirc -= std::min(step, 360 - d);
        else if (d > 0)
            _dirc += std::min(step, d);
        else if (d < -180)
            _dirc += std::min(step, d + 360);
        else
            _dirc -= std::min(step, -d);
    }
    if (_dirc > 360) _dirc -= 360;
    if (_dirc < 0) _dirc += 360;
    UpdateDir();
}

void ClientCharacter::TurnToPoint(float fX, float fY, float fAngle, bool bDirect, bool rotation) {
    PATCH_SLOT(kTurnToPoint, fX, fY, fAngle, bDirect, rotation);
    if (IsTower()) return;
    float dx = fX - _position.x, dz = fY - _position.z;
    // A point this close on both axes gives no useful direction.
    if (std::fabs(dx) < 0.1f && std::fabs(dz) < 0.1f) return;
    // A caller passing rotation skips the steering checks; without it, units other than the main
    // role do not turn here.
    bool turn = rotation;
    if (!turn && IsRole()) {
        // The main role turns by itself only while its steering lets it move.
        Saroq::MoveManager* steering = m_MoveMgr.get();
        turn = steering->IsResponseMove() && steering->IsCanMove(this) && !IsControled() &&
               !statusMgr->HaveSpecialEffect(uint32_t{eStatus_Fixed});
    }
    if (turn && dx * dx + dz * dz > Tool::PRECISION) SetDir(dx, dz, bDirect, false);
}

void ClientCharacter::BeginLimitedRotation(float x, float y, float fRotationSpeed) {
    PATCH_SLOT(kBeginLimitedRotation, x, y, fRotationSpeed);
    // Sets the target angle only; the shown one is left to turn gradually.
    SetDir(x, y, false, false);
    m_sMoveCtrl->StopMove(this);
    m_bNeedLimitedRotation = true;
    m_fRotationSpeed = fRotationSpeed;
}

void ClientCharacter::EndLimitedRotation() {
    PATCH_SLOT(kEndLimitedRotation);
    // Also withdraws the request SetTargetDir made; the angle reached so far is kept.
    DisablePlayerProperty(PROPERTY_NEEDUPDATEDIR);
    m_bNeedLimitedRotation = false;
    m_fRotationSpeed = 0;
}
