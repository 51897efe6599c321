#pragma once
// An image under the fish-eye filter of the interface camera: a touch is mapped back through the
// same distortion the filter applies to the picture and hits when it falls in a rect of realSize
// centred on the image, so a touch lands on what is drawn under the finger.
#include "engine/FishEyeFilter.h"
#include "engine/Image.h"
#include "engine/Object.h"
#include "engine/RectTransform.h"
#include "engine/Vector2.h"

class FishImage : public Image {
    ENGINE_COMPONENT(FishImage)
    ENGINE_CLONEABLE(FishImage)
public:
    Vector2 realSize;
    WeakRef<RectTransform> rectTrs;  // the interface canvas
    WeakRef<FishEyeFilter> fe;

    // Defaults rectTrs and fe from the atlas manager when it exists (each only when unset).
    void onStarted() override;
    bool acceptsRaycast(const Vector2& screenPoint, const Camera* eventCamera) const override;
    // The undistorted canvas point of a canvas point; the point itself without a canvas rect of
    // some width and height.
    Vector2 GetFishPoint(const Vector2& point) const;
    void remapReferences(const CloneMap& map) override;
};
