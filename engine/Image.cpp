/*
 * Turns a sprite, or a plain colour when there is none, into a mesh that fills the element's rect
 * in one of four ways: simple, sliced, tiled or filled. The setters store a value and mark the
 * graphic dirty only when it changed; populateMesh later builds the geometry from those fields.
 * Hit testing goes the other way, from a screen point to a local point to a sprite pixel whose
 * alpha decides. Both directions start from drawingRect, so a change there moves the picture and
 * its hit area together.
 */
#include "engine/Image.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "engine/EngineLog.h"
#include "engine/MathUtil.h"
#include "engine/RectTransform.h"
#include "engine/SpriteAtlas.h"
#include "engine/Texture.h"

namespace {
constexpr float kPi = 3.14159265358979f;
// More tiles than this would flood the mesh: the tiles grow until they fit.
constexpr float kMaxTiles = 16384.0f;

// Where a local coordinate falls in a sliced axis, as a sprite pixel: the border cells map one to
// one (scaled down together when the rect is narrower than both), the middle stretches.
float slicedToPixel(float local, float lo, float hi, float borderLo, float borderHi, float spriteSize) {
    const float size = hi - lo;
    const float k =
        borderLo + borderHi > size && borderLo + borderHi > 0 ? size / (borderLo + borderHi) : 1.0f;
    if (local - lo < borderLo * k) return (local - lo) / k;
    if (hi - local < borderHi * k) return spriteSize - (hi - local) / k;
    const float middle = size - (borderLo + borderHi) * k;
    const float t = middle > 0 ? (local - lo - borderLo * k) / middle : 0.0f;
    return borderLo + t * (spriteSize - borderLo - borderHi);
}
}  // namespace

void Image::setSprite(Sprite* s) {
    if (sprite_.get() == s) return;
    sprite_.reset(s);
    // Everything is marked, not just the vertices, because mainTexture follows the sprite too.
    setAllDirty();
}

void Image::setOverrideSprite(Sprite* s) {
    if (overrideSprite_.get() == s) return;
    overrideSprite_.reset(s);
    setAllDirty();
}

// The override wins while it is set; clearing it brings the ordinary sprite back. Drawing and hit
// testing both ask here, so they agree on the sprite.
Sprite* Image::activeSprite() const {
    if (Sprite* o = overrideSprite_.get()) return o;
    return sprite_.get();
}

void Image::setType(ImageType t) {
    if (type_ == t) return;
    type_ = t;
    setVerticesDirty();
}

void Image::setFillCenter(bool on) {
    if (fillCenter_ == on) return;
    fillCenter_ = on;
    setVerticesDirty();
}

void Image::setFillMethod(FillMethod m) {
    if (fillMethod_ == m) return;
    fillMethod_ = m;
    setVerticesDirty();
}

void Image::setFillOrigin(int origin) {
    // addRadial uses the origin as an index into tables of four, so a value outside 0..3 must
    // never be stored.
    if (origin < 0 || origin > 3) {
        EngineLog::error("Image fill origin " + std::to_string(origin) + " is not 0..3; unchanged");
        return;
    }
    if (fillOrigin_ == origin) return;
    fillOrigin_ = origin;
    setVerticesDirty();
}

void Image::setFillAmount(float amount) {
    // NaN would pass the equality test below as a change each time and end up in the vertex
    // positions.
    if (std::isnan(amount)) {
        EngineLog::error("Image fill amount NaN refused; unchanged");
        return;
    }
    amount = MathUtil::clamp01(amount);
    if (fillAmount_ == amount) return;
    fillAmount_ = amount;
    setVerticesDirty();
}

void Image::setFillClockwise(bool on) {
    if (fillClockwise_ == on) return;
    fillClockwise_ = on;
    setVerticesDirty();
}

void Image::setPreserveAspect(bool on) {
    if (preserveAspect_ == on) return;
    preserveAspect_ = on;
    setVerticesDirty();
}

// Nothing is marked dirty, as only acceptsRaycast reads the threshold. It is not clamped either: 0
// or less switches the alpha test off, and more than 1 refuses every point.
void Image::setAlphaHitTestMinimumThreshold(float t) {
    if (std::isnan(t)) {
        EngineLog::error("Image alpha hit threshold NaN refused; unchanged");
        return;
    }
    alphaHitThreshold_ = t;
}

