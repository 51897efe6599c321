/*
 * Builds a disc mesh as a triangle fan and tests clicks against its outline. A rebuild adds the
 * centre and rim vertices first and then the triangles that index them, so the vertex order is
 * shared between the two steps. With accurateRaycast on, the rebuild also stores the rim points,
 * and the hit test counts how many of their edges lie to the right of the click.
 */
#include "ui/CircleImage.h"

#include <cmath>
#include <numbers>

#include "engine/EngineLog.h"
#include "engine/MathUtil.h"
#include "engine/RectTransform.h"
#include "engine/SceneObject.h"

void CircleImage::populateMesh(VertexHelper& vh) {
    vh.clear();
    _vertexList.clear();
    if (segements < 1) {
        // A fan needs a segment; 0 would divide the circle by zero.
        EngineLog::error("CircleImage on \"" + sceneObject()->name() + "\" has " + std::to_string(segements) +
                         " segments; nothing is drawn");
        return;
    }
    AddVertex(vh);
    AddTriangle(vh);
}

// Colours the centre vertex only, independent of the image's own colour: with the default gray of
// 60, half shown gives about 157 per channel.
Color32 CircleImage::GetOriginColor() const {
    const Color gray(GRAY_COLOR.r / 255.0f, GRAY_COLOR.g / 255.0f, GRAY_COLOR.b / 255.0f, 1.0f);
    Color c = Color::lerpUnclamped(gray, Color(1, 1, 1, 1), showPercent);
    c.a = 1.0f;
    return c.toColor32();
}

GraphicVertex CircleImage::GetUIVertex(Color32 col, const Vector3& pos, const Vector2& uvPos,
                                       const Vector2& uvCenter, const Vector2& uvScale) const {
    GraphicVertex v;
    v.color = col;
    v.position = pos;
    v.normal = Vector3{0, 0, 0};
    v.tangent = Vector4{0, 0, 0, 0};
    // `uvPos` is an offset from the disc's centre: with width 100 and u from 0.2 to 0.6, the scale
    // is 0.004 and the centre 0.4, so an offset of 50 gives 0.6.
    v.uv0 = Vector4{uvPos.x * uvScale.x + uvCenter.x, uvPos.y * uvScale.y + uvCenter.y, 0, 0};
    return v;
}

void CircleImage::AddVertex(VertexHelper& vh) {
    RectTransform* rt = rectTransform();
    if (!rt) return;
    const Rect rect = rt->rect();
    const float W = rect.width, H = rect.height;
    const int real = MathUtil::toInt32(static_cast<float>(segements) * showPercent);

    Vector4 uv;  // all zero without a sprite
    if (Sprite* s = activeSprite()) uv = s->innerUV();
    const Vector2 uc{(uv.x + uv.z) / 2, (uv.y + uv.w) / 2};
    // A rect without width or height has no UV scale (rather than dividing by zero).
    const Vector2 us{W != 0.0f ? (uv.z - uv.x) / W : 0.0f, H != 0.0f ? (uv.w - uv.y) / H : 0.0f};

    const Vector2 pivot = rt->pivot();
    // The rect's centre relative to the pivot, which is the local origin: a 100 by 100 rect with
    // pivot (0, 0) gives (50, 50).
    const Vector3 o{(0.5f - pivot.x) * W, (0.5f - pivot.y) * H, 0};
    vh.addVertex(GetUIVertex(GetOriginColor(), o, Vector2{0, 0}, uc, us));

    // A run of segments has one more rim point than segments: 100 at 0.25 gives 25 segments and 26
    // coloured points. Zero is a special case, or one point would stay coloured.
    const int shown = showPercent == 0.0f ? 0 : real + 1;
    const float step = 2.0f * std::numbers::pi_v<float> / static_cast<float>(segements);
    // The radius follows the width alone, so the height does not change the outline.
    const float r = W / 2;
    const Color32 own = color().toColor32();
    // The inclusive bound adds a last point at the full turn, on top of the first one.
    for (int i = 0; i <= segements; ++i) {
        const float a = static_cast<float>(i) * step;
        const Vector2 off{std::cos(a) * r, std::sin(a) * r};
        const Vector3 p{o.x + off.x, o.y + off.y, 0};
        vh.addVertex(GetUIVertex(i < shown ? own : GRAY_COLOR, p, off, uc, us));
        if (accurateRaycast) _vertexList.push_back(p);
    }
}

void CircleImage::AddTriangle(VertexHelper& vh) {
    // Vertex 0 is the centre and the rim starts at 1. Four segments give (1,0,2), (2,0,3), (3,0,4)
    // and the closing (4,0,1).
    for (int i = 1; i < segements; ++i) vh.addTriangle(i, 0, i + 1);
    vh.addTriangle(segements, 0, 1);
}

bool CircleImage::IsYInRang(const Vector2& p, const Vector3& v1, const Vector3& v2) const {
    // The strict comparisons reject horizontal edges, which keeps GetX from dividing by zero.
    return (p.y > v1.y && p.y < v2.y) || (p.y > v2.y && p.y < v1.y);
}

float CircleImage::GetX(const Vector3& v1, const Vector3& v2, float y) const {
    // Interpolates along the edge: from (0, 0) to (10, 10) at y 4 it gives 10 + (-6) * (-10) /
    // (-10) = 4.
    return v2.x + (y - v2.y) * (v1.x - v2.x) / (v1.y - v2.y);
}

// An odd count means inside. The modulo joins the last point to the first, and an empty list gives
// 0, which is outside.
int CircleImage::GetCrossPointNum(const Vector2& clickPos, const std::vector<Vector3>& list) const {
    int count = 0;
    const size_t n = list.size();
    for (size_t i = 0; i < n; ++i) {
        const Vector3& v1 = list[i];
        const Vector3& v2 = list[(i + 1) % n];
        if (IsYInRang(clickPos, v1, v2) && clickPos.x < GetX(v1, v2, clickPos.y)) ++count;
    }
    return count;
}

// The exact test goes to MaskableGraphic's check directly, bypassing Image's. The click is
// converted to local space to match the stored rim points; until a rebuild has stored some,
// nothing is hit.
bool CircleImage::acceptsRaycast(const Vector2& screenPoint, const Camera* eventCamera) const {
    if (!accurateRaycast) return Image::acceptsRaycast(screenPoint, eventCamera);
    if (!MaskableGraphic::acceptsRaycast(screenPoint, eventCamera)) return false;
    RectTransform* rt = rectTransform();
    Vector2 local;
    if (!rt || !rt->screenPointToLocalPoint(screenPoint, eventCamera, local)) return false;
    return GetCrossPointNum(local, _vertexList) % 2 == 1;
}
