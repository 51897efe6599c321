// Lets objects with colliders take pointer events: put it beside a camera; while it is enabled the
// event system casts every pointer through that camera into the physics scene (engine/Physics.h),
// and each collider hit is sorted in with the interface hits (they come after overlays and, at
// sorting order 0, by distance). The events go to the collider's object and up its parents, as
// for graphics.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/Component.h"
#include "engine/PointerRaycaster.h"

class Camera;

class PhysicsRaycaster : public Behaviour, public PointerRaycaster {
    ENGINE_COMPONENT(PhysicsRaycaster)
    ENGINE_CLONEABLE(PhysicsRaycaster)
public:
    // Layers (bit n for layer n) whose colliders take events, within the camera's culling mask;
    // every layer by default.
    int32_t eventMask() const { return eventMask_; }
    void setEventMask(int32_t mask) { eventMask_ = mask; }
    // At most this many hits per cast, nearest first; refused below 1.
    int maxHits() const { return maxHits_; }
    void setMaxHits(int n);

    // Null when its object has no camera (then it casts nothing).
    Camera* eventCamera() const;

    // Hits between the camera's near and far planes, for a point inside the camera's pixels.
    void raycast(const Vector2& screenPoint, std::vector<RaycastResult>& out) override;

    void onEnabled() override;
    void onDisabled() override;

private:
    int32_t eventMask_ = -1;
    int maxHits_ = 64;
};
