/*
 * Works out the position afresh each frame from the engine time since the start, not by adding up
 * steps, so the frame rate does not change the distance.
 */
#include "effects/EffectMove.h"

#include <algorithm>

#include "engine/ParticleSystem.h"
#include "engine/SceneObject.h"
#include "engine/Time.h"
#include "engine/Transform.h"

void EffectMove::onCreated() {
    startPos = transform()->localPosition();
    startRotation = transform()->localEulerAngles();
    if (const ParticleSystem* ps = sceneObject()->get<ParticleSystem>())
        delayTime = ps->main().startDelayMultiplier();
}

void EffectMove::onEnabled() {
    curDelatyTime = delayTime;
    startRuntime = Time::time() + delayTime;
    transform()->setLocalPosition(startPos);
    transform()->setLocalEulerAngles(startRotation);
}

void EffectMove::onFrame() {
    // Clamped to 0 during the delay, which holds the object at startPos.
    const float moving = std::max(0.0f, Time::time() - startRuntime);
    transform()->setLocalPosition(startPos + transform()->forward() * (moveSpeed * moving));
}
