/*
 * Holds a distortion value that stays unchanged when a non-finite one is refused, and looks up its
 * camera on each call.
 */
#include "engine/FishEyeFilter.h"

#include <cmath>

#include "engine/Camera.h"
#include "engine/EngineLog.h"
#include "engine/SceneObject.h"

void FishEyeFilter::setDistortion(float d) {
    if (!std::isfinite(d)) {
        EngineLog::error("Fish-eye distortion must be finite");
        return;
    }
    distortion_ = d;
}

Camera* FishEyeFilter::camera() const {
    const SceneObject* o = sceneObject();
    return o ? o->get<Camera>() : nullptr;
}
