#pragma once
// Clears an animator's "idle" flag while a hero stands inside a trigger area (a scene prop that
// greets the heroes), checking every update interval.
#include "engine/Animator.h"
#include "engine/Collider.h"
#include "engine/Component.h"
#include "engine/SceneObject.h"

class SceneEvent_Hello : public Behaviour {
    ENGINE_COMPONENT(SceneEvent_Hello)
    ENGINE_CLONEABLE(SceneEvent_Hello)

public:
    int idleID = 0;
    WeakRef<Collider> collider;  // set on the template
    WeakRef<Animator> animator;  // set on the template
    bool playerInCollider = false;
    float updateInterval = 0.5f;  // seconds
    float lastUpdateTime = 0;
    WeakRef<SceneObject> testObj;  // optional: stands in for the heroes

    void onStarted() override;
    void onFrame() override;
    void remapReferences(const CloneMap& map) override;

private:
    bool AnyHeroInside(const Bounds& area) const;
};
