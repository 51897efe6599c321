/*
 * Takes a graphic's triangles out of its mesh, blends the vertex colours by height and puts the
 * triangles back.
 */
#include "ui/UIGradient.h"

#include <algorithm>

void UIGradient::modifyMesh(VertexHelper& vh) {
    if (!isActiveAndEnabled()) return;
    vh.getTriangleStream(stream_);
    ApplyGradient(stream_, 0, static_cast<int>(stream_.size()));
    vh.clear();
    vh.addTriangleStream(stream_);
    stream_.clear();
}

void UIGradient::ApplyGradient(std::vector<GraphicVertex>& vertexList, int start, int end) const {
    // Clamping lets a caller pass a range wider than the list.
    start = std::max(start, 0);
    end = std::min(end, static_cast<int>(vertexList.size()));
    if (vertexList.empty() || start >= end) return;
    float bottom = vertexList[start].position.y;
    float top = bottom;
    for (int i = start + 1; i < end; ++i) {
        bottom = std::min(bottom, vertexList[i].position.y);
        top = std::max(top, vertexList[i].position.y);
    }
    const float height = top - bottom;
    for (int i = start; i < end; ++i) {
        // With bottom 10 and top 30, a vertex at 15 gets t = 5 / 20 = 0.25, a quarter of the way
        // to topColor.
        const float t = height > 0.0f ? (vertexList[i].position.y - bottom) / height : 0.0f;
        vertexList[i].color = Color32::lerp(bottomColor, topColor, t);
    }
}
