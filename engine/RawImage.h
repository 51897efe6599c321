// A graphic that shows a texture (any texture, no sprite) through a UV rect.
#pragma once

#include "engine/MaskableGraphic.h"
#include "engine/Object.h"
#include "engine/Rect.h"
#include "engine/Texture.h"

class RawImage : public MaskableGraphic {
    ENGINE_COMPONENT(RawImage)
    ENGINE_CLONEABLE(RawImage)
public:
    Texture2D* texture() const { return texture_.get(); }
    void setTexture(Texture2D* t);
    // The part of the texture shown, in fractions: (0, 0, 1, 1) by default. Non-finite values are
    // refused with an error.
    const Rect& uvRect() const { return uvRect_; }
    void setUvRect(const Rect& r);
    // Sizes the rect to the texture's pixels times the UV rect's size; nothing without a texture.
    void setNativeSize();

    // The texture, or the white texture without one.
    Texture2D* mainTexture() const override;
    void populateMesh(VertexHelper& vh) override;

private:
    WeakRef<Texture2D> texture_;
    Rect uvRect_{0, 0, 1, 1};
};
