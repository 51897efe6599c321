/*
 * Eases twice on the way from accelerometer to pose: onLateFrame first moves the stored angles
 * toward the reading, then moves the target toward its rest pose plus those angles. The rest pose
 * comes from setTager, so a target must be set through it or be present at onCreated.
 */
#include "ui/MobileScreenOrientation.h"

#include "engine/CloneMap.h"
#include "engine/Input.h"
#include "engine/MathUtil.h"
#include "engine/Quaternion.h"
#include "engine/SceneObject.h"
#include "engine/Time.h"
#include "engine/Transform.h"

namespace {
float lerp(float a, float b, float t) {
    return a + (b - a) * t;
}
// The share of the gap closed each frame, whatever its length: from 0 toward 35 the angle goes 7,
// then 12.6.
constexpr float kSmoothing = 0.2f;
}  // namespace

// The pose held at this moment becomes the rest pose, so a target that is already tilted keeps
// that tilt as its rest.
void MobileScreenOrientation::setTager(SceneObject* target) {
    tager_ = target;
    if (!target) return;
    startPosition_ = target->transform()->localPosition();
    startRotation_ = target->transform()->localEulerAngles();
}

void MobileScreenOrientation::onCreated() {
    tagerTransform_ = Vector3{};
    tagerPos_ = Vector3{};
    setTager(tager_.get());
}

// Clearing the smoothed angles makes the tilt build up from zero when the component is enabled
// again.
void MobileScreenOrientation::onDisabled() {
    tagerTransform_ = Vector3{};
    tagerPos_ = Vector3{};
    transform()->setLocalEulerAngles(Vector3{});
}

void MobileScreenOrientation::remapReferences(const CloneMap& map) {
    tager_ = map.remap(tager_);
}

void MobileScreenOrientation::onLateFrame() {
    SceneObject* target = tager_.get();
    if (!target) return;
    const Vector3 a = Input::acceleration();
    mobileOrientation_ = a;
    Vector3& T = tagerTransform_;
    const Vector3& R = ReversePosition;
    const SetUp& s = setUp;
    const float turn = a.x > 0 ? s.maxturnSpeed : s.minturnSpeed;
    const float tiltY = a.y > 0 ? s.maxTilt : s.minTilt;
    const float tiltZ = a.z > 0 ? s.maxTilt : s.minTilt;
    const float yaw = -(a.x * turn * R.y);
    using A = MotionAxial;
    const A p = motionAxial1, q = motionAxial2;
    // Matches two axes in either order.
    auto pair = [&](A u, A v) { return (p == u && q == v) || (p == v && q == u); };
    if (p == A::None && q == A::None) return;  // the target is not moved either
    if (p == A::All && q == A::All) {
        T.y = lerp(T.y, yaw, kSmoothing);
        T.x = lerp(T.x, s.maxTilt * a.y * R.x, kSmoothing);
        T.z = lerp(T.z, s.maxTilt * a.z * R.z, kSmoothing);
    } else if (p == A::All || p == A::None) {
        // No update with one of the pair all or none.
    } else if (pair(A::x, A::z)) {
        T.x = lerp(T.x, s.maxTilt * a.y * R.x, kSmoothing);
        T.z = lerp(T.z, -(s.maxTilt * a.z * R.z), kSmoothing);
    } else if (pair(A::x, A::y)) {
        T.y = lerp(T.y, yaw, kSmoothing);
        T.x = lerp(T.x, tiltY * a.y * R.x, kSmoothing);
    } else if (p == A::x && q == A::None) {
        T.x = lerp(T.x, a.y * tiltY * R.x, kSmoothing);
    } else if (pair(A::y, A::z)) {
        T.y = lerp(T.y, yaw, kSmoothing);
        T.z = lerp(T.z, -(tiltZ * a.z * R.z), kSmoothing);
    } else if (p == A::y && q == A::None) {
        T.y = lerp(T.y, yaw, kSmoothing);
    } else if (p == A::z && q == A::None) {
        T.z = lerp(T.z, -(a.z * tiltZ * R.z), kSmoothing);
    }
    // Yaw shifts sideways and pitch shifts vertically with its sign turned: angles (10, -17.5, 0)
    // give (-17.5, -10, 0).
    tagerPos_ = Vector3{T.y, -T.x, T.z};
    Transform* t = target->transform();
    // At sensitivity 15, a frame of 1/60 s covers a quarter of the way; from 1/15 s on, the clamp
    // stops it at the goal.
    const float f = MathUtil::clamp01(Time::deltaTime() * s.sensitivity);
    if (motionMode == MotionMode::Postion || motionMode == MotionMode::All)
        t->setLocalPosition(Vector3::lerp(t->localPosition(), startPosition_ + tagerPos_ * s.posRate, f));
    if (motionMode == MotionMode::Rotation || motionMode == MotionMode::All)
        t->setLocalRotation(Quaternion::slerp(t->localRotation(), Quaternion::euler(startRotation_ + T), f));
}
