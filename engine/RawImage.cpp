/*
 * Shows either a plain texture or a render texture, with each setter emptying the other's
 * reference. Changes mark the graphic dirty, and populateMesh later builds one quad over the rect
 * with the UV rect as its texture corners.
 */
#include "engine/RawImage.h"

#include <cmath>

#include "engine/EngineLog.h"
#include "engine/RectTransform.h"
#include "engine/Texture.h"

void RawImage::setTexture(Texture2D* t) {
    // The other reference must be empty too, or passing null while a render texture is shown would
    // return here and leave it showing.
    if (texture_.get() == t && !renderTexture_.get()) return;
    texture_.reset(t);
    renderTexture_.reset(nullptr);
    setAllDirty();
}

void RawImage::setRenderTexture(RenderTexture* t) {
    if (renderTexture_.get() == t && !texture_.get()) return;
    renderTexture_.reset(t);
    texture_.reset(nullptr);
    setAllDirty();
}

void RawImage::setUvRect(const Rect& r) {
    if (!std::isfinite(r.x) || !std::isfinite(r.y) || !std::isfinite(r.width) || !std::isfinite(r.height)) {
        EngineLog::error("RawImage uv rect must be finite; unchanged");
        return;
    }
    if (r.x == uvRect_.x && r.y == uvRect_.y && r.width == uvRect_.width && r.height == uvRect_.height)
        return;
    uvRect_ = r;
    setVerticesDirty();
}

void RawImage::setNativeSize() {
    RectTransform* rt = rectTransform();
    int w = 0, h = 0;
    if (Texture2D* t = texture_.get()) {
        w = t->width();
        h = t->height();
    } else if (RenderTexture* r = renderTexture_.get()) {
        w = r->width();
        h = r->height();
    }
    if ((w == 0 && h == 0) || !rt) return;
    // With the anchors together their span is zero, so the size delta is the whole size: a 256x128
    // texture with a UV rect 0.5 wide and 1 high gives 128x128.
    rt->setAnchorMax(rt->anchorMin());
    rt->setSizeDelta(Vector2(w * uvRect_.width, h * uvRect_.height));
    setAllDirty();
}

Texture2D* RawImage::mainTexture() const {
    if (Texture2D* t = texture_.get()) return t;
    return whiteTexture();
}

void RawImage::populateMesh(VertexHelper& vh) {
    vh.clear();
    RectTransform* rt = rectTransform();
    if (!rt) return;
    const Rect r = rt->rect();
    addRectQuad(vh, r.x, r.y, r.x + r.width, r.y + r.height,
                {uvRect_.x, uvRect_.y, uvRect_.x + uvRect_.width, uvRect_.y + uvRect_.height});
}
