// Meshes: vertex positions with optional per-vertex attributes (normals, up to four UV sets,
// colours, four-influence bone weights), triangle index lists per sub-mesh, bind poses and bounds.
// Every setter checks its input against the rest of the mesh, so a mesh never holds an index past
// its vertices or a non-finite position: a rejected write logs an error, answers false and changes
// nothing. Headless: nothing is uploaded or drawn.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "engine/Bounds.h"
#include "engine/Color.h"
#include "engine/Matrix4x4.h"
#include "engine/Object.h"
#include "engine/Vector2.h"
#include "engine/Vector3.h"

// Up to four bones moving a vertex. Unused influences have weight 0.
struct BoneWeight {
    int32_t boneIndex[4] = {0, 0, 0, 0};
    float weight[4] = {0, 0, 0, 0};
};

class Mesh : public Object {
public:
    static constexpr int kUVSets = 4;

    explicit Mesh(std::string name = {});
    // A copy is a new mesh with the same data (the name is kept).
    Mesh(const Mesh& other) = default;

    int vertexCount() const { return static_cast<int>(vertices_.size()); }
    const std::vector<Vector3>& vertices() const { return vertices_; }
    // Rejects non-finite positions, and fewer vertices than the triangles index. Attributes whose
    // length no longer matches the new vertex count are dropped (they described other vertices).
    bool setVertices(std::vector<Vector3> v);
    // The largest magnitude of any vertex coordinate (0 without vertices).
    float largestCoordinate() const { return largest_; }

    // Attributes: empty, or exactly one entry per vertex (anything else is rejected).
    const std::vector<Vector3>& normals() const { return normals_; }
    bool setNormals(std::vector<Vector3> n);
    // UV set 0..3; other channels read empty and reject writes.
    const std::vector<Vector2>& uv(int channel = 0) const;
    bool setUV(int channel, std::vector<Vector2> uv);
    const std::vector<Color>& colors() const { return colors_; }
    bool setColors(std::vector<Color> c);

    // Bone weights are stored as given (negative bone indices are rejected). Skinning reads them
    // through one documented clamp, kept alongside (see skinInfluences): negative and non-finite
    // weights count as 0, each vertex's weights are scaled to sum to 1, and a vertex whose weights
    // are all 0 stays unskinned (the bake keeps its mesh-space position).
    const std::vector<BoneWeight>& boneWeights() const { return boneWeights_; }
    bool setBoneWeights(std::vector<BoneWeight> w);
    // How many bones the weights reach: the highest index with a weight above 0, plus one.
    int requiredBoneCount() const { return requiredBones_; }
    // The weights as skinning uses them: per vertex, influences sorted by falling weight and
    // summing to 1, bone indices raised by one; index 0 with weight 0 marks an unused influence,
    // and an unskinned vertex has index 0 with weight 1 (the skinning matrices put the identity
    // at index 0). Empty when the mesh has no weights.
    const std::vector<BoneWeight>& skinInfluences() const { return skin_; }
    const std::vector<Matrix4x4>& bindPoses() const { return bindPoses_; }
    void setBindPoses(std::vector<Matrix4x4> p) { bindPoses_ = std::move(p); }

    // Sub-meshes: one triangle list each (three indices per triangle). Setting the count keeps the
    // lists below it and adds empty ones.
    int subMeshCount() const { return static_cast<int>(subMeshes_.size()); }
    void setSubMeshCount(int n);
    const std::vector<int32_t>& triangles(int subMesh) const;
    // Every sub-mesh's triangles, in sub-mesh order.
    std::vector<int32_t> triangles() const;
    // Rejects a length that is not a multiple of three, an index outside the vertices, and a
    // sub-mesh below 0; a sub-mesh past the count raises the count.
    bool setTriangles(std::vector<int32_t> indices, int subMesh = 0);

    const Bounds& bounds() const { return bounds_; }
    void setBounds(const Bounds& b) { bounds_ = b; }
    // The box around every vertex (a mesh without vertices gets an empty box at the origin).
    void recalculateBounds();

    // Empties every array and the bounds (sub-mesh count 1, empty); the name stays. The arrays keep
    // their storage, so a mesh rebuilt every step through the assign forms below allocates only
    // when it grows.
    void clear();

    // The same checks and effects as the setters, copying into the mesh's own arrays instead of
    // taking the caller's (so a caller that rebuilds a mesh often keeps its scratch arrays, and
    // neither side allocates once both are large enough).
    bool assignVertices(std::span<const Vector3> v);
    bool assignUV(int channel, std::span<const Vector2> uv);
    bool assignColors(std::span<const Color> c);
    bool assignTriangles(std::span<const int32_t> indices, int subMesh = 0);

private:
    friend class SkinnedMeshRenderer;  // writes a baked pose straight into the arrays
    void dropBoneWeights();
    void touchLayout();
    bool checkVertices(std::span<const Vector3> v, float& largest) const;
    void afterVertices(size_t n, float largest);
    bool checkTriangles(std::span<const int32_t> indices, int subMesh) const;
    bool attributeFits(size_t n, const char* what) const;
    std::vector<Vector3> vertices_;
    std::vector<Vector3> normals_;
    std::vector<Vector2> uv_[kUVSets];
    std::vector<Color> colors_;
    std::vector<BoneWeight> boneWeights_;
    std::vector<BoneWeight> skin_;
    int requiredBones_ = 0;
    std::vector<Matrix4x4> bindPoses_;
    std::vector<std::vector<int32_t>> subMeshes_{1};
    Bounds bounds_;
    float largest_ = 0;
    // Stamp of the UVs, colours and triangles, new (unique across meshes) on every change of
    // them; equal stamps mean equal data, so a bake can skip copying what the target has.
    uint64_t layout_;
};
