// A graphic that masks above it clip: a Mask (stencil-style, clips to its graphic's rect) or a
// RectMask (clips to its rect) on any parent object. Clipping here means what a headless toolkit
// can honour: ray casts outside a mask miss, a graphic wholly outside a rect mask is culled, and
// the stencil depth (the count of masks above) is known for a renderer. Vertices are not trimmed.
#pragma once

#include "engine/Graphic.h"

class MaskableGraphic : public Graphic {
    ENGINE_COMPONENT(MaskableGraphic)
    ENGINE_CLONEABLE(MaskableGraphic)
public:
    // Whether masks above clip this graphic (true by default).
    bool maskable() const { return maskable_; }
    void setMaskable(bool on);

    // Enabled masks (Mask) on the parents, stopping at the canvas that draws this graphic.
    int stencilDepth() const;
    // Whether an enabled rect mask above shares no area with this graphic's rect (in the mask's
    // plane), so nothing of it shows.
    bool isCulled() const;
    // Whether a screen point falls outside an enabled Mask or RectMask above.
    bool isClippedAt(const Vector2& screenPoint) const;

    bool acceptsRaycast(const Vector2& screenPoint, const Camera*) const override {
        return !isClippedAt(screenPoint);
    }

private:
    bool maskable_ = true;
};