void Image::setNativeSize() {
    Sprite* s = activeSprite();
    RectTransform* rt = rectTransform();
    if (!s || !rt) return;
    // The anchors are brought together first, so that the size delta alone gives the size.
    rt->setAnchorMax(rt->anchorMin());
    rt->setSizeDelta(s->rect().size());
    setAllDirty();
}

Texture2D* Image::mainTexture() const {
    Sprite* s = activeSprite();
    if (s && s->texture()) return s->texture();
    // With a white texture the mesh shows the plain colour.
    return whiteTexture();
}

Rect Image::drawingRect() const {
    RectTransform* rt = rectTransform();
    if (!rt) return Rect();
    Rect r = rt->rect();
    Sprite* s = activeSprite();
    // Sliced and tiled images ignore the aspect setting and fill the whole rect.
    if (!preserveAspect_ || !s || (type_ != ImageType::Simple && type_ != ImageType::Filled)) return r;
    const float sw = s->rect().width, sh = s->rect().height;
    // Written as negated comparisons so that NaN is turned away along with zero and negative
    // sizes.
    if (!(sw > 0) || !(sh > 0) || !(r.width > 0) || !(r.height > 0)) return r;
    const float aspect = sw / sh;
    const Vector2 pivot = rt->pivot();
    // The spare room is shared out by the pivot. A 200x100 sprite (aspect 2) in a 100x100 rect
    // becomes 50 high, and with a pivot of 0.5 it moves up by 25.
    if (r.width / r.height > aspect) {
        const float w = r.height * aspect;
        r.x += (r.width - w) * pivot.x;
        r.width = w;
    } else {
        const float h = r.width / aspect;
        r.y += (r.height - h) * pivot.y;
        r.height = h;
    }
    return r;
}

void Image::populateMesh(VertexHelper& vh) {
    // Cleared before the check, so an element without a rect transform ends with an empty mesh and
    // not its old one.
    vh.clear();
    if (!rectTransform()) return;
    const Rect r = drawingRect();
    Sprite* s = activeSprite();
    const Vector4 uv = s ? s->outerUV() : Vector4(0, 0, 1, 1);
    switch (type_) {
        case ImageType::Simple:
            addSimple(vh, r, uv);
            return;
        case ImageType::Sliced:
            // addSliced reads the sprite without a check, so it may be called only when there is
            // one.
            if (s && s->hasBorder())
                addSliced(vh, r);
            else
                addSimple(vh, r, uv);
            return;
        case ImageType::Tiled:
            addTiled(vh, r, uv);
            return;
        case ImageType::Filled:
            addFilled(vh, r, uv);
            return;
    }
}

void Image::addSimple(VertexHelper& vh, const Rect& r, const Vector4& uv) const {
    addRectQuad(vh, r.x, r.y, r.x + r.width, r.y + r.height, uv);
}

// Lays a grid of four edges each way and draws its nine cells. The UV edges stay put when borders
// shrink, so a border that does not fit is squeezed and not cropped.
void Image::addSliced(VertexHelper& vh, const Rect& r) const {
    Sprite* s = activeSprite();
    const Vector4 b = s->border();
    const Vector4 outer = s->outerUV(), inner = s->innerUV();
    // Borders in local units (one sprite pixel each), scaled down together when they do not fit.
    float l = b.x, bo = b.y, rr = b.z, t = b.w;
    // Borders of 8 and 8 in a rect 10 wide give k = 0.625, so each becomes 5 and the middle column
    // is left empty.
    if (l + rr > r.width && l + rr > 0) {
        const float k = std::max(r.width, 0.0f) / (l + rr);
        l *= k, rr *= k;
    }
    if (bo + t > r.height && bo + t > 0) {
        const float k = std::max(r.height, 0.0f) / (bo + t);
        bo *= k, t *= k;
    }
    const float xs[4] = {r.x, r.x + l, r.x + r.width - rr, r.x + r.width};
    const float ys[4] = {r.y, r.y + bo, r.y + r.height - t, r.y + r.height};
    const float us[4] = {outer.x, inner.x, inner.z, outer.z};
    const float vs[4] = {outer.y, inner.y, inner.w, outer.w};
    for (int y = 0; y < 3; ++y) {
        for (int x = 0; x < 3; ++x) {
            if (x == 1 && y == 1 && !fillCenter_) continue;
            if (!(xs[x + 1] > xs[x]) || !(ys[y + 1] > ys[y])) continue;  // an empty cell
            addRectQuad(vh, xs[x], ys[y], xs[x + 1], ys[y + 1], {us[x], vs[y], us[x + 1], vs[y + 1]});
        }
    }
}

