// Something an interface draws in its rect: a colour and whether it takes pointer ray casts.
// Widgets derive from it (images, texts, raw images) and narrow the hit test where they filter
// (alpha hit threshold, masks).
#pragma once

#include "engine/Color.h"
#include "engine/Component.h"
#include "engine/Vector2.h"

#include <string>
#include <utility>

class Camera;
class Canvas;
class RectTransform;

class Graphic : public Behaviour {
    ENGINE_COMPONENT(Graphic)
    ENGINE_CLONEABLE(Graphic)
public:
    const Color& color() const { return color_; }
    void setColor(const Color& c) { color_ = c; }
    bool raycastTarget() const { return raycastTarget_; }
    void setRaycastTarget(bool on) { raycastTarget_ = on; }

    // Null when the object has no rect transform.
    RectTransform* rectTransform() const;
    // The nearest enabled canvas on the object or above it; null when it is under none.
    Canvas* canvas() const;

    // Whether a ray cast at this screen point, already inside the rect, hits this graphic.
    // eventCamera is the camera its canvas is seen through (null for canvases drawn over the
    // screen). The plain graphic takes its whole rect. Filter components on the object and its
    // parents are asked besides (engine/RaycastFilter.h).
    virtual bool acceptsRaycast(const Vector2& screenPoint, const Camera* eventCamera) const { return true; }

private:
    Color color_{1, 1, 1, 1};
    bool raycastTarget_ = true;
};

// The simplest graphic: a rect filled with its colour.
class Image : public Graphic {
    ENGINE_COMPONENT(Image)
    ENGINE_CLONEABLE(Image)
};

// A graphic that shows a line of text. Layout and glyphs come with the text generator; for now it
// keeps the text that scripts and widgets set.
class Text : public Graphic {
    ENGINE_COMPONENT(Text)
    ENGINE_CLONEABLE(Text)
public:
    const std::string& text() const { return text_; }
    void setText(std::string t) { text_ = std::move(t); }

private:
    std::string text_;
};
