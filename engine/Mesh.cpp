/*
 * Keeps vertex data, per-vertex attributes and triangle lists consistent with each other. Each
 * checked write validates its whole input first and only then replaces the stored array, so a
 * refused call leaves the mesh as it was. Triangles are checked against the current vertices and
 * new vertices against the current triangles, so a mesh is filled vertices first. Changes to
 * vertices, UVs, colours or triangles also take a fresh layout stamp from a counter shared by all
 * meshes. Bounds are not updated along the way; recalculateBounds must be called once the vertices
 * are in place.
 */
#include "engine/Mesh.h"

#include <cmath>
#include <utility>

#include "engine/EngineLog.h"

namespace {

bool finite(const Vector3& v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

// Only logs. The message promises an unchanged mesh, so a caller must reject before its first
// write and then return false.
void reject(const Mesh& m, const std::string& why) {
    EngineLog::error("mesh " + m.name() + ": " + why + "; the mesh is unchanged");
}

// Empty stand-by lists that let uv() and triangles(int) return a reference even for a channel or
// sub-mesh that doesn't exist.
const std::vector<Vector2> kNoUV;
const std::vector<int32_t> kNoTriangles;
// Last stamp handed out. It is raised before use, so the first mesh gets 1 and no two changes
// share a number. A copied mesh keeps its source's stamp, which fits because its data is equal.
uint64_t g_layoutStamp = 0;

}  // namespace

Mesh::Mesh(std::string name) : Object(std::move(name)), layout_(++g_layoutStamp) {}

void Mesh::touchLayout() {
    layout_ = ++g_layoutStamp;
}

bool Mesh::attributeFits(size_t n, const char* what) const {
    // Length 0 is accepted for any vertex count, which is how a caller removes an attribute.
    if (n == 0 || n == vertices_.size()) return true;
    reject(*this, std::string(what) + " has " + std::to_string(n) + " entries for " +
                      std::to_string(vertices_.size()) + " vertices");
    return false;
}

// Measures the largest coordinate during the same pass that tests for finite values, so the
// vertices are walked once. The caller stores the result only on success.
bool Mesh::checkVertices(std::span<const Vector3> v, float& largest) const {
    largest = 0;
    for (size_t i = 0; i < v.size(); ++i) {
        if (!finite(v[i])) {
            reject(*this, "vertex " + std::to_string(i) + " is not a finite position");
            return false;
        }
        largest =
            std::fmax(largest, std::fmax(std::fabs(v[i].x), std::fmax(std::fabs(v[i].y), std::fabs(v[i].z))));
    }
    // Every stored index must still have a vertex. With index 3 in use, a new list of 3 vertices
    // is refused since 3 >= 3; to shrink a mesh, shorten its triangles or call clear() first.
    for (const auto& sub : subMeshes_) {
        for (int32_t idx : sub) {
            if (static_cast<size_t>(idx) >= v.size()) {
                reject(*this, "the triangles index vertex " + std::to_string(idx) + " but only " +
                                  std::to_string(v.size()) + " vertices are given");
                return false;
            }
        }
    }
    return true;
}

// Shared tail of both vertex writers, run once the new positions are stored. Matching length is
// the only test for keeping an attribute, so moving vertices without changing their number keeps
// normals, UVs, colours and weights.
void Mesh::afterVertices(size_t n, float largest) {
    largest_ = largest;
    touchLayout();
    if (normals_.size() != n) normals_.clear();
    for (auto& uv : uv_)
        if (uv.size() != n) uv.clear();
    if (colors_.size() != n) colors_.clear();
    if (boneWeights_.size() != n) dropBoneWeights();
}

bool Mesh::setVertices(std::vector<Vector3> v) {
    float largest = 0;
    if (!checkVertices(v, largest)) return false;
    // The size is read before the move, since v can't be relied on to hold its elements
    // afterwards.
    const size_t n = v.size();
    vertices_ = std::move(v);
    afterVertices(n, largest);
    return true;
}

// Unlike setVertices, this copies into the existing storage. The span must not view this mesh's
// own vertex array, because vector::assign doesn't allow a source inside the vector it fills.
bool Mesh::assignVertices(std::span<const Vector3> v) {
    float largest = 0;
    if (!checkVertices(v, largest)) return false;
    vertices_.assign(v.begin(), v.end());
    afterVertices(v.size(), largest);
    return true;
}

// Takes no new layout stamp, because the stamp covers UVs, colours and triangles but not normals.
bool Mesh::setNormals(std::vector<Vector3> n) {
    if (!attributeFits(n.size(), "normals")) return false;
    normals_ = std::move(n);
    return true;
}

const std::vector<Vector2>& Mesh::uv(int channel) const {
    return channel >= 0 && channel < kUVSets ? uv_[channel] : kNoUV;
}

bool Mesh::setUV(int channel, std::vector<Vector2> uv) {
    if (channel < 0 || channel >= kUVSets) {
        reject(*this, "UV set " + std::to_string(channel) + " does not exist (0 to 3)");
        return false;
    }
    if (!attributeFits(uv.size(), "UV set")) return false;
    uv_[channel] = std::move(uv);
    touchLayout();
    return true;
}

bool Mesh::setColors(std::vector<Color> c) {
    if (!attributeFits(c.size(), "colours")) return false;
    colors_ = std::move(c);
    touchLayout();
    return true;
}

bool Mesh::assignUV(int channel, std::span<const Vector2> uv) {
    if (channel < 0 || channel >= kUVSets) {
        reject(*this, "UV set " + std::to_string(channel) + " does not exist (0 to 3)");
        return false;
    }
    if (!attributeFits(uv.size(), "UV set")) return false;
    uv_[channel].assign(uv.begin(), uv.end());
    touchLayout();
    return true;
}

bool Mesh::assignColors(std::span<const Color> c) {
    if (!attributeFits(c.size(), "colours")) return false;
    colors_.assign(c.begin(), c.end());
    touchLayout();
    return true;
}

// Keeps the weights twice: as given in boneWeights_, and cleaned up for skinning in skin_.
// Example: indices {5, 2, 7, 0} with weights {1, 3, 0, -1} become weights {0.75, 0.25, 0, 0} with
// indices {3, 6, 0, 0}, and the required bone count is 6.
bool Mesh::setBoneWeights(std::vector<BoneWeight> w) {
    if (!attributeFits(w.size(), "bone weights")) return false;
    // A separate first pass, so that one bad index anywhere refuses the whole list. Indices of
    // influences with weight 0 are tested too.
    for (size_t i = 0; i < w.size(); ++i) {
        for (int k = 0; k < 4; ++k) {
            if (w[i].boneIndex[k] < 0) {
                reject(*this, "vertex " + std::to_string(i) + " has a negative bone index");
                return false;
            }
        }
    }
    std::vector<BoneWeight> skin(w.size());
    int32_t top = -1;
    for (size_t i = 0; i < w.size(); ++i) {
        BoneWeight& out = skin[i];
        float sum = 0;
        for (int k = 0; k < 4; ++k) {
            const float x = w[i].weight[k];
            // NaN, infinite and negative weights all turn into 0 here, before they can reach the
            // sum.
            out.weight[k] = std::isfinite(x) && x > 0 ? x : 0.0f;
            // The shift by one frees index 0 for the identity matrix, so an unused influence has a
            // valid index to point at.
            out.boneIndex[k] = out.weight[k] > 0 ? w[i].boneIndex[k] + 1 : 0;
            sum += out.weight[k];
        }
        // No usable weight: the vertex is tied fully to index 0. Skipping the rest also avoids
        // dividing by 0 and leaves top alone, so such vertices require no bones.
        if (sum <= 0) {
            out = BoneWeight{{0, 0, 0, 0}, {1, 0, 0, 0}};
            continue;
        }
        for (int k = 0; k < 4; ++k) {
            out.weight[k] /= sum;
            // Undoes the shift to get the caller's bone index. Unused influences give -1 and can
            // never raise top.
            if (out.boneIndex[k] - 1 > top) top = out.boneIndex[k] - 1;
        }
        // Falling weight, so fewer-bone skinning takes the strongest influences (insertion sort).
        for (int a = 1; a < 4; ++a) {
            // The strict comparison leaves equal weights in the order given. Weight and index are
            // swapped together so that each pair stays matched.
            for (int b = a; b > 0 && out.weight[b] > out.weight[b - 1]; --b) {
                std::swap(out.weight[b], out.weight[b - 1]);
                std::swap(out.boneIndex[b], out.boneIndex[b - 1]);
            }
        }
    }
    // All three members change together, after the last possible refusal. With top still at -1 the
    // count becomes 0.
    boneWeights_ = std::move(w);
    skin_ = std::move(skin);
    requiredBones_ = top + 1;
    return true;
}

// Clears both forms of the weights and the bone count as one, since each describes the same
// vertices. Bind poses belong to bones and stay.
void Mesh::dropBoneWeights() {
    boneWeights_.clear();
    skin_.clear();
    requiredBones_ = 0;
}

// A negative count is treated as 0. Lists past the new count are discarded with their indices.
void Mesh::setSubMeshCount(int n) {
    subMeshes_.resize(static_cast<size_t>(n < 0 ? 0 : n));
    touchLayout();
}

const std::vector<int32_t>& Mesh::triangles(int subMesh) const {
    return subMesh >= 0 && static_cast<size_t>(subMesh) < subMeshes_.size()
               ? subMeshes_[static_cast<size_t>(subMesh)]
               : kNoTriangles;
}

// Builds a new list on each call, and the borders between sub-meshes are lost in it; use
// triangles(int) to read one list without copying.
std::vector<int32_t> Mesh::triangles() const {
    std::vector<int32_t> all;
    for (const auto& s : subMeshes_) all.insert(all.end(), s.begin(), s.end());
    return all;
}

// Sets no upper limit on subMesh, because the callers grow the list to fit. An empty index list
// passes and empties the sub-mesh.
bool Mesh::checkTriangles(std::span<const int32_t> indices, int subMesh) const {
    if (subMesh < 0) {
        reject(*this, "sub-mesh " + std::to_string(subMesh) + " does not exist");
        return false;
    }
    if (indices.size() % 3 != 0) {
        reject(*this,
               "a triangle list of " + std::to_string(indices.size()) + " indices is not whole triangles");
        return false;
    }
    for (int32_t idx : indices) {
        if (idx < 0 || static_cast<size_t>(idx) >= vertices_.size()) {
            reject(*this, "triangle index " + std::to_string(idx) + " is outside the " +
                              std::to_string(vertices_.size()) + " vertices");
            return false;
        }
    }
    return true;
}

// Writing past the end fills the gap with empty lists: sub-mesh 5 on a mesh with one sub-mesh
// raises the count to 6, with 1 to 4 empty.
bool Mesh::setTriangles(std::vector<int32_t> indices, int subMesh) {
    if (!checkTriangles(indices, subMesh)) return false;
    if (static_cast<size_t>(subMesh) >= subMeshes_.size())
        subMeshes_.resize(static_cast<size_t>(subMesh) + 1);
    subMeshes_[static_cast<size_t>(subMesh)] = std::move(indices);
    touchLayout();
    return true;
}

bool Mesh::assignTriangles(std::span<const int32_t> indices, int subMesh) {
    if (!checkTriangles(indices, subMesh)) return false;
    if (static_cast<size_t>(subMesh) >= subMeshes_.size())
        subMeshes_.resize(static_cast<size_t>(subMesh) + 1);
    subMeshes_[static_cast<size_t>(subMesh)].assign(indices.begin(), indices.end());
    touchLayout();
    return true;
}

void Mesh::recalculateBounds() {
    // The scan below starts from vertices_[0], so an empty mesh has to leave first.
    if (vertices_.empty()) {
        bounds_ = Bounds();
        return;
    }
    // Plain comparisons: positions are finite (setVertices and the bake refuse others), and
    // fmin/fmax calls would cost more than the rest of a bake.
    Vector3 mn = vertices_[0], mx = vertices_[0];
    for (const Vector3& v : vertices_) {
        mn.x = v.x < mn.x ? v.x : mn.x;
        mn.y = v.y < mn.y ? v.y : mn.y;
        mn.z = v.z < mn.z ? v.z : mn.z;
        mx.x = v.x > mx.x ? v.x : mx.x;
        mx.y = v.y > mx.y ? v.y : mx.y;
        mx.z = v.z > mx.z ? v.z : mx.z;
    }
    bounds_.setMinMax(mn, mx);
}

// Empties the arrays directly instead of through the setters, as setVertices would refuse an empty
// list while triangles still index vertices.
void Mesh::clear() {
    vertices_.clear();
    largest_ = 0;
    normals_.clear();
    for (auto& uv : uv_) uv.clear();
    colors_.clear();
    dropBoneWeights();
    bindPoses_.clear();
    // Sub-mesh 0 keeps its storage for the next rebuild, while the lists of further sub-meshes are
    // released.
    subMeshes_.resize(1);
    subMeshes_[0].clear();
    bounds_ = Bounds();
    touchLayout();
}
