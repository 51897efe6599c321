/*
 * Takes the triangles out of a graphic's mesh, reflects their positions about the rect's centre
 * and puts them back.
 */
#include "ui/UIFlip.h"

#include "engine/RectTransform.h"

void UIFlip::SetFlipType(EFlipType type) {
    m_FlipType = type;
    if (Graphic* g = graphic()) g->setVerticesDirty();
}

void UIFlip::modifyMesh(VertexHelper& vh) {
    Graphic* g = graphic();
    RectTransform* rt = g ? g->rectTransform() : nullptr;
    // Leaves before the mesh is touched, so without a graphic or rect it stays unflipped rather
    // than empty.
    if (!rt) return;
    vh.getTriangleStream(vertexCache);
    vh.clear();
    const Rect r = rt->rect();
    ApplyFlip(vertexCache, Vector2{r.x + r.width * 0.5f, r.y + r.height * 0.5f});
    vh.addTriangleStream(vertexCache);
    vertexCache.clear();
}

void UIFlip::ApplyFlip(std::vector<GraphicVertex>& vertices, const Vector2& c) const {
    const bool h = m_FlipType == EFlipType::Horizontal || m_FlipType == EFlipType::HorizontalAndVertical;
    const bool v = m_FlipType == EFlipType::Vertical || m_FlipType == EFlipType::HorizontalAndVertical;
    for (GraphicVertex& vert : vertices) {
        // With the centre at x 50, a vertex at 20 moves to 100 - 20 = 80.
        if (h) vert.position.x = 2.0f * c.x - vert.position.x;
        if (v) vert.position.y = 2.0f * c.y - vert.position.y;
    }
}
