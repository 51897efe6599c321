// Where an effect instance is: on an attach point of its source unit, following it, falling to
// the ground, flying to a target along a line, a parabola or a homing curve, or stretched between
// two points as a link; and how it turns (facing, fixed direction, camera, attach rotation).
#include <algorithm>
#include <cmath>
#include <limits>

#include "battle/BattleCGameInterfaceManager.h"
#include "battle/MoveManager.h"
#include "core/TimeManager.h"
#include "core/Tool.h"
#include "effects/CEffectManager.h"
#include "effects/EffectInstance.h"
#include "effects/LineEffect.h"
#include "engine/MathUtil.h"
#include "engine/SceneObject.h"
#include "engine/Transform.h"
#include "model_runtime/CVornManager.h"
#include "units/ClientCharacter.h"

namespace {
constexpr float kRadToDeg = 57.29578f;
// The smallest positive float, so a comparison with it is in effect a test for zero: a squared
// length of 1e-40 still counts as a direction.
constexpr float kEpsilon = std::numeric_limits<float>::denorm_min();  // the engine's float epsilon

// Length on the x-z plane. Height is y and is left out, so (3, 8, 4) gives 5.
float GroundLength(const Vector3& d) {
    return std::sqrt(d.x * d.x + d.z * d.z);
}

// Answers false when the effect or its compiled data is missing, so callers may pass null.
bool FacesCamera(const EffectBase* e) {
    return e && e->effectData && e->effectData->bFaceToCamera;
}
bool FixedDir(const EffectBase* e) {
    return e && e->effectData && e->effectData->bFixDir;
}
}  // namespace

// ---- positions and rotations ----

Vector3 EffectInstance::GetBindPosition() {
    PATCH_SLOT_R(Vector3, kGetBindPosition);
    ClientCharacter* src = pSrc.get();
    // The live attach point is used only while the source still resolves, bUpdateBind is set and
    // there is data. Otherwise the stored born point answers, so an instance that loses its source
    // keeps a usable position.
    if (src && bUpdateBind && data) return src->GetBindPosition(data->nBindWhere, data->szBindBone, false);
    return m_BornPosition;
}

Quaternion EffectInstance::GetBindRotation() {
    PATCH_SLOT_R(Quaternion, kGetBindRotation);
    ClientCharacter* src = pSrc.get();
    if (src && bUpdateBind && data) return src->GetBindRotation(data->nBindWhere, data->szBindBone);
    return m_BornRotation;
}

Vector3 EffectInstance::GetTargetPosition() {
    PATCH_SLOT_R(Vector3, kGetTargetPosition);
    ClientCharacter* dst = pDst.get();
    // The target end has its own attach slot, nTargetBindWhere. When the unit is gone or
    // bUpdateBind is off, the last stored target point answers instead, which lets a flight
    // finish.
    if (dst && bUpdateBind && data) return dst->GetBindPosition(data->nTargetBindWhere, std::string(), false);
    return m_TargetPosition;
}

Quaternion EffectInstance::GetTargetRotation() {
    PATCH_SLOT_R(Quaternion, kGetTargetRotation);
    ClientCharacter* dst = pDst.get();
    if (dst && bUpdateBind && data) return dst->GetBindRotation(data->nBindWhere, data->szBindBone);
    return Quaternion::identity();
}

Vector3 EffectInstance::GetPos() {
    PATCH_SLOT_R(Vector3, kGetPos);
    Transform* t = transform();
    return t ? t->position() : Vector3();
}

void EffectInstance::SetPosition(float x, float y, float z) {
    PATCH_SLOT(kSetPosition, x, y, z);
    Transform* t = transform();
    if (!t) return;
    // With isLocal set, the same three numbers are read relative to the parent, so callers must
    // supply coordinates in the matching space.
    if (isLocal)
        t->setLocalPosition({x, y, z});
    else
        t->setPosition({x, y, z});
}

void EffectInstance::SetPosition(const Vector3& p) {
    PATCH_SLOT(kSetPosition_v, p);
    SetPosition(p.x, p.y, p.z);
}

