#pragma once
// Moves its object forward at a constant speed once a start delay has passed; every enabling starts
// the run again from the place and turn the object had when it was created.
#include "engine/Component.h"
#include "engine/Vector3.h"

class EffectMove : public Behaviour {
    ENGINE_COMPONENT(EffectMove)
    ENGINE_CLONEABLE(EffectMove)

public:
    float moveSpeed = 1;
    Vector3 startPos;       // local position at creation
    Vector3 startRotation;  // local Euler angles at creation
    float delayTime = 1;    // seconds; a particle system's start-delay multiplier when it has one
    float curDelatyTime = 0;
    float startRuntime = 0;  // engine time at which the movement starts

    void onCreated() override;
    void onEnabled() override;
    void onFrame() override;
};
