// A rigid body's settings and state as data: mass, drag, gravity and kinematic switches, velocity,
// constraints. Headless: no simulation moves it; the values are held for whoever reads them.
#pragma once

#include <cstdint>

#include "engine/Component.h"
#include "engine/Vector3.h"

// Bits of Rigidbody::constraints: axes the body may not move along or turn about.
struct RigidbodyConstraints {
    static constexpr uint8_t None = 0;
    static constexpr uint8_t FreezePositionX = 1;
    static constexpr uint8_t FreezePositionY = 2;
    static constexpr uint8_t FreezePositionZ = 4;
    static constexpr uint8_t FreezeRotationX = 8;
    static constexpr uint8_t FreezeRotationY = 16;
    static constexpr uint8_t FreezeRotationZ = 32;
    static constexpr uint8_t FreezePosition = 7;
    static constexpr uint8_t FreezeRotation = 56;
    static constexpr uint8_t FreezeAll = 63;
};

class Rigidbody : public Component {
    ENGINE_COMPONENT(Rigidbody)
    ENGINE_CLONEABLE(Rigidbody)
public:
    float mass() const { return mass_; }
    // Positive and finite; other values are refused with an error.
    void setMass(float m);
    float drag() const { return drag_; }
    void setDrag(float d);  // >= 0
    float angularDrag() const { return angularDrag_; }
    void setAngularDrag(float d);  // >= 0
    bool useGravity() const { return useGravity_; }
    void setUseGravity(bool on) { useGravity_ = on; }
    bool isKinematic() const { return isKinematic_; }
    void setKinematic(bool on) { isKinematic_ = on; }
    bool detectCollisions() const { return detectCollisions_; }
    void setDetectCollisions(bool on) { detectCollisions_ = on; }
    const Vector3& velocity() const { return velocity_; }
    void setVelocity(const Vector3& v) { velocity_ = v; }
    const Vector3& angularVelocity() const { return angularVelocity_; }
    void setAngularVelocity(const Vector3& v) { angularVelocity_ = v; }
    uint8_t constraints() const { return constraints_; }
    // RigidbodyConstraints bits; unknown bits are refused with an error.
    void setConstraints(uint8_t bits);

private:
    float mass_ = 1.0f;
    float drag_ = 0.0f;
    float angularDrag_ = 0.05f;
    bool useGravity_ = true;
    bool isKinematic_ = false;
    bool detectCollisions_ = true;
    Vector3 velocity_;
    Vector3 angularVelocity_;
    uint8_t constraints_ = RigidbodyConstraints::None;
};
