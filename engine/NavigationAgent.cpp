/*
 * Checks points for NaN and infinity before they become an agent's destination or its object's
 * position.
 */
#include "engine/NavigationAgent.h"

#include <cmath>

#include "engine/EngineLog.h"
#include "engine/Transform.h"

namespace {
bool finite(const Vector3& p) {
    return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z);
}
}  // namespace

bool NavigationAgent::setDestination(const Vector3& p) {
    // A refused point leaves any earlier destination in force.
    if (!finite(p)) {
        EngineLog::error("NavigationAgent destination must be a finite point; refused");
        return false;
    }
    destination_ = p;
    hasDestination_ = true;
    return true;
}

bool NavigationAgent::warp(const Vector3& p) {
    Transform* t = transform();
    if (!t || !finite(p)) return false;
    t->setPosition(p);
    // Otherwise the old destination would still be reported after the jump.
    hasDestination_ = false;
    return true;
}