void EffectInstance::SetLocalPosition(float x, float y, float z) {
    PATCH_SLOT(kSetLocalPosition, x, y, z);
    if (Transform* t = transform()) t->setLocalPosition({x, y, z});
}

void EffectInstance::SetLocalEulerAngles(float x, float y, float z) {
    PATCH_SLOT(kSetLocalEulerAngles, x, y, z);
    if (Transform* t = transform()) t->setLocalEulerAngles({x, y, z});
}

void EffectInstance::SetRotation(float angle) {
    PATCH_SLOT(kSetRotation, angle);
    Transform* t = transform();
    if (!t) return;
    Vector3 e = t->localEulerAngles();
    // Turns a radian angle into a yaw in degrees, counted the other way round and shifted by a
    // quarter turn: 0 gives 90, pi/2 gives 0 and pi gives -90. Only y is replaced, so an existing
    // tilt in x and z survives.
    e.y = (MathUtil::kPi / 2 - angle) * kRadToDeg;
    t->setLocalEulerAngles(e);
}

void EffectInstance::SetRotationX(float value) {
    PATCH_SLOT(kSetRotationX, value);
    Transform* t = transform();
    if (!t) return;
    Vector3 e = t->localEulerAngles();
    // Same conversion as the yaw in SetRotation, applied to the pitch; y and z keep their values.
    e.x = (MathUtil::kPi / 2 - value) * kRadToDeg;
    t->setLocalEulerAngles(e);
}

void EffectInstance::SetRotation(const Quaternion& q) {
    PATCH_SLOT(kSetRotation_q, q);
    if (Transform* t = transform()) t->setRotation(q);
}

void EffectInstance::SetForWard(const Vector3& dir) {
    PATCH_SLOT(kSetForWard, dir);
    Transform* t = transform();
    // A zero vector has no heading, so it is ignored and the instance keeps the way it faced.
    // Callers rely on this when two positions coincide.
    if (t && dir.sqrMagnitude() > kEpsilon) t->setForward(dir);
}

void EffectInstance::UpdateCameraRotation() {
    PATCH_SLOT(kUpdateCameraRotation);
    SceneObject* cam = Saroq::BattleCGameInterfaceManager::cameraParentObj.get();
    Transform* t = transform();
    if (!cam || !t) return;
    const Vector3 f = cam->transform()->forward();
    // Facing against the camera's view direction turns the instance's front to the viewer: a
    // camera looking along (0, 0, 1) gives a forward of (0, 0, -1).
    t->setForward(Vector3(-f.x, -f.y, -f.z).normalized());
}

void EffectInstance::InitRotation() {
    PATCH_SLOT(kInitRotation);
    if (!_effect || !_effect->effectData) return;
    ClientCharacter* src = pSrc.get();
    if (!FixedDir(_effect)) {
        // Without a fixed direction the instance starts out facing as its source does; with no
        // source its rotation is left alone.
        if (src) SetRotation(src->GetTargetDir());
        return;
    }
    const bool rotated = CEffectManager::HasInstance() && CEffectManager::Instance()->GetRotateCamView();
    // The fixed angle is turned by half a circle unless the view is rotated. For an angle of pi/2,
    // SetRotation ends at a yaw of 180 degrees in the normal view and 0 in the rotated one.
    SetRotation(rotated ? _effect->fFixDirAngle : _effect->fFixDirAngle - MathUtil::kPi);
}

void EffectInstance::ChangeTargetPosition(const Vector3& point, ClientCharacter* target) {
    PATCH_SLOT(kChangeTargetPosition, point, target);
    // The point is stored even when a unit is given: GetTargetPosition prefers the unit and falls
    // back to this point. An id of 0 stands for no unit.
    m_TargetPosition = point;
    uDstID = target ? target->ID() : 0;
    pDst = UnitRef(target);
}

void EffectInstance::SetOffSetXYZ(float x, float y, float z) {
    PATCH_SLOT(kSetOffSetXYZ, x, y, z);
    fXOffset = x;
    fYOffset = y;
    fZOffset = z;
}

