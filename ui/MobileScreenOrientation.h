#pragma once
// Tilts or shifts a target object by the device's accelerometer: every late frame the reading is
// turned into smoothed angles (which axes drive what is set by an axis pair), and the target's
// local pose moves toward its rest pose plus those angles (as a rotation, a position offset, or
// both).
#include "engine/Component.h"
#include "engine/Object.h"
#include "engine/Vector3.h"

class SceneObject;

enum class MotionAxial : int { All = 1, None = 2, x = 3, y = 4, z = 5 };
enum class MotionMode : int { Postion = 1, Rotation = 2, All = 3 };

// Tuning of the tilt.
struct SetUp {
    float sensitivity = 15;
    float maxturnSpeed = 35;
    float minturnSpeed = 35;
    float maxTilt = 35;
    float minTilt = 35;
    float posRate = 1.5f;
};

class MobileScreenOrientation : public Behaviour {
    ENGINE_COMPONENT(MobileScreenOrientation)
    ENGINE_CLONEABLE(MobileScreenOrientation)
public:
    MotionAxial motionAxial1 = MotionAxial::y;
    MotionAxial motionAxial2 = MotionAxial::None;
    MotionMode motionMode = MotionMode::Rotation;
    SetUp setUp;
    Vector3 ReversePosition{1, 1, 1};

    SceneObject* tager() const { return tager_.get(); }
    // Also takes the target's local position and Euler angles as the rest pose.
    void setTager(SceneObject* target);

    const Vector3& m_MobileOrientation() const { return mobileOrientation_; }
    const Vector3& m_tagerTransform() const { return tagerTransform_; }
    const Vector3& m_tagerPos() const { return tagerPos_; }
    const Vector3& m_startPosition() const { return startPosition_; }
    const Vector3& m_startRotation() const { return startRotation_; }

    void onCreated() override;
    void onLateFrame() override;
    void onDisabled() override;
    void remapReferences(const CloneMap& map) override;

private:
    WeakRef<SceneObject> tager_;
    Vector3 mobileOrientation_;
    Vector3 tagerTransform_;
    Vector3 tagerPos_;
    Vector3 startPosition_;
    Vector3 startRotation_;
};
