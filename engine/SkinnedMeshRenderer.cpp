#include "engine/SkinnedMeshRenderer.h"

#include <cmath>
#include <string>

#include "engine/CloneMap.h"
#include "engine/EngineLog.h"
#include "engine/Mesh.h"
#include "engine/SceneObject.h"
#include "engine/Transform.h"

namespace {

// Row-major 3x4 of m (the affine part).
void store3x4(const Matrix4x4& m, float* out) {
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 4; ++c) out[r * 4 + c] = m(r, c);
}

// Blends the first Q influences of every vertex (renormalised over those Q) and moves positions
// and normals. Answers a sum over the results, non-finite when any result is.
template <int Q>
float skin(const Vector3* pos, const Vector3* nrm, const BoneWeight* w, const float* mats, size_t n,
           Vector3* outPos, Vector3* outNrm) {
    float check = 0;
    for (size_t i = 0; i < n; ++i) {
        const BoneWeight& bw = w[i];
        float inv = 1.0f;
        if constexpr (Q < 4) {
            float s = 0;
            for (int k = 0; k < Q; ++k) s += bw.weight[k];
            inv = 1.0f / s;  // s > 0: the strongest influence comes first and is never 0
        }
        float m[12];
        const float* a = mats + 12 * bw.boneIndex[0];
        const float w0 = bw.weight[0] * inv;
        for (int j = 0; j < 12; ++j) m[j] = a[j] * w0;
        for (int k = 1; k < Q; ++k) {
            const float* b = mats + 12 * bw.boneIndex[k];
            const float wk = bw.weight[k] * inv;
            for (int j = 0; j < 12; ++j) m[j] += b[j] * wk;
        }
        const Vector3 p = pos[i];
        const Vector3 q(m[0] * p.x + m[1] * p.y + m[2] * p.z + m[3],
                        m[4] * p.x + m[5] * p.y + m[6] * p.z + m[7],
                        m[8] * p.x + m[9] * p.y + m[10] * p.z + m[11]);
        outPos[i] = q;
        check += q.x + q.y + q.z;
        if (nrm) {
            const Vector3 v = nrm[i];
            Vector3 t(m[0] * v.x + m[1] * v.y + m[2] * v.z, m[4] * v.x + m[5] * v.y + m[6] * v.z,
                      m[8] * v.x + m[9] * v.y + m[10] * v.z);
            const float len2 = t.x * t.x + t.y * t.y + t.z * t.z;
            if (len2 > 0) t *= 1.0f / std::sqrt(len2);
            outNrm[i] = t;
        }
    }
    return check;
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
    skinMatrices_.resize(12 * (need + 1));
    store3x4(meshToRef, skinMatrices_.data());
    for (size_t b = 0; b < need; ++b) {
        const Transform* bone = bones_[b].get();
        if (!bone) return fail("bone " + std::to_string(b) + " is gone");
        store3x4(toRef * bone->localToWorldMatrix() * m->bindPoses_[b], skinMatrices_.data() + 12 * (b + 1));
    }

    std::vector<Vector3> pos(n);
    std::vector<Vector3> nrm(m->normals_.size());
    const Vector3* inNrm = nrm.empty() ? nullptr : m->normals_.data();
    float check = 0;
    if (!skinned) {
        // No weights: the mesh moves with the renderer, as a plain mesh would.
        static const BoneWeight kRigid{{0, 0, 0, 0}, {1, 0, 0, 0}};
        std::vector<BoneWeight> rigid(n, kRigid);
        check = skin<1>(m->vertices_.data(), inNrm, rigid.data(), skinMatrices_.data(), n, pos.data(),
                        nrm.data());
    } else {
        switch (quality_) {
            case SkinQuality::Bone1:
                check = skin<1>(m->vertices_.data(), inNrm, m->skin_.data(), skinMatrices_.data(), n,
                                pos.data(), nrm.data());
                break;
            case SkinQuality::Bone2:
                check = skin<2>(m->vertices_.data(), inNrm, m->skin_.data(), skinMatrices_.data(), n,
                                pos.data(), nrm.data());
                break;
            case SkinQuality::Auto:
            case SkinQuality::Bone4:
                check = skin<4>(m->vertices_.data(), inNrm, m->skin_.data(), skinMatrices_.data(), n,
                                pos.data(), nrm.data());
                break;
        }
    }
    if (!std::isfinite(check)) return fail("the bones give a position that is not finite");

    if (&out != m) {
        for (int c = 0; c < Mesh::kUVSets; ++c) out.uv_[c] = m->uv_[c];
        out.colors_ = m->colors_;
        out.subMeshes_ = m->subMeshes_;
    }
    out.vertices_ = std::move(pos);
    out.normals_ = std::move(nrm);
    out.dropBoneWeights();
    out.bindPoses_.clear();
    out.recalculateBounds();
    return true;
}
