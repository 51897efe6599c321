#include "engine/Mesh.h"

#include <cmath>

#include "engine/EngineLog.h"

namespace {

bool finite(const Vector3& v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

void reject(const Mesh& m, const std::string& why) {
    EngineLog::error("mesh " + m.name() + ": " + why + "; the mesh is unchanged");
}

const std::vector<Vector2> kNoUV;
const std::vector<int32_t> kNoTriangles;

}  // namespace

Mesh::Mesh(std::string name) : Object(std::move(name)) {}

bool Mesh::attributeFits(size_t n, const char* what) const {
    if (n == 0 || n == vertices_.size()) return true;
    reject(*this, std::string(what) + " has " + std::to_string(n) + " entries for " +
                      std::to_string(vertices_.size()) + " vertices");
    return false;
}

bool Mesh::setVertices(std::vector<Vector3> v) {
    for (size_t i = 0; i < v.size(); ++i) {
        if (!finite(v[i])) {
            reject(*this, "vertex " + std::to_string(i) + " is not a finite position");
            return false;
        }
    }
    for (const auto& sub : subMeshes_) {
        for (int32_t idx : sub) {
            if (static_cast<size_t>(idx) >= v.size()) {
                reject(*this, "the triangles index vertex " + std::to_string(idx) + " but only " +
                                  std::to_string(v.size()) + " vertices are given");
                return false;
            }
        }
    }
    const size_t n = v.size();
    vertices_ = std::move(v);
    if (normals_.size() != n) normals_.clear();
    for (auto& uv : uv_)
        if (uv.size() != n) uv.clear();
    if (colors_.size() != n) colors_.clear();
    if (boneWeights_.size() != n) boneWeights_.clear();
    return true;
}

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
    return true;
}

bool Mesh::setColors(std::vector<Color> c) {
    if (!attributeFits(c.size(), "colours")) return false;
    colors_ = std::move(c);
    return true;
}

bool Mesh::setBoneWeights(std::vector<BoneWeight> w) {
    if (!attributeFits(w.size(), "bone weights")) return false;
    for (size_t i = 0; i < w.size(); ++i) {
        for (int k = 0; k < 4; ++k) {
            if (w[i].boneIndex[k] < 0) {
                reject(*this, "vertex " + std::to_string(i) + " has a negative bone index");
                return false;
            }
        }
    }
    for (BoneWeight& bw : w) {
        float sum = 0;
        for (float& x : bw.weight) {
            if (!std::isfinite(x) || x < 0) x = 0;
            sum += x;
        }
        if (sum > 0 && sum != 1.0f)
            for (float& x : bw.weight) x /= sum;
    }
    boneWeights_ = std::move(w);
    return true;
}

int Mesh::requiredBoneCount() const {
    int32_t top = -1;
    for (const BoneWeight& bw : boneWeights_)
        for (int k = 0; k < 4; ++k)
            if (bw.weight[k] > 0 && bw.boneIndex[k] > top) top = bw.boneIndex[k];
    return top + 1;
}

void Mesh::setSubMeshCount(int n) {
    subMeshes_.resize(static_cast<size_t>(n < 0 ? 0 : n));
}

const std::vector<int32_t>& Mesh::triangles(int subMesh) const {
    return subMesh >= 0 && static_cast<size_t>(subMesh) < subMeshes_.size()
               ? subMeshes_[static_cast<size_t>(subMesh)]
               : kNoTriangles;
}

std::vector<int32_t> Mesh::triangles() const {
    std::vector<int32_t> all;
    for (const auto& s : subMeshes_) all.insert(all.end(), s.begin(), s.end());
    return all;
}

bool Mesh::setTriangles(std::vector<int32_t> indices, int subMesh) {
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
    if (static_cast<size_t>(subMesh) >= subMeshes_.size())
        subMeshes_.resize(static_cast<size_t>(subMesh) + 1);
    subMeshes_[static_cast<size_t>(subMesh)] = std::move(indices);
    return true;
}

void Mesh::recalculateBounds() {
    if (vertices_.empty()) {
        bounds_ = Bounds();
        return;
    }
    Vector3 mn = vertices_[0], mx = vertices_[0];
    for (const Vector3& v : vertices_) {
        mn = Vector3::min(mn, v);
        mx = Vector3::max(mx, v);
    }
    bounds_.setMinMax(mn, mx);
}

void Mesh::clear() {
    vertices_.clear();
    normals_.clear();
    for (auto& uv : uv_) uv.clear();
    colors_.clear();
    boneWeights_.clear();
    bindPoses_.clear();
    subMeshes_.assign(1, {});
    bounds_ = Bounds();
}
