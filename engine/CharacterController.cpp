/*
 * Derives a character's world capsule and moves it. move() shifts the transform first and then
 * asks worldSegment() for the capsule, so the ground probe starts from the new position.
 */
#include "engine/CharacterController.h"

#include <algorithm>
#include <cmath>

#include "engine/EngineLog.h"
#include "engine/Physics.h"
#include "engine/Transform.h"

void CharacterController::worldSegment(Vector3& a, Vector3& b, float& radius) const {
    const Transform* t = transform();
    Vector3 scale = t ? t->lossyScale() : Vector3::one();
    scale = {std::fabs(scale.x), std::fabs(scale.y), std::fabs(scale.z)};
    radius = std::fabs(radius_) * std::max(scale.x, scale.z);
    // The height is at least two radii, so reach cannot go negative: at scale 1, radius 0.5 and
    // height 2 give a reach of 0.5, while height 0.5 gives 0, a sphere.
    const float height = std::max(std::fabs(height_) * scale.y, 2.0f * radius);
    const Vector3 up = t ? t->up() : Vector3::up();
    const Vector3 c = t ? t->transformPoint(center_) : center_;
    const float reach = height * 0.5f - radius;
    a = c - up * reach;
    b = c + up * reach;
}

uint8_t CharacterController::move(const Vector3& motion) {
    if (!std::isfinite(motion.x) || !std::isfinite(motion.y) || !std::isfinite(motion.z)) {
        EngineLog::error("CharacterController move needs a finite motion; nothing moved");
        // isGrounded() and lastMotion() keep their earlier values on this path.
        return CollisionFlags::None;
    }
    Transform* t = transform();
    if (!t) return CollisionFlags::None;
    t->setPosition(t->position() + motion);
    lastMotion_ = motion;
    // Probe straight down from just inside the bottom cap: the capsule itself contains the probe's
    // origin, so only other colliders can answer.
    Vector3 a, b;
    float r;
    worldSegment(a, b, r);
    const Vector3 down = -(t->up());
    const float skin = std::max(skinWidth_, 0.0f);
    const Vector3 bottom = a + down * r;
    const float inset = std::min(skin, r) * 0.5f;
    const Ray probe(bottom - down * inset, down);
    // With radius 0.5 and skin 0.08 the inset is 0.04 and the ray 0.12 long, so it ends 0.08 below
    // the bottom.
    grounded_ = Physics::raycast(probe, inset + skin);
    return grounded_ ? CollisionFlags::Below : CollisionFlags::None;
}
