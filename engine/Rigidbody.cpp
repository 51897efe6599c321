/*
 * Guards the setters that can refuse a value: a refused one is logged and the field keeps what it
 * held.
 */
#include "engine/Rigidbody.h"

#include <cmath>
#include <string>

#include "engine/EngineLog.h"

void Rigidbody::setMass(float m) {
    // Written as a negated test so NaN, which fails every comparison, is refused too.
    if (!(m > 0.0f) || !std::isfinite(m)) {
        EngineLog::error("Rigidbody mass must be positive and finite; " + std::to_string(m) + " is refused");
        return;
    }
    mass_ = m;
}

void Rigidbody::setDrag(float d) {
    if (!(d >= 0.0f)) {
        EngineLog::error("Rigidbody drag must not be negative; refused");
        return;
    }
    drag_ = d;
}

void Rigidbody::setAngularDrag(float d) {
    if (!(d >= 0.0f)) {
        EngineLog::error("Rigidbody angular drag must not be negative; refused");
        return;
    }
    angularDrag_ = d;
}

void Rigidbody::setConstraints(uint8_t bits) {
    // FreezeAll is 63, so 64 leaves a bit over and is refused, while 63 passes.
    if (bits & ~RigidbodyConstraints::FreezeAll) {
        EngineLog::error("Rigidbody constraints " + std::to_string(bits) + " have unknown bits; refused");
        return;
    }
    constraints_ = bits;
}
