#include "engine/SkinnedMeshRenderer.h"

#include <cmath>
#if defined(__SSE__) || defined(_M_X64)
#include <xmmintrin.h>
#endif
#include <string>

#include "engine/CloneMap.h"
#include "engine/EngineLog.h"
#include "engine/MathUtil.h"
#include "engine/Mesh.h"
#include "engine/SceneObject.h"
#include "engine/Transform.h"

namespace {

// 1 / sqrt(x) for x > 0, without the error-number path of std::sqrt (a library call per vertex).
inline float inverseLength(float len2) {
#if defined(__SSE__) || defined(_M_X64)
    return 1.0f / _mm_cvtss_f32(_mm_sqrt_ss(_mm_set_ss(len2)));
#else
    return 1.0f / __builtin_sqrtf(len2);
#endif
}

// The strongest Q influences of a vertex, renormalised over those Q.
template <int Q>
inline float influenceScale(const BoneWeight& bw) {
    if constexpr (Q == 4) {
        return 1.0f;
    } else {
        float s = 0;
        for (int k = 0; k < Q; ++k) s += bw.weight[k];
        return 1.0f / s;  // s > 0: the strongest influence comes first and is never 0
    }
}

// Moves every vertex by the first Q of its influences: the weighted sum of each bone matrix
// applied to the position and (without translation) to the normal, which is renormalised. Written
// on the matrix's own column layout, which the compiler turns into work on x, y and z together.
template <int Q, bool Normals>
void skin(const Vector3* __restrict pos, const Vector3* __restrict nrm, const BoneWeight* __restrict w,
          const Matrix4x4* __restrict M, size_t n, Vector3* __restrict outPos, Vector3* __restrict outNrm) {
    for (size_t i = 0; i < n; ++i) {
        const BoneWeight& bw = w[i];
        const float inv = influenceScale<Q>(bw);
        Vector3 p, v;
        for (int k = 0; k < Q; ++k) {
            const Matrix4x4& m = M[bw.boneIndex[k]];
            const float wk = bw.weight[k] * inv;
            p += m.multiplyPoint3x4(pos[i]) * wk;
            if constexpr (Normals) v += m.multiplyVector(nrm[i]) * wk;
        }
        outPos[i] = p;
        if constexpr (Normals) {
            const float len2 = v.x * v.x + v.y * v.y + v.z * v.z;
            outNrm[i] = len2 > 0 ? v * inverseLength(len2) : v;
        }
    }
}

template <int Q>
void skinAll(const Vector3* pos, const Vector3* nrm, const BoneWeight* w, const Matrix4x4* mats, size_t n,
             Vector3* outPos, Vector3* outNrm) {
    if (nrm)
        skin<Q, true>(pos, nrm, w, mats, n, outPos, outNrm);
    else
        skin<Q, false>(pos, nrm, w, mats, n, outPos, outNrm);
}

// The largest magnitude of the matrix; infinity when an element is not finite.
float largestElement(const Matrix4x4& mat) {
    const float* m = mat.m;
    float big = 0;
    for (int j = 0; j < 16; ++j) {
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
    skinMatrices_[0] = meshToRef;
    for (size_t b = 0; b < need; ++b) {
        const Transform* bone = bones_[b].get();
        if (!bone) return fail("bone " + std::to_string(b) + " is gone");
        skinMatrices_[b + 1] = toRef * bone->localToWorldMatrix() * m->bindPoses_[b];
    }
    // Finite matrices on finite positions give finite results unless a sum overflows: checking the
    // matrices and that bound here keeps the per-vertex loop free of checks.
    float big = 0;
    for (const Matrix4x4& sm : skinMatrices_) big = std::fmax(big, largestElement(sm));
    const float reach = m->largestCoordinate();
    if (!std::isfinite(big) || big * (3.0f * reach + 1.0f) * 4.0f > 1e37f)
        return fail("the bones give a position that is not finite");

    // Every refusal is decided above, so the results go straight into out (a bake into the same
    // mesh every frame allocates nothing). Baking a mesh into itself goes through scratch arrays,
    // as the loops read and write separate arrays.
    const bool inPlace = &out == m;
    std::vector<Vector3>& pos = inPlace ? posScratch_ : out.vertices_;
    std::vector<Vector3>& nrm = inPlace ? normalScratch_ : out.normals_;
    pos.resize(n);
    nrm.resize(m->normals_.size());
    const Vector3* inNrm = nrm.empty() ? nullptr : m->normals_.data();
    if (!skinned) {
        // No weights: the mesh moves with the renderer, as a plain mesh would.
        static const BoneWeight kRigid{{0, 0, 0, 0}, {1, 0, 0, 0}};
        const std::vector<BoneWeight> rigid(n, kRigid);
        skinAll<1>(m->vertices_.data(), inNrm, rigid.data(), skinMatrices_.data(), n, pos.data(), nrm.data());
    } else {
        switch (quality_) {
            case SkinQuality::Bone1:
                skinAll<1>(m->vertices_.data(), inNrm, m->skin_.data(), skinMatrices_.data(), n, pos.data(),
                           nrm.data());
                break;
            case SkinQuality::Bone2:
                skinAll<2>(m->vertices_.data(), inNrm, m->skin_.data(), skinMatrices_.data(), n, pos.data(),
                           nrm.data());
                break;
            case SkinQuality::Auto:
            case SkinQuality::Bone4:
                skinAll<4>(m->vertices_.data(), inNrm, m->skin_.data(), skinMatrices_.data(), n, pos.data(),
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
    if (inPlace) {
        out.vertices_.swap(pos);
        out.normals_.swap(nrm);
    }
    out.dropBoneWeights();
    out.bindPoses_.clear();
    out.bounds_ = boundsOf(out.vertices_);
    const Vector3 lo = out.bounds_.min(), hi = out.bounds_.max();
    out.largest_ = std::fmax(
        std::fmax(std::fmax(std::fabs(lo.x), std::fabs(hi.x)), std::fmax(std::fabs(lo.y), std::fabs(hi.y))),
        std::fmax(std::fabs(lo.z), std::fabs(hi.z)));
    return true;
}