void EffectInstance::SetCameraDirOffset(float value) {
    PATCH_SLOT(kSetCameraDirOffset, value);
    // The first non-zero value wins. Once an offset is set, later calls change nothing, while a
    // call with 0 leaves it open.
    if (std::fabs(fCameraDirOffset) <= kEpsilon) fCameraDirOffset = value;
}

void EffectInstance::SetScaleZ(float z) {
    PATCH_SLOT(kSetScaleZ, z);
    Transform* t = transform();
    if (!t) return;
    Vector3 s = t->localScale();
    s.z = z;
    t->setLocalScale(s);
}

Transform* EffectInstance::FindBoneId(const std::string& name) {
    PATCH_SLOT_R(Transform*, kFindBoneId, name);
    SceneObject* model = modelObj.get();
    if (name.empty() || !model) return nullptr;
    return CVornManager::DeepFindChildIgnoreCase(model->transform(), name);
}

// ---- placement by action ----

bool EffectInstance::UpdatePlacement(uint32_t passed, uint32_t now) {
    // Places the instance for its action at time passed. The result is false only when a trace
    // finds its time running backwards; unknown actions leave the transform alone and answer true.
    // Trace steps are measured from dwLastUpdatePassTime, so it must still hold the previous
    // call's time here.
    PATCH_SLOT_R(bool, kUpdatePlacement, passed, now);
    ClientCharacter* src = pSrc.get();
    const bool faceCamera = FacesCamera(_effect);
    // An instance that faces the camera or has a fixed direction owns its rotation, so the attach
    // point must not overwrite it even if bRotateTogether is set.
    const bool turnWithBind = data && data->bRotateTogether && !faceCamera && !FixedDir(_effect);
    // Besides computing the point this turns a camera-facing instance, so calling it has an effect
    // even if the caller then drops the result.
    auto followPoint = [&] {
        Vector3 p = GetBindPosition();
        if (faceCamera) {
            p = p + Vector3(fXOffset, fYOffset, fZOffset);
            UpdateCameraRotation();
        }
        return p;
    };
    switch (nAction) {
        case eActionFollow: {
            // The position is about to be rebuilt from the raw attach point, which loses the shift
            // toward the camera. Clearing the flag lets UpdateCameraDirOffset apply it again.
            SetProperty(eInstanceProperty_CameraOffseted, false);
            SetPosition(followPoint());
            if (turnWithBind) SetRotation(GetBindRotation());
            break;
        }
        case eActionFollowPos:
            SetProperty(eInstanceProperty_CameraOffseted, false);
            SetPosition(GetBindPosition());
            break;
        case eActionTrace: {
            SetProperty(eInstanceProperty_CameraOffseted, false);
            // A last time of 0 marks the start of the flight: both ends are captured and the
            // instance is put on the born point.
            if (dwLastUpdatePassTime == 0) {
                m_BornPosition = GetBindPosition();
                m_TargetPosition = GetTargetPosition();
                // With no target unit the flight is kept level by giving the target the born
                // point's height.
                if ((data && data->ignoreZ != 0) || !pDst) m_TargetPosition.y = m_BornPosition.y;
                SetPosition(m_BornPosition);
                // The flight's own position, kept apart from the transform because
                // UpdateCameraDirOffset moves only the transform. Line and curve flights step from
                // this value, so the camera shift does not build up in the path.
                vInstPos = m_BornPosition;
            }
            // The times are unsigned, so a smaller passed would make the step wrap: 100 - 120
            // becomes 4294967276. The flight is ended as arrived before a tracker can compute
            // that.
            if (passed < dwLastUpdatePassTime) {
                SetProperty(eInstanceProperty_Arrived, true);
                PlayDeadAnim();
                return false;
            }
            if (nTrackType == eTrackType_Gravity)
                UpdateTrackGravity(passed, 0);
            else if (nTrackType == eTrackType_Para)
                UpdateTrackPara(passed, 0);
            else
                UpdateTrackLine(passed, 0);
            break;
        }
        case eActionFall: {
            SetProperty(eInstanceProperty_CameraOffseted, false);
            const int32_t at = data ? data->nActionTime : 0;
            // Progress from 0 to 1, with a missing or non-positive action time landing at once.
            // From height 10 to fGroundZ 2 over 400, a passed of 100 gives k = 0.25 and a height
            // of 8. The clamp holds the instance on the ground afterwards.
            const float k = at <= 0 ? 1.0f : std::min(static_cast<float>(passed) / at, 1.0f);
            SetPosition(m_BornPosition.x, m_BornPosition.y + k * (fGroundZ - m_BornPosition.y),
                        m_BornPosition.z);
            break;
        }
        case eActionFollowSpray:
            SetProperty(eInstanceProperty_CameraOffseted, false);
            if (src) {
                // Follows the unit's own position and rotation, not the attach point the other
                // follow actions use.
                SetPosition(src->GetPosition());
                if (turnWithBind) SetRotation(src->GetQuaternion());
            }
            break;
        case eActionFollowAssault: {
            SetProperty(eInstanceProperty_CameraOffseted, false);
            Saroq::MoveManager* mm = src ? src->GetMoveMgr() : nullptr;
            const bool assault = mm && mm->GetMoveType() == Saroq::eMoveType_Assault;
            // Called before the assault test on purpose of its side effect: a camera-facing
            // instance keeps turning to the camera even while it is not being moved.
            const Vector3 p = followPoint();
            // Outside an assault move the instance stays where it was last put.
            if (assault) {
                SetPosition(p);
                if (turnWithBind) SetRotation(GetBindRotation());
            }
            break;
        }
        default:
            break;
    }
    (void)now;
    return true;
}

