/*
 * Rebuilds the image's mesh with two vertical cuts through each quad, at startScale and at the
 * fill amount, then colours the vertices by their x position. The image, its rect and the sprite's
 * UV rect are cached at the start, or at a rebuild that finds no image. Size and fill amount are
 * read again at each rebuild, but the UV rect stays as cached.
 */
#include "ui/ImageColorExt.h"

#include <vector>

#include "engine/Image.h"
#include "engine/RectTransform.h"
#include "engine/SceneObject.h"

void ImageColorExt::CacheValues() {
    Image* image = sceneObject()->get<Image>();
    img = image;
    RectTransform* rt = dynamic_cast<RectTransform*>(transform());
    rectSelf = rt;
    if (rt) {
        width = rt->sizeDelta().x;
        height = rt->sizeDelta().y;
    }
    // The image's own UVs without a sprite span the whole texture.
    Sprite* s = image ? image->sprite() : nullptr;
    outUV = s ? s->outerUV() : Vector4{0, 0, 1, 1};
}

Vector2 ImageColorExt::NormalizeAtlasSpriteUV(const Vector2& uv) const {
    const float w = outUV.z - outUV.x, h = outUV.w - outUV.y;
    return {w != 0.0f ? (uv.x - outUV.x) / w : 0.0f, h != 0.0f ? (uv.y - outUV.y) / h : 0.0f};
}

Vector2 ImageColorExt::ReverseNormalizeAtlasSpriteUV(const Vector2& uv) const {
    return {outUV.x + uv.x * (outUV.z - outUV.x), outUV.y + uv.y * (outUV.w - outUV.y)};
}

void ImageColorExt::modifyMesh(VertexHelper& vh) {
    if (!isActiveAndEnabled() || vh.currentVertexCount() == 0 || !isEnable) return;
    if (!img.get()) CacheValues();
    Image* image = img.get();
    RectTransform* rt = rectSelf.get();
    if (!image || !rt) return;
    width = rt->sizeDelta().x;
    height = rt->sizeDelta().y;
    endScale = image->fillAmount();
    // With the fill at or below startScale there is no room for a gradient, so the image's own
    // mesh stays.
    if (startScale >= endScale) return;

    const float w = width, p = rt->pivot().x;
    // Positions are relative to the pivot: width 200, pivot 0.5 and startScale 0.3 put the first
    // cut at 60 - 100 = -40.
    const float x0 = startScale * w - p * w;
    const float x1 = endScale * w - p * w;
    const float du = outUV.z - outUV.x;
    const Color32 start32 = startColor.toColor32();

    std::vector<GraphicVertex> out;
    std::vector<int> indices;
    const int quads = vh.currentVertexCount() / 4;
    out.reserve(static_cast<size_t>(quads) * 8);
    indices.reserve(static_cast<size_t>(quads) * 18);
    for (int q = 0; q < quads; ++q) {
        const GraphicVertex bl = vh.vertex(q * 4), tl = vh.vertex(q * 4 + 1), tr = vh.vertex(q * 4 + 2),
                            br = vh.vertex(q * 4 + 3);
        // Makes a vertex on the top or bottom edge: y and the UV base come from the given left
        // corner, and u advances by the same share of the UV rect as x does of the width.
        auto cut = [&](const GraphicVertex& from, float x, float scale) {
            GraphicVertex v;
            v.position = Vector3{x, from.position.y, bl.position.z};
            v.normal = bl.normal;
            v.tangent = bl.tangent;
            v.color = start32;
            v.uv0 = from.uv0 + Vector4{du * scale, 0, 0, 0};
            return v;
        };
        const GraphicVertex a = cut(tl, x0, startScale), b = cut(bl, x0, startScale);
        const GraphicVertex c = cut(tl, x1, endScale), d = cut(bl, x1, endScale);
        const int k = static_cast<int>(out.size());
        // The eight vertices follow the outline, and the six triangles fill three strips: before,
        // between and after the cuts.
        for (const GraphicVertex& v : {bl, tl, a, c, tr, br, d, b}) out.push_back(v);
        for (int i : {0, 1, 2, 0, 2, 7, 2, 3, 6, 2, 6, 7, 3, 4, 5, 3, 5, 6}) indices.push_back(k + i);
    }

    const float span = x1 - x0 != 0.0f ? x1 - x0 : w;
    for (GraphicVertex& v : out) {
        // t is 0 at the first cut and 1 at the second. A vertex exactly on the second cut still
        // gets the end colour; only those beyond it turn transparent.
        const float t = span != 0.0f ? (v.position.x - x0) / span : 0.0f;
        if (t < 0.0f)
            v.color = start32;
        else if (t > 1.0f)
            v.color.a = 0;
        else
            v.color = Color::lerp(startColor, color, t).toColor32();
    }
    vh.clear();
    vh.addVertexStream(out, indices);
}
