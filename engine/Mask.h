// Masks: a parent object whose children's maskable graphics are clipped to its rect. Mask works as
// a stencil: it needs a graphic beside it (whose shape is the mask) and may hide that graphic's
// own drawing; RectMask clips to its rect alone. See MaskableGraphic for what clipping does.
#pragma once

#include "engine/Component.h"
#include "engine/Rect.h"
#include "engine/Vector2.h"

class Graphic;
class RectTransform;

class Mask : public Behaviour {
    ENGINE_COMPONENT(Mask)
    ENGINE_CLONEABLE(Mask)
public:
    // Whether the mask's own graphic is drawn (it masks either way).
    bool showMaskGraphic() const { return showMaskGraphic_; }
    void setShowMaskGraphic(bool on);
    // The graphic on the same object, or null.
    Graphic* graphic() const;
    // Masks only while active and enabled, on an object with a rect transform and a graphic.
    bool isMasking() const;
    // Whether the screen point lies in the mask's rect, seen through its canvas's camera.
    bool containsScreenPoint(const Vector2& screenPoint) const;

    void onEnabled() override { markMaskedDirty(); }
    void onDisabled() override { markMaskedDirty(); }

private:
    // The maskable graphics below (and the mask's own graphic) change how they draw.
    void markMaskedDirty();
    bool showMaskGraphic_ = true;
};

class RectMask : public Behaviour {
    ENGINE_COMPONENT(RectMask)
    ENGINE_CLONEABLE(RectMask)
public:
    // Masks only while active and enabled on an object with a rect transform.
    bool isMasking() const;
    // The clipping rect, in the mask's local space.
    Rect clipRect() const;
    bool containsScreenPoint(const Vector2& screenPoint) const;
    // Whether the other rect, taken into this mask's plane, shares area with the clipping rect.
    bool overlaps(const RectTransform& other) const;

    void onEnabled() override { markMaskedDirty(); }
    void onDisabled() override { markMaskedDirty(); }

private:
    void markMaskedDirty();
};
