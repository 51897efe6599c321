/*
 * Draws a polygon as quads around the local origin. The DrawPolygon overloads set the side count
 * and one distance factor per corner, onFrame measures the size from the rect, and populateMesh
 * turns these into corners when the mesh is rebuilt. There, VerticesDistances holds sides + 1
 * entries, the last repeating the first so that the outline closes.
 */
#include "ui/UIPolygon.h"

#include <algorithm>
#include <cmath>

#include "engine/EngineLog.h"
#include "engine/RectTransform.h"
#include "engine/SceneObject.h"

Texture2D* UIPolygon::mainTexture() const {
    if (Texture2D* t = m_Texture.get()) return t;
    return whiteTexture();
}

void UIPolygon::setTexture(Texture2D* t) {
    if (m_Texture.get() == t) return;
    m_Texture = t;
    setVerticesDirty();
    setMaterialDirty();
}

void UIPolygon::DrawPolygon(int _sides) {
    if (_sides < 0) {
        EngineLog::error("UIPolygon.DrawPolygon: " + std::to_string(_sides) +
                         " sides; the shape is unchanged");
        return;
    }
    // Counts of 0 to 2 are accepted here, but populateMesh draws nothing for them.
    sides = _sides;
    // Three sides store 1, 1, 1, 0; populateMesh later overwrites the closing 0 with the first
    // entry.
    VerticesDistances.assign(static_cast<size_t>(_sides) + 1, 0.0f);
    std::fill(VerticesDistances.begin(), VerticesDistances.begin() + _sides, 1.0f);
}

void UIPolygon::DrawPolygon(const std::vector<float>& datas) {
    if (datas.empty()) {
        EngineLog::error("UIPolygon.DrawPolygon: no values; the shape is unchanged");
        return;
    }
    VerticesDistances = datas;
    // Values 0.5, 1, 0.8 give three sides and the list 0.5, 1, 0.8, 0.5.
    VerticesDistances.push_back(datas.front());
    sides = static_cast<int>(datas.size());
}

std::array<GraphicVertex, 4> UIPolygon::SetVertexs(const std::array<Vector2, 4>& vertices,
                                                   const std::array<Vector2, 4>& uvs) const {
    std::array<GraphicVertex, 4> out;
    const Color32 c = color().toColor32();
    for (size_t i = 0; i < 4; ++i) {
        out[i] = GraphicVertex{};
        out[i].color = c;
        out[i].position = Vector3{vertices[i].x, vertices[i].y, 0};
        out[i].uv0 = Vector4{uvs[i].x, uvs[i].y, 0, 0};
    }
    return out;
}

void UIPolygon::onStarted() {
    if (sceneObject()->activeInHierarchy()) startRoutine(MarkAtEndOfFrame());
}

Routine UIPolygon::MarkAtEndOfFrame() {
    co_await Wait::endOfFrame();
    setVerticesDirty();
}

void UIPolygon::onFrame() {
    if (RectTransform* rt = rectTransform()) {
        const Rect r = rt->rect();
        size = std::min(r.width, r.height);
    }
}

void UIPolygon::populateMesh(VertexHelper& vh) {
    vh.clear();
    if (sides < 3) {
        EngineLog::error("UIPolygon on \"" + sceneObject()->name() + "\" has " + std::to_string(sides) +
                         " sides; a polygon needs 3, nothing is drawn");
        return;
    }
    RectTransform* rt = rectTransform();
    const float pivotX = rt ? rt->pivot().x : 0.5f;
    Vector2 prevOuter{0, 0}, prevInner{0, 0};
    // Covers a list that does not match the side count: its distances are discarded and every
    // corner goes back to 1.
    if (VerticesDistances.size() != static_cast<size_t>(sides) + 1) {
        VerticesDistances.assign(static_cast<size_t>(sides) + 1, 0.0f);
        std::fill(VerticesDistances.begin(), VerticesDistances.begin() + sides, 1.0f);
    }
    VerticesDistances[static_cast<size_t>(sides)] = VerticesDistances[0];
    const float step = 360.0f / static_cast<float>(sides);
    const std::array<Vector2, 4> uvs{Vector2{0, 1}, Vector2{1, 1}, Vector2{1, 0}, Vector2{0, 0}};
    for (int i = 0; i <= sides; ++i) {
        // With pivot x 0.5, size 100 and distance 1, k is -50. The minus sign puts corner 0 on the
        // left when rotation is 0: four sides give (-50, 0), (0, -50), (50, 0), (0, 50) and (-50,
        // 0) again.
        const float k = -pivotX * size * VerticesDistances[static_cast<size_t>(i)];
        const float angle = (static_cast<float>(i) * step + rotation) * 0.017453292f;
        const Vector2 outer{k * std::cos(angle), k * std::sin(angle)};
        const Vector2 inner = outer;
        // On the first pass the previous corner is still the origin, so that quad has no area;
        // when filled, each later pass adds the triangle between two neighbouring corners and the
        // origin.
        if (fill)
            vh.addQuad(SetVertexs({prevOuter, outer, Vector2{0, 0}, Vector2{0, 0}}, uvs));
        else
            vh.addQuad(SetVertexs({prevOuter, outer, inner, prevInner}, uvs));
        prevOuter = outer;
        prevInner = inner;
    }
}
