// A graphic that shows a texture (any texture, no sprite) through a UV rect.
#pragma once

#include "engine/MaskableGraphic.h"
#include "engine/Object.h"
#include "engine/Rect.h"
#include "engine/RenderTexture.h"
#include "engine/Texture.h"

class RawImage : public MaskableGraphic {
    ENGINE_COMPONENT(RawImage)
    ENGINE_CLONEABLE(RawImage)
public:
    Texture2D* texture() const { return texture_.get(); }
    // Shows a plain texture; clears a render texture shown before.
    void setTexture(Texture2D* t);
    // A camera's render texture shown instead (cameras draw into it); clears a plain texture.
    // Headless it has no pixels, so mainTexture() stays the white texture while it is shown.
    RenderTexture* renderTexture() const { return renderTexture_.get(); }
    void setRenderTexture(RenderTexture* t);
    // Whether either kind of texture is shown.
    bool hasTexture() const { return texture_.get() || renderTexture_.get(); }
    // The part of the texture shown, in fractions: (0, 0, 1, 1) by default. Non-finite values are
    // refused with an error.
    const Rect& uvRect() const { return uvRect_; }
    void setUvRect(const Rect& r);
    // Sizes the rect to the (render) texture's pixels times the UV rect's size; nothing without a texture.
    void setNativeSize();

    // The texture, or the white texture without one.
    Texture2D* mainTexture() const override;
    void populateMesh(VertexHelper& vh) override;

private:
    WeakRef<Texture2D> texture_;
    WeakRef<RenderTexture> renderTexture_;
    Rect uvRect_{0, 0, 1, 1};
};
