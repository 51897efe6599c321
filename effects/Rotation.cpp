/*
 * Turns the object each frame by speed times the elapsed time.
 */
#include "effects/Rotation.h"

#include "engine/Time.h"
#include "engine/Transform.h"

void Rotation::onFrame() {
    if (rotation.sqrMagnitude() == 0) return;  // no axis: nothing turns
    transform()->rotate(rotation, speed * Time::deltaTime());
}