void Image::addTiled(VertexHelper& vh, const Rect& r, const Vector4& uv) const {
    // Tiles of the sprite's pixel size from the rect's bottom-left corner; the last row and column
    // are cut, their UVs with them. A border is not kept apart: the whole sprite tiles.
    Sprite* s = activeSprite();
    float tw = s ? s->rect().width : 0.0f, th = s ? s->rect().height : 0.0f;
    // Without a sprite the tile size is zero, and an infinite rect has no tile count; both fall
    // back to a single quad.
    if (!(tw > 0) || !(th > 0) || !std::isfinite(r.width) || !std::isfinite(r.height) || !(r.width > 0) ||
        !(r.height > 0)) {
        addSimple(vh, r, uv);
        return;
    }
    // Too many tiles grow them (both ways alike) until they fit. Counted rather than stepped, so a
    // far-off rect cannot stall the loop on float rounding.
    double cols = std::ceil(double(r.width) / tw), rowsD = std::ceil(double(r.height) / th);
    // A 2x2 sprite over 1000x1000 would need 250000 tiles. Four rounds grow the tile to 10.125,
    // which gives 99 * 99 = 9801. The counts are doubles because they could overflow an int before
    // the loop has reduced them.
    while (cols * rowsD > kMaxTiles) {
        tw *= 1.5f, th *= 1.5f;
        cols = std::ceil(double(r.width) / tw), rowsD = std::ceil(double(r.height) / th);
    }
    const int columns = static_cast<int>(cols), rows = static_cast<int>(rowsD);
    for (int j = 0; j < rows; ++j) {
        const float y = r.y + th * static_cast<float>(j);
        const float y1 = std::min(y + th, r.y + r.height);
        const float v1 = uv.y + (uv.w - uv.y) * (y1 - y) / th;
        for (int i = 0; i < columns; ++i) {
            const float x = r.x + tw * static_cast<float>(i);
            const float x1 = std::min(x + tw, r.x + r.width);
            // With tiles 10 wide in a rect 25 wide, the third runs from 20 to 25 and takes the
            // left half of the UV range, so it is cut and not squeezed.
            const float u1 = uv.x + (uv.z - uv.x) * (x1 - x) / tw;
            addRectQuad(vh, x, y, x1, y1, {uv.x, uv.y, u1, v1});
        }
    }
}

void Image::addFilled(VertexHelper& vh, const Rect& r, const Vector4& uv) const {
    if (fillAmount_ <= 0) return;
    const float f = fillAmount_;
    // Origins 1 and 3 both mean the right or top side for the straight fills; the radial fills
    // tell all four apart.
    const bool fromFar = fillOrigin_ % 2 == 1;
    if (fillMethod_ == FillMethod::Horizontal) {
        // The UVs shrink with the quad, so the sprite is uncovered in place. At 0.25 from the far
        // side, a rect 100 wide shows 75 to 100 with the last quarter of the UVs.
        const float w = r.width * f, du = (uv.z - uv.x) * f;
        if (fromFar)
            addRectQuad(vh, r.x + r.width - w, r.y, r.x + r.width, r.y + r.height,
                        {uv.z - du, uv.y, uv.z, uv.w});
        else
            addRectQuad(vh, r.x, r.y, r.x + w, r.y + r.height, {uv.x, uv.y, uv.x + du, uv.w});
        return;
    }
    if (fillMethod_ == FillMethod::Vertical) {
        const float h = r.height * f, dv = (uv.w - uv.y) * f;
        if (fromFar)
            addRectQuad(vh, r.x, r.y + r.height - h, r.x + r.width, r.y + r.height,
                        {uv.x, uv.w - dv, uv.z, uv.w});
        else
            addRectQuad(vh, r.x, r.y, r.x + r.width, r.y + h, {uv.x, uv.y, uv.z, uv.y + dv});
        return;
    }
    addRadial(vh, r, uv);
}

