#pragma once
// Spins its object about a local axis at a fixed speed; effect templates may carry it.
#include "engine/Component.h"
#include "engine/Vector3.h"

class Rotation : public Behaviour {
    ENGINE_COMPONENT(Rotation)
    ENGINE_CLONEABLE(Rotation)

public:
    Vector3 rotation;  // the axis
    float speed = 0;   // degrees per second

    void onFrame() override;
};