void EffectInstance::UpdateCameraDirOffset() {
    PATCH_SLOT(kUpdateCameraDirOffset);
    if (bRenderOnUI || !_effect || !_effect->effectData) return;
    // The flag allows one shift per placement; without it repeated calls would creep toward the
    // camera.
    if (fCameraDirOffset == 0 || HasProperty(eInstanceProperty_CameraOffseted)) return;
    if (SceneObject* cam = Saroq::BattleCGameInterfaceManager::cameraParentObj.get()) {
        const Vector3 f = cam->transform()->forward();
        const Vector3 p = GetPos();
        // Moves against the view direction, so a positive offset brings the instance nearer to the
        // camera: looking along (0, 0, 1), an offset of 2 takes z from 5 to 3.
        SetPosition(p - f * fCameraDirOffset);
    }
    SetProperty(eInstanceProperty_CameraOffseted, true);
}

void EffectInstance::UpdateDeadFollowEffect() {
    PATCH_SLOT(kUpdateDeadFollowEffect);
    if (nAction != eActionFollow) return;
    // The follow action reads neither time, so zeros do. Placement must come first, because it
    // clears the flag that the camera shift checks.
    UpdatePlacement(0, 0);
    UpdateCameraDirOffset();
}

// ---- flights ----

void EffectInstance::UpdateTrackLine(uint32_t dwPassed, float fRot) {
    PATCH_SLOT(kUpdateTrackLine, dwPassed, fRot);
    SetProperty(eInstanceProperty_CameraOffseted, false);
    const Vector3 target = GetTargetPosition();
    const Vector3 d = target - vInstPos;
    // Progress and arrival are measured on the ground only, so a height difference does not
    // lengthen the flight.
    const float h = GroundLength(d);
    // Straight above or below the target the ground heading is meaningless, so the last one is
    // kept.
    if (h > 0.001f) SetForWard(d);
    const float step = Speed() * static_cast<float>(dwPassed - dwLastUpdatePassTime);
    if (h <= step) {
        SetPosition(target);
        vInstPos = target;
        SetProperty(eInstanceProperty_Arrived, true);
        PlayDeadAnim();
        return;
    }
    // Height changes in proportion to the ground covered: d = (3, 8, 4) has h = 5, and a step of 1
    // moves by (0.6, 1.6, 0.8). The arrival test above also keeps h from being zero here, as h is
    // greater than a step of zero or more.
    vInstPos = vInstPos + d * (step / h);
    SetPosition(vInstPos);
}

