/*
 * Draws four quads, one per quadrant, each showing the whole texture turned a quarter further, so
 * a picture of one quarter makes up the full shape. populateMesh works in fractions of the rect,
 * and SetVertexs scales them to its size and adds the colour.
 */
#include "ui/UICircle.h"

#include "engine/RectTransform.h"

float UICircle::size_x() const {
    RectTransform* rt = rectTransform();
    return rt ? rt->rect().width : 0.0f;
}

float UICircle::size_y() const {
    RectTransform* rt = rectTransform();
    return rt ? rt->rect().height : 0.0f;
}

std::array<GraphicVertex, 4> UICircle::SetVertexs(const std::array<Vector2, 4>& vertices,
                                                  const std::array<Vector2, 4>& uvs) const {
    std::array<GraphicVertex, 4> out;
    const float w = size_x(), h = size_y();
    const Color32 c = color().toColor32();
    for (size_t i = 0; i < 4; ++i) {
        out[i] = GraphicVertex{};
        out[i].position = Vector3{vertices[i].x * w, vertices[i].y * h, 0};
        out[i].color = c;
        out[i].uv0 = Vector4{uvs[i].x, uvs[i].y, 0, 0};
    }
    return out;
}

void UICircle::populateMesh(VertexHelper& vh) {
    vh.clear();
    const std::array<Vector2, 4> corner{Vector2{0, 0}, Vector2{0, 1}, Vector2{1, 1}, Vector2{1, 0}};
    const std::array<Vector2, 4>& uvTemplate = corner;
    std::array<int, 4> uvIndex{1, 2, 3, 0};
    for (size_t i = 0; i < 4; ++i) {
        // Lower left corner of the quadrant, measured from the local origin: corner (1, 0) gives
        // (0, -0.5).
        const Vector2 a = (corner[i] - Vector2{1, 1}) * 0.5f;
        const std::array<Vector2, 4> points{a, a + Vector2{0, 0.5f}, a + Vector2{0.5f, 0.5f},
                                            a + Vector2{0.5f, 0}};
        std::array<Vector2, 4> uvs;
        for (size_t k = 0; k < 4; ++k) uvs[k] = uvTemplate[static_cast<size_t>(uvIndex[k])];
        vh.addQuad(SetVertexs(points, uvs));
        // {1, 2, 3, 0} becomes {0, 1, 2, 3}. This keeps texture corner (1, 0) at the centre in all
        // four quads.
        for (int& idx : uvIndex) idx = idx == 0 ? 3 : idx - 1;
    }
}
