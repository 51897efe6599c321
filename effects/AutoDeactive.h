#pragma once
// Destroys its object once it has lived a delay (effect templates that clean up after themselves).
#include "engine/Component.h"

class AutoDeactive : public Behaviour {
    ENGINE_COMPONENT(AutoDeactive)
    ENGINE_CLONEABLE(AutoDeactive)

public:
    float DestroyDelay = 1;  // seconds
    float m_timer = 0;

    void onFrame() override;
};
