#pragma once
// A graphic that takes touches only inside its own rect while it is active and enabled, and as a
// filter on its object never hides anything once it is switched off.
#include "engine/Graphic.h"
#include "engine/RaycastFilter.h"

class UICanvasRaycastFilter : public Graphic, public RaycastFilter {
    ENGINE_COMPONENT(UICanvasRaycastFilter)
    ENGINE_CLONEABLE(UICanvasRaycastFilter)
public:
    bool isRaycastLocationValid(const Vector2& sp, const Camera* eventCamera) const override;
    bool acceptsRaycast(const Vector2& sp, const Camera* eventCamera) const override {
        return isRaycastLocationValid(sp, eventCamera);
    }
};