void EffectInstance::UpdateTrackPara(uint32_t dwPassed, float fRot) {
    PATCH_SLOT(kUpdateTrackPara, dwPassed, fRot);
    SetProperty(eInstanceProperty_CameraOffseted, false);
    const Vector3 old = GetPos();
    Vector3 p = old;
    const Vector3 target = GetTargetPosition();
    const Vector3 d = target - old;
    const float speed = Speed();
    const float step = speed * static_cast<float>(dwPassed - dwLastUpdatePassTime);
    // Arrival uses the full distance, height included, unlike the line flight.
    if (d.magnitude() <= step) {
        SetPosition(target);
        SetProperty(eInstanceProperty_Arrived, true);
        PlayDeadAnim();
        return;
    }
    const Vector3 n = d.normalized();
    p.x += step * n.x;
    p.z += step * n.z;
    // Measured from the born point to the current target, so a moving target reshapes the whole
    // arc on every call.
    const float G = GroundLength(target - m_BornPosition);
    // Without a speed the flight has no duration: the arc is flat (no division by zero).
    const float T = speed > 0 ? G / speed : 0.0f;
    const float g = Gravity * (data ? data->fGravityScale : 0.0f);
    const float t = static_cast<float>(dwPassed) * 0.001f;
    // The upward start speed: half the flight time in seconds times g. With T = 1000 and g = 10 it
    // is 5, so the arc is 1.25 above the born point at half a second and back at its height after
    // one second.
    const float w = T * 0.5f * 0.001f * g;
    float y = m_BornPosition.y + t * w - 0.5f * g * t * t;
    // The target's height is a floor for the arc: if the target lies above the arc's peak, the
    // instance flies level at the target's height.
    if (target.y > y) y = target.y;
    const Vector3 next(p.x, y, p.z);
    SetPosition(next);
    // Facing along the real displacement makes the instance tip up while rising and down while
    // falling.
    SetForWard(next - old);
}

void EffectInstance::RotationAxisAngleMatrix(float rotation, const Vector3& axis, Matrix4x4& out) {
    PATCH_SLOT(kRotationAxisAngleMatrix, rotation, axis);
    Tool::kmMat4RotationAxisAngle(out, axis.normalized(), rotation);
}

void EffectInstance::UpdateTrackGravity(uint32_t dwPassed, float fRot) {
    PATCH_SLOT(kUpdateTrackGravity, dwPassed, fRot);
    SetProperty(eInstanceProperty_CameraOffseted, false);
    const Vector3 target = GetTargetPosition();
    Vector3 d = target - vInstPos;
    const float dist = d.magnitude();
    const float total = (target - m_BornPosition).magnitude();
    d = d.normalized();
    // The axis is perpendicular to the flight direction and the configured gravity vector, whose
    // fGravityZ goes into the height component. Flights toward negative x swap the operands and
    // negate that component.
    Vector3 axis = (target - m_BornPosition).x < 0 ? Vector3::cross(Vector3(fGravityX, -fGravityZ, 0), d)
                                                   : Vector3::cross(d, Vector3(fGravityX, fGravityZ, 0));
    axis = axis.normalized();
    Matrix4x4 m;
    RotationAxisAngleMatrix(fAngle, axis, m);
    // The straight direction turned by fAngle. As fAngle shrinks the path bends back toward the
    // target, and at 0 it is a straight line.
    const Vector3 v = Tool::VxM(d, m);
    const float step = Speed() * static_cast<float>(dwPassed - dwLastUpdatePassTime);
    if (fAngle >= 0) {
        // The angle shrinks by pi / span radians per call, not per unit of time. A distance of 4
        // gives a span of 10 and about 0.314 per call; from 7.2 upward the cap of 18 gives about
        // 0.175. A negative angle skips this block and stays constant.
        const float span = std::min(2.5f * total, 18.0f);
        // A zero span (target on the born point) straightens the curve at once.
        fAngle = span > 0 ? std::max(0.0f, fAngle - MathUtil::kPi / span) : 0.0f;
    }
    // Set on arrival below, so the arrival steps and the dead animation run once and the instance
    // then stays on its last point.
    if (ModeEffectProperty & eModelEffect_VirtualDead) return;
    const Vector3 cur = GetPos();
    if (dist > step) {
        const Vector3 next = vInstPos + v * step;
        SetForWard(next - cur);
        SetPosition(next);
        SetProperty(eInstanceProperty_CameraOffseted, false);
        vInstPos = next;
        return;
    }
    if (GroundLength(v) > 0.001f) SetForWard(target - cur);
    SetPosition(target);
    vInstPos = target;
    if (_effect) _effect->m_dwVirtualDeadStartTime = TimeManager::Instance()->m_uAccTime;
    SetProperty(eInstanceProperty_Arrived, true);
    ModeEffectProperty |= eModelEffect_VirtualDead;
    PlayDeadAnim();
}

