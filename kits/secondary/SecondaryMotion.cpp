/*
 * Stores tuning values through one shared check and falls back to the component's own transform
 * when no root is set.
 */
#include "kits/secondary/SecondaryMotion.h"

#include <cmath>

#include "engine/CloneMap.h"
#include "engine/EngineLog.h"
#include "engine/MathUtil.h"
#include "engine/Transform.h"

namespace {
void setTuning(float& field, float v, const char* name) {
    // Infinities pass on to the clamp and become 0 or 1; NaN would not, so the old value stays.
    if (std::isnan(v)) {
        EngineLog::error(std::string("secondary motion: ") + name + " must be a number");
        return;
    }
    field = MathUtil::clamp01(v);
}
}  // namespace

Transform* SecondaryMotion::root() const {
    Transform* r = root_.get();
    return r ? r : transform();
}

void SecondaryMotion::setDamping(float v) {
    setTuning(damping_, v, "damping");
}
void SecondaryMotion::setElasticity(float v) {
    setTuning(elasticity_, v, "elasticity");
}
void SecondaryMotion::setStiffness(float v) {
    setTuning(stiffness_, v, "stiffness");
}
void SecondaryMotion::setInertia(float v) {
    setTuning(inertia_, v, "inertia");
}

// Without this a copy could keep pointing at its source's bone.
void SecondaryMotion::remapReferences(const CloneMap& map) {
    root_ = map.remap(root_);
}
