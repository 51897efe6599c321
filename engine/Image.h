// An image: a sprite (or plain colour) drawn over its rect, simple, sliced by the sprite's
// border, tiled, or filled by a fraction along a direction or around a centre. An alpha hit
// threshold narrows ray casts to where the sprite's pixels are opaque enough.
#pragma once

#include "engine/MaskableGraphic.h"
#include "engine/Object.h"
#include "engine/Rect.h"
#include "engine/SpriteAtlas.h"
#include "engine/Vector4.h"

enum class ImageType : uint8_t { Simple = 0, Sliced = 1, Tiled = 2, Filled = 3 };
// Fill origins by method: Horizontal 0 left, 1 right; Vertical 0 bottom, 1 top; Radial90 0 bottom
// left, 1 top left, 2 top right, 3 bottom right (the corner the fill turns about); Radial180 0
// bottom, 1 left, 2 top, 3 right (the edge whose middle it turns about); Radial360 0 bottom, 1
// right, 2 top, 3 left (the side the fill starts from, turning about the centre).
enum class FillMethod : uint8_t { Horizontal = 0, Vertical = 1, Radial90 = 2, Radial180 = 3, Radial360 = 4 };

class Image : public MaskableGraphic {
    ENGINE_COMPONENT(Image)
    ENGINE_CLONEABLE(Image)
public:
    Sprite* sprite() const { return sprite_.get(); }
    void setSprite(Sprite* s);
    // Shown instead of the sprite while set.
    Sprite* overrideSprite() const { return overrideSprite_.get(); }
    void setOverrideSprite(Sprite* s);
    // The sprite drawn: the override sprite when set, else the sprite.
    Sprite* activeSprite() const;

    ImageType type() const { return type_; }
    void setType(ImageType t);
    // Sliced images: whether the middle cell is drawn.
    bool fillCenter() const { return fillCenter_; }
    void setFillCenter(bool on);
    FillMethod fillMethod() const { return fillMethod_; }
    void setFillMethod(FillMethod m);
    // 0..3 (see FillMethod); other values are refused with an error. The horizontal and vertical
    // methods read origins 2 and 3 as 0 and 1.
    int fillOrigin() const { return fillOrigin_; }
    void setFillOrigin(int origin);
    // Kept in 0..1; NaN is refused with an error.
    float fillAmount() const { return fillAmount_; }
    void setFillAmount(float amount);
    // Radial fills: clockwise from the origin (else counter-clockwise).
    bool fillClockwise() const { return fillClockwise_; }
    void setFillClockwise(bool on);
    // Simple and filled images keep the sprite's aspect inside the rect, placed by the pivot.
    bool preserveAspect() const { return preserveAspect_; }
    void setPreserveAspect(bool on);
    // Ray casts hit only where the sprite's alpha is at least this: 0 (default) takes the whole
    // rect, above 1 takes nothing. NaN is refused with an error.
    float alphaHitTestMinimumThreshold() const { return alphaHitThreshold_; }
    void setAlphaHitTestMinimumThreshold(float t);

    // Sizes the rect to the active sprite's pixel size (anchors drawn together at the minimum).
    // Nothing without a sprite.
    void setNativeSize();

    // The rect the image draws in: the rect, narrowed to the sprite's aspect when preserved.
    Rect drawingRect() const;

    Texture2D* mainTexture() const override;
    void populateMesh(VertexHelper& vh) override;
    bool acceptsRaycast(const Vector2& screenPoint, const Camera* eventCamera) const override;

private:
    void addSimple(VertexHelper& vh, const Rect& r, const Vector4& uv) const;
    void addSliced(VertexHelper& vh, const Rect& r) const;
    void addTiled(VertexHelper& vh, const Rect& r, const Vector4& uv) const;
    void addFilled(VertexHelper& vh, const Rect& r, const Vector4& uv) const;
    void addRadial(VertexHelper& vh, const Rect& r, const Vector4& uv) const;
    // The sprite pixel (from the sprite rect's corner) under a local point; false outside.
    bool spritePixelAt(const Vector2& local, Vector2& pixel) const;

    WeakRef<Sprite> sprite_;
    WeakRef<Sprite> overrideSprite_;
    ImageType type_ = ImageType::Simple;
    bool fillCenter_ = true;
    FillMethod fillMethod_ = FillMethod::Radial360;
    int fillOrigin_ = 0;
    float fillAmount_ = 1.0f;
    bool fillClockwise_ = true;
    bool preserveAspect_ = false;
    float alphaHitThreshold_ = 0.0f;
};