// ---- links ----

void EffectInstance::UpdateLink(uint32_t passed) {
    PATCH_SLOT(kUpdateLink, passed);
    if (!data) return;
    switch (data->nLink) {
        case eLinkType_Pos2:
            UpdateLinkTypePos2(passed);
            break;
        case eLinkType_Pos3:
            UpdateLinkTypePos3(passed);
            break;
        case eLinkType_Matrix:
            UpdateLinkTypeMatrix(passed);
            break;
        case eLinkType_Dir:
            UpdateLinkTypeDir(passed);
            break;
        default:
            break;
    }
}

namespace {
// The end point advanced from the start by the fly speed; sets `arrived` once it reaches the end.
Vector3 Advance(const Vector3& start, const Vector3& end, float speed, uint32_t passed, bool minimum,
                bool& arrived) {
    // A speed that is not positive, NaN included, means the link spans its whole length at once,
    // and arrived is then left untouched.
    if (!(speed > 0)) return end;
    // Reach is computed from the total time, not added up per frame. At speed 0.02 a link of
    // length 10 reaches 4 after 200 and arrives at 500.
    float reach = speed * static_cast<float>(passed);
    // At time zero the link would have no length and thus no direction; the tiny reach keeps the
    // two ends apart.
    if (minimum && reach < 0.0000001f) reach = 0.0001f;
    if ((end - start).magnitude() > reach) return start + (end - start).normalized() * reach;
    arrived = true;
    return end;
}
}  // namespace

void EffectInstance::UpdateLinkTypePos2(uint32_t dwPassed) {
    PATCH_SLOT(kUpdateLinkTypePos2, dwPassed);
    // Starts from the present flag, so a link that is already hidden stays hidden; nothing here
    // shows it again.
    bool hidden = HasProperty(eInstanceProperty_ParentHide);
    if (!pSrc || !pDst) hidden = true;
    SetProperty(eInstanceProperty_CameraOffseted, false);
    const Vector3 start = GetBindPosition();
    Vector3 end = GetTargetPosition();
    // Taken before the end is shortened, so the direction does not depend on how far the link has
    // grown.
    const Vector3 dir = (end - start).normalized();
    // A target exactly on the origin is treated as no target at all.
    if (end.x == 0 && end.y == 0 && end.z == 0) hidden = true;
    bool arrived = false;
    end = Advance(start, end, Speed(), dwPassed, true, arrived);
    if (arrived) SetProperty(eInstanceProperty_Arrived, true);
    // Must be stored before DrawLink, which reads the flag to choose the model layer and may
    // itself hide the link.
    SetProperty(eInstanceProperty_ParentHide, hidden);
    DrawLink(start, end, dir);
}