void Image::addRadial(VertexHelper& vh, const Rect& r, const Vector4& uv) const {
    // The filled part is the rect cut by a sector about a centre, worked out in the rect's unit
    // square and drawn as a fan from the centre: the centre, where the sector's first side leaves
    // the square, the square's corners inside the sector, where its last side leaves.
    Vector2 c;
    float low = 0, range = 0;  // the sector the fill sweeps at fill amount 1, counter-clockwise from low
    switch (fillMethod_) {
        case FillMethod::Radial90: {
            // Each corner comes with the angle from which a quarter turn sweeps the square's
            // inside: the top-left corner (0, 1) starts at -90 and ends at 0.
            static const Vector2 corners[4] = {{0, 0}, {0, 1}, {1, 1}, {1, 0}};
            static const float lows[4] = {0, -90, 180, 90};
            c = corners[fillOrigin_], low = lows[fillOrigin_], range = 90;
            break;
        }
        case FillMethod::Radial180: {
            static const Vector2 edges[4] = {{0.5f, 0}, {0, 0.5f}, {0.5f, 1}, {1, 0.5f}};
            static const float lows[4] = {0, -90, 180, 90};
            c = edges[fillOrigin_], low = lows[fillOrigin_], range = 180;
            break;
        }
        default: {
            static const float starts[4] = {-90, 0, 90, 180};
            c = {0.5f, 0.5f}, low = starts[fillOrigin_], range = 360;
            break;
        }
    }
    // Clockwise turns down from the sector's far side (a full turn: from the same start).
    const float sweep = (fillClockwise_ ? -range : range) * fillAmount_;
    const float start = fillClockwise_ && range < 360 ? low + range : low;
    // Finds where a ray from the centre meets the nearest side of the unit square. Directions
    // within 1e-6 of an axis skip the division: sin(180 degrees) is a hair off zero in floats, and
    // a centre on the bottom edge would otherwise get t = 0 and collapse onto itself.
    auto hit = [&](float deg) {
        const Vector2 d(std::cos(deg * kPi / 180), std::sin(deg * kPi / 180));
        float t = 1e9f;
        if (d.x > 1e-6f) t = std::min(t, (1 - c.x) / d.x);
        if (d.x < -1e-6f) t = std::min(t, -c.x / d.x);
        if (d.y > 1e-6f) t = std::min(t, (1 - c.y) / d.y);
        if (d.y < -1e-6f) t = std::min(t, -c.y / d.y);
        if (t == 1e9f) t = 0;
        return Vector2(MathUtil::clamp01(c.x + d.x * t), MathUtil::clamp01(c.y + d.y * t));
    };
    std::vector<std::pair<float, Vector2>> rim;  // (turned so far, point)
    rim.push_back({0.0f, hit(start)});
    static const Vector2 square[4] = {{0, 0}, {0, 1}, {1, 1}, {1, 0}};
    for (const Vector2& k : square) {
        const Vector2 o = k - c;
        if (o.x * o.x + o.y * o.y < 1e-8f) continue;  // the centre itself
        const float deg = std::atan2(o.y, o.x) * 180 / kPi;
        float turned = sweep > 0 ? deg - start : start - deg;
        // Brought into 0..360 in the direction of the sweep. Going clockwise from 90, a corner at
        // 135 gives -45 and so 315: it comes near the end of the turn, not before its start.
        turned = std::fmod(std::fmod(turned, 360.0f) + 360.0f, 360.0f);
        // Corners that fall on the first or last ray are left out, since those points are already
        // on the rim and would add empty triangles.
        if (turned > 1e-3f && turned < std::fabs(sweep) - 1e-3f) rim.push_back({turned, k});
    }
    // The start point stays first; the corners have to follow in turning order, or the fan would
    // fold over itself.
    std::sort(rim.begin() + 1, rim.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    rim.push_back({std::fabs(sweep), hit(start + sweep)});

    const Color32 col = color().toColor32();
    // Position and UV come from the same unit-square point, so the sprite stays in place as the
    // fill grows.
    auto vertexAt = [&](const Vector2& n) {
        return GraphicVertex::at({r.x + n.x * r.width, r.y + n.y * r.height, 0}, col,
                                 {uv.x + n.x * (uv.z - uv.x), uv.y + n.y * (uv.w - uv.y), 0, 0});
    };
    const int base = vh.currentVertexCount();
    vh.addVertex(vertexAt(c));
    for (const auto& p : rim) vh.addVertex(vertexAt(p.second));
    // The centre is vertex `base` and the rim follows it, so n rim points make n - 1 triangles.
    for (int i = 1; i < static_cast<int>(rim.size()); ++i) vh.addTriangle(base, base + i, base + i + 1);
}

// Needs an active sprite, which the caller has checked. The answer is measured from the sprite's
// own corner, not the texture's, and false means the point misses the drawn area, such as the
// bands left by a kept aspect.
bool Image::spritePixelAt(const Vector2& local, Vector2& pixel) const {
    Sprite* s = activeSprite();
    const Rect r = drawingRect();
    const float sw = s->rect().width, sh = s->rect().height;
    if (!(r.width > 0) || !(r.height > 0)) return false;
    if (local.x < r.xMin() || local.x > r.xMax() || local.y < r.yMin() || local.y > r.yMax()) return false;
    if (type_ == ImageType::Sliced && s->hasBorder()) {
        const Vector4 b = s->border();
        pixel = {slicedToPixel(local.x, r.xMin(), r.xMax(), b.x, b.z, sw),
                 slicedToPixel(local.y, r.yMin(), r.yMax(), b.y, b.w, sh)};
    } else if (type_ == ImageType::Tiled && sw > 0 && sh > 0) {
        pixel = {std::fmod(local.x - r.x, sw), std::fmod(local.y - r.y, sh)};
    } else {
        // Plain proportion: 80 units into a rect 200 wide lands on pixel 20 of a sprite 50 wide.
        pixel = {(local.x - r.x) / r.width * sw, (local.y - r.y) / r.height * sh};
    }
    return std::isfinite(pixel.x) && std::isfinite(pixel.y);
}

bool Image::acceptsRaycast(const Vector2& screenPoint, const Camera* eventCamera) const {
    // The inherited test comes first, so the alpha test can only narrow what it accepts.
    if (!MaskableGraphic::acceptsRaycast(screenPoint, eventCamera)) return false;
    if (alphaHitThreshold_ <= 0) return true;
    if (alphaHitThreshold_ > 1) return false;
    Sprite* s = activeSprite();
    Texture2D* t = s ? s->texture() : nullptr;
    if (!t) return true;  // nothing to read: the plain colour counts as opaque
    if (!t->hasPixels()) {
        EngineLog::error("Image alpha hit test: texture " + t->name() +
                         " has no pixels to read; the hit counts");
        return true;
    }
    Vector2 local, px;
    RectTransform* rt = rectTransform();
    if (!rt || !rt->screenPointToLocalPoint(screenPoint, eventCamera, local) || !spritePixelAt(local, px))
        return false;
    const Rect sr = s->rect();
    // A point on the right edge maps one pixel too far: a sprite at x 64, 32 wide, gives 96 and is
    // held to 95. The inner max keeps the upper bound from dropping below the lower one, which
    // std::clamp does not allow.
    const int x = std::clamp(MathUtil::floorToInt(sr.x + px.x), MathUtil::floorToInt(sr.x),
                             std::max(MathUtil::floorToInt(sr.x), MathUtil::ceilToInt(sr.x + sr.width) - 1));
    const int y = std::clamp(MathUtil::floorToInt(sr.y + px.y), MathUtil::floorToInt(sr.y),
                             std::max(MathUtil::floorToInt(sr.y), MathUtil::ceilToInt(sr.y + sr.height) - 1));
    // The alpha byte is scaled to 0..1 first: with a threshold of 0.5, an alpha of 128 counts as a
    // hit and 127 does not.
    return t->getPixel(x, y).a / 255.0f >= alphaHitThreshold_;
}
