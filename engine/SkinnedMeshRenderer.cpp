#include "engine/SkinnedMeshRenderer.h"

#include <cmath>
#include <string>

#include "engine/CloneMap.h"
#include "engine/EngineLog.h"
#include "engine/MathUtil.h"
#include "engine/Mesh.h"
#include "engine/SceneObject.h"
#include "engine/Transform.h"

namespace {

// Row-major 3x4 of m (the affine part).
void store3x4(const Matrix4x4& m, float* out) {
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 4; ++c) out[r * 4 + c] = m(r, c);
}

// Moves every vertex by the first Q of its influences (renormalised over those Q): the weighted
// sum of each bone matrix applied to the position and the normal.
template <int Q, bool Normals>
void skin(const Vector3* __restrict pos, const Vector3* __restrict nrm, const BoneWeight* __restrict w,
          const float* __restrict mats, size_t n, Vector3* __restrict outPos, Vector3* __restrict outNrm) {
    for (size_t i = 0; i < n; ++i) {
        const BoneWeight bw = w[i];
        float inv = 1.0f;
        if constexpr (Q < 4) {
            float s = 0;
            for (int k = 0; k < Q; ++k) s += bw.weight[k];
            inv = 1.0f / s;  // s > 0: the strongest influence comes first and is never 0
        }
        const Vector3 p = pos[i];
        Vector3 v;
        if constexpr (Normals) v = nrm[i];
        float px = 0, py = 0, pz = 0, nx = 0, ny = 0, nz = 0;
        for (int k = 0; k < Q; ++k) {
            const float* m = mats + 16 * bw.boneIndex[k];
            const float wk = bw.weight[k] * inv;
            px += (m[0] * p.x + m[1] * p.y + m[2] * p.z + m[3]) * wk;
            py += (m[4] * p.x + m[5] * p.y + m[6] * p.z + m[7]) * wk;
            pz += (m[8] * p.x + m[9] * p.y + m[10] * p.z + m[11]) * wk;
            if constexpr (Normals) {
                nx += (m[0] * v.x + m[1] * v.y + m[2] * v.z) * wk;
                ny += (m[4] * v.x + m[5] * v.y + m[6] * v.z) * wk;
                nz += (m[8] * v.x + m[9] * v.y + m[10] * v.z) * wk;
            }
        }
        outPos[i] = Vector3(px, py, pz);
        if constexpr (Normals) {
            const float len2 = nx * nx + ny * ny + nz * nz;
            const float s = len2 > 0 ? 1.0f / std::sqrt(len2) : 1.0f;
            outNrm[i] = Vector3(nx * s, ny * s, nz * s);
        }
    }
}

template <int Q>
void skinAll(const Vector3* pos, const Vector3* nrm, const BoneWeight* w, const float* mats, size_t n,
             Vector3* outPos, Vector3* outNrm) {
    if (nrm)
        skin<Q, true>(pos, nrm, w, mats, n, outPos, outNrm);
    else
        skin<Q, false>(pos, nrm, w, mats, n, outPos, outNrm);
}

// The largest magnitude of the 3x4 part; infinity when an element is not finite.
float largestElement(const float* m) {
    float big = 0;
    for (int j = 0; j < 12; ++j) {
        if (!std::isfinite(m[j])) return MathUtil::kInfinity;
        big = std::fmax(big, std::fabs(m[j]));
    }
    return big;
}

Bounds boundsOf(const std::vector<Vector3>& pts) {
    if (pts.empty()) return Bounds();
    Vector3 mn = pts[0], mx = pts[0];
    for (const Vector3& v : pts) {
        mn.x = v.x < mn.x ? v.x : mn.x;
        mn.y = v.y < mn.y ? v.y : mn.y;
        mn.z = v.z < mn.z ? v.z : mn.z;
        mx.x = v.x > mx.x ? v.x : mx.x;
        mx.y = v.y > mx.y ? v.y : mx.y;
        mx.z = v.z > mx.z ? v.z : mx.z;
    }
    Bounds box;
    box.setMinMax(mn, mx);
    return box;
}

}  // namespace

std::vector<Transform*> SkinnedMeshRenderer::bones() const {
    std::vector<Transform*> out;
    out.reserve(bones_.size());
    for (const auto& b : bones_) out.push_back(b.get());
    return out;
}

void SkinnedMeshRenderer::setBones(const std::vector<Transform*>& bones) {
    bones_.assign(bones.begin(), bones.end());
}

Bounds SkinnedMeshRenderer::localBounds() const {
    if (hasLocalBounds_) return localBounds_;
    const Mesh* m = mesh_.get();
    return m ? m->bounds() : Bounds();
}

void SkinnedMeshRenderer::setLocalBounds(const Bounds& b) {
    localBounds_ = b;
    hasLocalBounds_ = true;
}

