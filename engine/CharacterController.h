// A character controller: an upright capsule collider (along the object's up axis) that scripts
// move by a motion vector. It is a collider, so ray casts and overlap tests find it.
// Partial: move() translates the object by the whole motion without stopping or sliding at other
// colliders (no contact resolution); afterwards isGrounded() answers whether another collider
// lies within the skin width below the capsule's bottom.
#pragma once

#include <cstdint>

#include "engine/Collider.h"

// Bits that move() answers.
struct CollisionFlags {
    static constexpr uint8_t None = 0;
    static constexpr uint8_t Sides = 1;
    static constexpr uint8_t Above = 2;
    static constexpr uint8_t Below = 4;
};

class CharacterController : public SegmentCollider {
    ENGINE_COMPONENT(CharacterController)
    ENGINE_CLONEABLE(CharacterController)
public:
    const Vector3& center() const { return center_; }
    void setCenter(const Vector3& c) { center_ = c; }
    float radius() const { return radius_; }
    void setRadius(float r) { radius_ = r; }
    float height() const { return height_; }
    void setHeight(float h) { height_ = h; }
    // In degrees; held as data.
    float slopeLimit() const { return slopeLimit_; }
    void setSlopeLimit(float degrees) { slopeLimit_ = degrees; }
    float stepOffset() const { return stepOffset_; }
    void setStepOffset(float v) { stepOffset_ = v; }
    float skinWidth() const { return skinWidth_; }
    void setSkinWidth(float v) { skinWidth_ = v; }

    // Moves the object by motion (world units); non-finite motions are refused with an error and
    // move nothing. Answers CollisionFlags::Below when grounded afterwards, else None.
    uint8_t move(const Vector3& motion);
    // Set by the last move (false before any).
    bool isGrounded() const { return grounded_; }
    // The last motion moved (world units).
    const Vector3& lastMotion() const { return lastMotion_; }

    void worldSegment(Vector3& a, Vector3& b, float& radius) const override;

private:
    Vector3 center_;
    float radius_ = 0.5f;
    float height_ = 2.0f;
    float slopeLimit_ = 45.0f;
    float stepOffset_ = 0.3f;
    float skinWidth_ = 0.08f;
    bool grounded_ = false;
    Vector3 lastMotion_;
};
