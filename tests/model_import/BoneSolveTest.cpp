// The clip builder's bone solve against the scene transforms it stands for: a branching skeleton
// with turned, offset and unevenly scaled bones, solved by the builder, and the same frames placed
// on a scratch hierarchy of scene objects (world values set parent-first, local values read back).
// Every stored value must be the transform's, bit for bit.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <numeric>

#include "engine/SceneObject.h"
#include "engine/Transform.h"
#include "model_format/CVornPrefabManagerEngine.h"
#include "tests/model_format/X2TestSupport.h"
#include "tools/lib-x2writer/X2Writer.h"

namespace {

using Importer = XFILE::CVornPrefabManagerEngine;

// Five bones (a root, two children, a grandchild under each), `frames` frames of absolute keys.
X2Writer::Model Branching(int frames, bool scales) {
    X2Writer::Model m;
    m.flags = X2Writer::kDefaultFlags | (scales ? X2Writer::kScaleXYZ : 0);
    m.frameCount = static_cast<uint32_t>(frames);
    const int parents[] = {-1, 0, 0, 1, 2};
    for (int b = 0; b < 5; ++b) {
        X2Writer::Bone bone;
        bone.parent = parents[b];
        bone.name = "b" + std::to_string(b);
        for (int f = 0; f < frames; ++f) {
            const float t = 0.37f * float(f) + float(b);
            X2Writer::Key k;
            k.trans = {10.0f * std::sin(t) + float(b), 3.0f * float(b) - float(f), 7.0f * std::cos(1.3f * t)};
            const float h = 0.5f * t, ax = std::sin(2.1f * t), ay = std::cos(t), az = 0.4f;
            const float len = std::sqrt(ax * ax + ay * ay + az * az);
            // Signs swing from frame to frame, so some consecutive keys flip.
            const float w = std::cos(h) * (f % 3 == 2 ? -1.0f : 1.0f);
            k.quat = {std::sin(h) * ax / len, std::sin(h) * ay / len, std::sin(h) * az / len, w};
            k.scale = {1.0f + 0.5f * float(b), 2.0f - 0.1f * float(f % 5), 0.5f + 0.25f * float(b)};
            bone.keys.push_back(k);
        }
        m.bones.push_back(bone);
    }
    // A gap between the actions: those frames are not solved.
    m.actions = {{"a", 0, 6}, {"b", 10, frames - 1}};
    return m;
}

uint32_t Bits(float f) {
    return std::bit_cast<uint32_t>(f);
}

class BoneSolve : public ::testing::TestWithParam<bool> {};

TEST_P(BoneSolve, SolvedKeysAreTheSceneTransformsBitForBit) {
    const bool scales = GetParam();
    constexpr int kFrames = 16;
    auto parsed = X2Test::Read(Branching(kFrames, scales));
    XFILE::Reader::CVornMdx* mdx = parsed->model.get();
    if (!scales)
        for (auto& bone : mdx->m_skeleton->lisBone) {  // the writer always stores scale keys
            bone.m_data.ScalesCot = 0;
            bone.m_data.pScalesOfs.clear();
        }
    XFILE::BuildingSetting set;
    set.pakName = "xmodel/heroes/solve.x2";
    SceneObject* root = SceneObject::create("root");
    Importer::XVornCreateBonesPrefab(mdx, &set, root);
    Importer::XVornCreateAnimationPrefab(mdx, &set);
    const auto& bones = mdx->m_skeleton->lisBone;
    const size_t nb = bones.size();
    ASSERT_EQ(set._NodeBoneArray.size(), nb);

    // The reference: a scratch hierarchy of scene objects, placed parent-first each frame.
    SceneObject* scratchRoot = SceneObject::create("scratch");
    std::vector<Transform*> scratch(nb);
    for (size_t i = 0; i < nb; ++i) scratch[i] = SceneObject::create("s")->transform();
    for (size_t i = 0; i < nb; ++i) {
        const XFILE::NodeBone* p = set._NodeBoneArray[i]._ParentNode;
        scratch[i]->setParent(p ? scratch[static_cast<size_t>(p->Nindex)] : scratchRoot->transform(), false);
    }
    std::vector<size_t> order(nb);
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) {
        return set._NodeBoneArray[a].NodeLevel < set._NodeBoneArray[b].NodeLevel;
    });
    int flips = 0;
    for (size_t k = 0; k < size_t(kFrames); ++k) {
        const bool used = k <= 6 || k >= 10;
        for (size_t i : order) {
            const auto& b = bones[i].m_data;
            scratch[i]->setPositionAndRotation(Importer::ConvertPosition(b.pTransOfs[k]),
                                               Importer::ConvertRotation(b.pQuatsOfs[k]));
            if (scales) {
                scratch[i]->setLocalScale(Vector3::one());
                const Vector3 L = scratch[i]->lossyScale();
                Vector3 S{b.pScalesOfs[k].x, b.pScalesOfs[k].y, b.pScalesOfs[k].z};
                if (L.x >= 1e-6f && L.y >= 1e-6f && L.z >= 1e-6f) S = {S.x / L.x, S.y / L.y, S.z / L.z};
                scratch[i]->setLocalScale(S);
            }
        }
        for (size_t i = 0; i < nb; ++i) {
            const XFILE::NodeBone& node = set._NodeBoneArray[i];
            SCOPED_TRACE("bone " + std::to_string(i) + " frame " + std::to_string(k));
            if (!used) {  // outside every action: left zero
                EXPECT_EQ(node.QuaD[k].w, 0.0f);
                continue;
            }
            Quaternion q = scratch[i]->localRotation();
            if (k > 0 && Quaternion::dot(node.QuaD[k - 1], q) < 0) {
                q = Quaternion(-q.x, -q.y, -q.z, -q.w);
                ++flips;
            }
            const Vector3 p = scratch[i]->localPosition();
            EXPECT_EQ(Bits(node.QuaD[k].x), Bits(q.x));
            EXPECT_EQ(Bits(node.QuaD[k].y), Bits(q.y));
            EXPECT_EQ(Bits(node.QuaD[k].z), Bits(q.z));
            EXPECT_EQ(Bits(node.QuaD[k].w), Bits(q.w));
            EXPECT_EQ(Bits(node.TrsD[k].x), Bits(p.x));
            EXPECT_EQ(Bits(node.TrsD[k].y), Bits(p.y));
            EXPECT_EQ(Bits(node.TrsD[k].z), Bits(p.z));
            if (scales) {
                const Vector3 s = scratch[i]->localScale();
                ASSERT_EQ(node.SclD.size(), size_t(kFrames));
                EXPECT_EQ(Bits(node.SclD[k].x), Bits(s.x));
                EXPECT_EQ(Bits(node.SclD[k].y), Bits(s.y));
                EXPECT_EQ(Bits(node.SclD[k].z), Bits(s.z));
            } else {
                EXPECT_TRUE(node.SclD.empty());
            }
        }
    }
    EXPECT_GT(flips, 0);  // the keys do exercise the sign flip
    Object::destroyImmediate(scratchRoot);
    Object::destroyImmediate(root);
    for (auto& a : set._assets)
        if (Object* o = a.get()) Object::destroyImmediate(o);
}

INSTANTIATE_TEST_SUITE_P(WithAndWithoutScaleKeys, BoneSolve, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "Scales" : "NoScales"; });

}  // namespace
