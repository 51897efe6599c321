// The mesh a graphic builds for itself: vertices with every channel an interface shader reads, and
// the helper that populate-mesh overrides and mesh modifiers write through. Quads are added as two
// triangles (0, 1, 2) and (2, 3, 0) of their four corners, so a triangle stream holds six vertices
// per quad in the order 0, 1, 2, 2, 3, 0.
#pragma once

#include <array>
#include <vector>

#include "engine/Color.h"
#include "engine/Vector3.h"
#include "engine/Vector4.h"

struct GraphicVertex {
    Vector3 position;
    Vector3 normal{0, 0, -1};
    Vector4 tangent{1, 0, 0, -1};
    Color32 color{255, 255, 255, 255};
    Vector4 uv0, uv1, uv2, uv3;

    // A vertex at a position with a colour and a first texture coordinate, the rest default.
    static GraphicVertex at(const Vector3& position, Color32 color, const Vector4& uv0 = {});
};

// What a rebuild leaves behind: the vertices and the triangle list indexing them.
struct GraphicMesh {
    std::vector<GraphicVertex> vertices;
    std::vector<int> indices;
    void clear() {
        vertices.clear();
        indices.clear();
    }
};

class VertexHelper {
public:
    void clear();
    int currentVertexCount() const { return static_cast<int>(vertices_.size()); }
    int currentIndexCount() const { return static_cast<int>(indices_.size()); }

    void addVertex(const GraphicVertex& v) { vertices_.push_back(v); }
    void addVertex(const Vector3& position, Color32 color, const Vector4& uv0 = {});
    // Indices must name vertices already added; a triangle naming any other is refused with an
    // error (nothing is added).
    void addTriangle(int a, int b, int c);
    // Four corners in order; adds them and the triangles (0, 1, 2), (2, 3, 0).
    void addQuad(const std::array<GraphicVertex, 4>& corners);

    // Vertex i; a default vertex (and an error) outside the range.
    GraphicVertex vertex(int i) const;
    // Replaces vertex i; refused with an error outside the range.
    void setVertex(int i, const GraphicVertex& v);

    const std::vector<GraphicVertex>& vertices() const { return vertices_; }
    const std::vector<int>& indices() const { return indices_; }

    // Streams: out, one vertex per triangle corner (three per triangle, in index order); in, such a
    // stream added as triangles (a tail of fewer than three vertices is dropped), or vertices with
    // their own indices (indices offset by the vertices already held; bad ones refused as above).
    void getTriangleStream(std::vector<GraphicVertex>& out) const;
    void addTriangleStream(const std::vector<GraphicVertex>& stream);
    void addVertexStream(const std::vector<GraphicVertex>& vertices, const std::vector<int>& indices);

    // Copies the helper's contents into a mesh (replacing what it held).
    void fillMesh(GraphicMesh& out) const;

private:
    std::vector<GraphicVertex> vertices_;
    std::vector<int> indices_;
};