// Draws a position link from start to end: through the instance's line effect when it has one,
// else by stretching its model along the B1-B2 bones and turning it along dir; a model without
// both bones is hidden.
void EffectInstance::DrawLink(const Vector3& start, const Vector3& end, const Vector3& dir) {
    if (LineEffect* line = m_lineEffect.get()) {
        line->SetPosition(start, end);
        return;
    }
    // The search runs once, and a failed one is remembered too. UpdateLinkTypeDir shares the flag
    // and both bones.
    if (!bBonesLooked) {
        iBoneIndex1 = FindBoneId("B1");
        iBoneIndex2 = FindBoneId("B2");
        bBonesLooked = true;
    }
    Transform* b1 = iBoneIndex1.get();
    Transform* b2 = iBoneIndex2.get();
    if (b1 && b2) {
        const float bones = (b2->localPosition() - b1->localPosition()).magnitude();
        // The bone distance is the model's length at scale 1: bones 2 apart and a link of 6 give a
        // z scale of 3. Coinciding bones leave the scale alone, avoiding a division by zero.
        if (bones > 0) SetScaleZ((end - start).magnitude() / bones);
        SetPosition(GetBindPosition());
        if (dir.sqrMagnitude() < kEpsilon) return;
        SetForWard(dir);
    } else {
        SetProperty(eInstanceProperty_ParentHide, true);
    }
    SetModelLayer(!HasProperty(eInstanceProperty_ParentHide));
}

void EffectInstance::UpdateLinkTypePos3(uint32_t dwPassed) {
    PATCH_SLOT(kUpdateLinkTypePos3, dwPassed);
    SetProperty(eInstanceProperty_CameraOffseted, false);
    bool hidden = HasProperty(eInstanceProperty_ParentHide);
    const Vector3 start = GetBindPosition();
    Vector3 end = GetTargetPosition();
    // Moves the instance even when a line effect does the drawing, since DrawLink then returns
    // before it sets a position.
    SetPosition(start);
    if (end.x == 0 && end.y == 0 && end.z == 0) hidden = true;
    bool arrived = false;
    end = Advance(start, end, Speed(), dwPassed, true, arrived);
    if (arrived) SetProperty(eInstanceProperty_Arrived, true);
    SetProperty(eInstanceProperty_ParentHide, hidden);
    // Here the direction follows the shortened end, which the minimum reach in Advance keeps
    // distinct from the start.
    const Vector3 dir = (end - start).normalized();
    DrawLink(start, end, dir);
}

void EffectInstance::UpdateLinkTypeDir(uint32_t dwPassed) {
    PATCH_SLOT(kUpdateLinkTypeDir, dwPassed);
    ClientCharacter* src = pSrc.get();
    ClientCharacter* dst = pDst.get();
    // A link needs two different units; a source linked to itself is hidden as well.
    if (!src || !dst || src == dst) SetProperty(eInstanceProperty_ParentHide, true);
    const Vector3 start = GetBindPosition();
    Vector3 end = GetTargetPosition();
    bool arrived = false;
    // No minimum reach is asked for, so at time zero both ends may coincide; the length test below
    // then skips the turn.
    end = Advance(start, end, Speed(), dwPassed, false, arrived);
    if (arrived) SetProperty(eInstanceProperty_Arrived, true);
    if (!bBonesLooked) {
        iBoneIndex1 = FindBoneId("B1");
        iBoneIndex2 = FindBoneId("B2");
        bBonesLooked = true;
    }
    if (iBoneIndex1 && iBoneIndex2) {
        const float m = (end - start).magnitude();
        // The model sits on the full target point at a fixed scale; the advanced end serves only
        // for the direction.
        SetPosition(GetTargetPosition());
        SetScale(0.01f);
        if (m > 0.001f) SetForWard((end - start).normalized());
    } else {
        SetProperty(eInstanceProperty_ParentHide, true);
    }
    SetModelLayer(!HasProperty(eInstanceProperty_ParentHide));
}

void EffectInstance::UpdateLinkTypeMatrix(uint32_t dwPassed) {
    PATCH_SLOT(kUpdateLinkTypeMatrix, dwPassed);
}
