/*
 * Stores the line's points and turns them into a box in the object's space. Every access by index
 * is checked against the current count, so the count must be set before single points are written,
 * while reads and writes out of range are logged and leave the list alone.
 */
#include "engine/LineRenderer.h"

#include <string>

#include "engine/EngineLog.h"
#include "engine/Transform.h"

void LineRenderer::setPositionCount(int n) {
    if (n < 0) {
        EngineLog::error("line position count " + std::to_string(n) + " is refused");
        return;
    }
    positions_.resize(static_cast<size_t>(n));
}

void LineRenderer::setPosition(int index, const Vector3& p) {
    if (index < 0 || index >= positionCount()) {
        EngineLog::error("line position " + std::to_string(index) + " is outside the " +
                         std::to_string(positionCount()) + " points; nothing is set");
        return;
    }
    positions_[static_cast<size_t>(index)] = p;
}

Vector3 LineRenderer::getPosition(int index) const {
    if (index < 0 || index >= positionCount()) {
        EngineLog::error("line position " + std::to_string(index) + " is outside the " +
                         std::to_string(positionCount()) + " points");
        return Vector3::zero();
    }
    return positions_[static_cast<size_t>(index)];
}

Bounds LineRenderer::localBounds() const {
    if (positions_.empty()) return Bounds();
    const Transform* t = transform();
    // With an unrotated, unscaled object at x = 10, a world point at x = 12 becomes 2.
    auto local = [&](const Vector3& p) { return useWorldSpace && t ? t->inverseTransformPoint(p) : p; };
    // Starting from the first point keeps the origin out of the box unless the line reaches it.
    Bounds b(local(positions_[0]), Vector3::zero());
    for (const Vector3& p : positions_) b.encapsulate(local(p));
    return b;
}