Bounds SkinnedMeshRenderer::bounds() const {
    const Transform* root = rootBone_.get();
    if (!root) root = transform();
    return root ? transformBounds(localBounds(), root->localToWorldMatrix()) : localBounds();
}

void SkinnedMeshRenderer::remapReferences(const CloneMap& map) {
    map.remapAll(bones_);
    rootBone_ = map.remap(rootBone_);
}

bool SkinnedMeshRenderer::bakeMesh(Mesh& out) const {
    const Mesh* m = mesh_.get();
    auto fail = [&](const std::string& why) {
        const std::string who =
            "skinned mesh renderer" + (sceneObject() ? " of " + sceneObject()->name() : std::string());
        EngineLog::error(who + ": cannot bake: " + why + "; the target mesh is unchanged");
        return false;
    };
    if (!m) return fail("it has no mesh");
    const size_t n = m->vertices_.size();
    const bool skinned = !m->skin_.empty();
    const size_t need = static_cast<size_t>(m->requiredBoneCount());
    if (skinned && need > bones_.size())
        return fail("the weights need " + std::to_string(need) + " bones and only " +
                    std::to_string(bones_.size()) + " are set");
    if (skinned && need > m->bindPoses_.size())
        return fail("the weights need " + std::to_string(need) + " bind poses and the mesh has " +
                    std::to_string(m->bindPoses_.size()));

    // Results relative to the renderer's world position and rotation.
    const Transform* self = transform();
    Matrix4x4 toRef;
    Matrix4x4 meshToRef;
    if (self) {
        toRef = Matrix4x4::trs(self->position(), self->rotation(), Vector3::one()).inverse();
        meshToRef = toRef * self->localToWorldMatrix();
    }
    skinMatrices_.resize(need + 1);
    store3x4(meshToRef, skinMatrices_[0].m);
    for (size_t b = 0; b < need; ++b) {
        const Transform* bone = bones_[b].get();
        if (!bone) return fail("bone " + std::to_string(b) + " is gone");
        store3x4(toRef * bone->localToWorldMatrix() * m->bindPoses_[b], skinMatrices_[b + 1].m);
    }
    // Finite matrices on finite positions give finite results unless a sum overflows: checking the
    // matrices and that bound here keeps the per-vertex loop free of checks.
    float big = 0;
    for (const SkinMatrix& sm : skinMatrices_) big = std::fmax(big, largestElement(sm.m));
    const float reach = m->largestCoordinate();
    if (!std::isfinite(big) || big * (3.0f * reach + 1.0f) * 4.0f > 1e37f)
        return fail("the bones give a position that is not finite");

    // Into scratch arrays first (out stays unchanged on failure); they trade places with out's,
    // so a bake into the same mesh every frame allocates nothing.
    std::vector<Vector3>& pos = posScratch_;
    std::vector<Vector3>& nrm = normalScratch_;
    pos.resize(n);
    nrm.resize(m->normals_.size());
    const Vector3* inNrm = nrm.empty() ? nullptr : m->normals_.data();
    if (!skinned) {
        // No weights: the mesh moves with the renderer, as a plain mesh would.
        static const BoneWeight kRigid{{0, 0, 0, 0}, {1, 0, 0, 0}};
        const std::vector<BoneWeight> rigid(n, kRigid);
        skinAll<1>(m->vertices_.data(), inNrm, rigid.data(), skinMatrices_[0].m, n, pos.data(), nrm.data());
    } else {
        switch (quality_) {
            case SkinQuality::Bone1:
                skinAll<1>(m->vertices_.data(), inNrm, m->skin_.data(), skinMatrices_[0].m, n, pos.data(),
                           nrm.data());
                break;
            case SkinQuality::Bone2:
                skinAll<2>(m->vertices_.data(), inNrm, m->skin_.data(), skinMatrices_[0].m, n, pos.data(),
                           nrm.data());
                break;
            case SkinQuality::Auto:
            case SkinQuality::Bone4:
                skinAll<4>(m->vertices_.data(), inNrm, m->skin_.data(), skinMatrices_[0].m, n, pos.data(),
                           nrm.data());
                break;
        }
    }

    if (&out != m && out.layout_ != m->layout_) {
        for (int c = 0; c < Mesh::kUVSets; ++c) out.uv_[c] = m->uv_[c];
        out.colors_ = m->colors_;
        out.subMeshes_ = m->subMeshes_;
        out.layout_ = m->layout_;
    }
    out.vertices_.swap(pos);
    out.normals_.swap(nrm);
    out.dropBoneWeights();
    out.bindPoses_.clear();
    out.bounds_ = boundsOf(out.vertices_);
    const Vector3 lo = out.bounds_.min(), hi = out.bounds_.max();
    out.largest_ = std::fmax(
        std::fmax(std::fmax(std::fabs(lo.x), std::fabs(hi.x)), std::fmax(std::fabs(lo.y), std::fabs(hi.y))),
        std::fmax(std::fabs(lo.z), std::fabs(hi.z)));
    return true;
}
