#pragma once
// Hides its object when it starts and shows it again after `delayTime` seconds of game time.
#include "engine/Component.h"

class Delay : public Behaviour {
    ENGINE_COMPONENT(Delay)
    ENGINE_CLONEABLE(Delay)

public:
    float delayTime = 1.0f;

    void onStarted() override;
};
