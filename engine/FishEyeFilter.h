// The fish-eye image filter of a camera: one distortion value applied to the whole picture the
// camera on the same object draws. 0.5 leaves the picture as it is, above it the picture bulges
// out from the centre, below it pinches in. Headless: the value is held for whoever maps points
// through the same distortion (hit tests of distorted interfaces).
#pragma once

#include "engine/Component.h"

class Camera;

class FishEyeFilter : public Behaviour {
    ENGINE_COMPONENT(FishEyeFilter)
    ENGINE_CLONEABLE(FishEyeFilter)
public:
    static constexpr float kNoDistortion = 0.5f;

    float distortion() const { return distortion_; }
    // Refused (with an error) unless finite.
    void setDistortion(float d);
    // The camera the filter sits with, or null.
    Camera* camera() const;

private:
    float distortion_ = kNoDistortion;
};
