/*
 * Samples the object's transform into one listener's attributes, keeping the positions of two
 * frames so that a velocity can be derived.
 */
#include "kits/audio/AudioListener3D.h"

#include <cmath>

#include "engine/Time.h"
#include "engine/Transform.h"
#include "kits/audio/AudioSystem.h"

void AudioListener3D::Apply() {
    Transform* t = transform();
    if (t == nullptr) return;
    Attributes3D a;
    a.position = t->position();
    a.forward = t->forward();
    a.up = t->up();
    const float now = Time::time();
    if (!placed_) {
        hasPrev_ = false;
    } else if (now != frameTime_) {
        // Skipped for a second hand-off at the same time, which would otherwise measure against
        // its own frame.
        prev_ = last_;
        prevTime_ = frameTime_;
        hasPrev_ = true;
    }
    placed_ = true;
    frameTime_ = now;
    last_ = a.position;
    const float dt = now - prevTime_;
    if (hasPrev_ && dt > 0 && std::isfinite(dt)) a.velocity = (a.position - prev_) * (1.0f / dt);
    AudioSystem::instance().setListenerAttributes(listenerIndex, a);
}
