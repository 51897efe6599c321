#pragma once
// The audio system's 3D listener as a component: where its object stands, faces and moves is
// what the listener hears from. Each late frame (and whenever its owner calls Apply after moving
// it) it hands its object's world position, velocity, forward and up vectors to the system's
// listener `listenerIndex`.
#include <cstdint>

#include "engine/Component.h"
#include "engine/Vector3.h"

class AudioListener3D : public Behaviour {
    ENGINE_COMPONENT(AudioListener3D)
    ENGINE_CLONEABLE(AudioListener3D)
public:
    int32_t listenerIndex = 0;  // 0 to 7

    // Hands the object's place to the audio system now. The velocity is the move since the last
    // hand-off of an earlier frame over the time between them (0 until there is one).
    void Apply();

    void onLateFrame() override { Apply(); }
    void onEnabled() override { placed_ = false; }

private:
    bool placed_ = false;   // a hand-off happened since the listener was enabled
    bool hasPrev_ = false;  // ... in an earlier frame than the latest one
    float frameTime_ = 0;   // time of the latest hand-off's frame
    Vector3 last_;          // the latest hand-off's position
    Vector3 prev_;          // the last position of the frame before it
    float prevTime_ = 0;
};
