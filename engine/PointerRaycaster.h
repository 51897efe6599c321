// A source of pointer hits besides the interface graphics: a ray caster for colliders registers
// itself with the event system while it is enabled (EventSystem::addRaycaster), and its hits are
// sorted in with the graphics' and receive the same pointer events.
#pragma once

#include <vector>

#include "engine/RaycastResult.h"
#include "engine/Vector2.h"

class PointerRaycaster {
public:
    virtual ~PointerRaycaster() = default;
    // Appends what lies under the screen point (any order; the event system sorts). Each hit
    // needs object, camera, distance and overlay = false.
    virtual void raycast(const Vector2& screenPoint, std::vector<RaycastResult>& out) = 0;
};
