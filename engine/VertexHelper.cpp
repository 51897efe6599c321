/*
 * Collects vertices and a triangle index list, and converts between that indexed form and flat
 * triangle streams. The rule behind it is that each stored index names a stored vertex:
 * addTriangle() checks its indices, the other adders derive theirs from the current count, and
 * clear() empties both lists together. getTriangleStream() relies on this and looks vertices up
 * without a check.
 */
#include "engine/VertexHelper.h"

#include <string>

#include "engine/EngineLog.h"

GraphicVertex GraphicVertex::at(const Vector3& position, Color32 color, const Vector4& uv0) {
    GraphicVertex v;
    v.position = position;
    v.color = color;
    v.uv0 = uv0;
    return v;
}

void VertexHelper::clear() {
    vertices_.clear();
    indices_.clear();
}

void VertexHelper::addVertex(const Vector3& position, Color32 color, const Vector4& uv0) {
    vertices_.push_back(GraphicVertex::at(position, color, uv0));
}

void VertexHelper::addTriangle(int a, int b, int c) {
    const int n = currentVertexCount();
    if (a < 0 || b < 0 || c < 0 || a >= n || b >= n || c >= n) {
        EngineLog::error("VertexHelper: triangle (" + std::to_string(a) + ", " + std::to_string(b) + ", " +
                         std::to_string(c) + ") names a vertex out of 0.." + std::to_string(n - 1) +
                         "; not added");
        return;
    }
    indices_.push_back(a);
    indices_.push_back(b);
    indices_.push_back(c);
}

void VertexHelper::addQuad(const std::array<GraphicVertex, 4>& corners) {
    // Taken before the corners go in, so it is the index of the first one. With 5 vertices held,
    // the indices added are 5, 6, 7, 7, 8, 5.
    const int s = currentVertexCount();
    for (const GraphicVertex& v : corners) vertices_.push_back(v);
    indices_.insert(indices_.end(), {s, s + 1, s + 2, s + 2, s + 3, s});
}

GraphicVertex VertexHelper::vertex(int i) const {
    if (i < 0 || i >= currentVertexCount()) {
        EngineLog::error("VertexHelper: no vertex " + std::to_string(i));
        return GraphicVertex{};
    }
    return vertices_[static_cast<size_t>(i)];
}

void VertexHelper::setVertex(int i, const GraphicVertex& v) {
    if (i < 0 || i >= currentVertexCount()) {
        EngineLog::error("VertexHelper: no vertex " + std::to_string(i) + " to set");
        return;
    }
    vertices_[static_cast<size_t>(i)] = v;
}

void VertexHelper::getTriangleStream(std::vector<GraphicVertex>& out) const {
    out.clear();
    out.reserve(indices_.size());
    for (int i : indices_) out.push_back(vertices_[static_cast<size_t>(i)]);
}

void VertexHelper::addTriangleStream(const std::vector<GraphicVertex>& stream) {
    // A stream of 7 gives 7 - 1 = 6, so the last vertex is left out.
    const size_t whole = stream.size() - stream.size() % 3;
    for (size_t i = 0; i < whole; ++i) {
        // The count must be read before the push: it is then the slot the next line fills.
        indices_.push_back(currentVertexCount());
        vertices_.push_back(stream[i]);
    }
}

void VertexHelper::addVertexStream(const std::vector<GraphicVertex>& vertices,
                                   const std::vector<int>& indices) {
    const int base = currentVertexCount();
    vertices_.insert(vertices_.end(), vertices.begin(), vertices.end());
    const int n = static_cast<int>(vertices.size());
    // Without the range test, index -1 with 4 vertices already held would become 3, an older
    // vertex that addTriangle() accepts.
    auto map = [&](int i) { return i >= 0 && i < n ? base + i : -1; };  // -1: refused below
    // Leaves out one or two trailing indices; writing i + 2 avoids unsigned wraparound on a short
    // list.
    for (size_t i = 0; i + 2 < indices.size(); i += 3)
        addTriangle(map(indices[i]), map(indices[i + 1]), map(indices[i + 2]));
}

void VertexHelper::fillMesh(GraphicMesh& out) const {
    out.vertices = vertices_;
    out.indices = indices_;
}
