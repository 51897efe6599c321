// Rendering data costs, each against a plain baseline measured in the same run.
//   BM_Bake_RatioInterleaved   SkinnedMeshRenderer::bakeMesh of a 6,000-vertex, 60-bone mesh against
//                              a hand-written four-influence skinning loop over the same arrays,
//                              alternating; counter "ratio" (target: within 1.3).
//   BM_MaterialFirstCopy       a renderer's first material() (the copy) plus ten property writes.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "engine/Engine.h"
#include "engine/Material.h"
#include "engine/Mesh.h"
#include "engine/MeshRenderer.h"
#include "engine/SceneObject.h"
#include "engine/SkinnedMeshRenderer.h"
#include "engine/Transform.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kVertices = 6000;
constexpr int kBones = 60;

struct Rig {
    SkinnedMeshRenderer* renderer = nullptr;
    Mesh* mesh = nullptr;
    std::vector<Transform*> bones;
};

// A chain of bones, each turned and moved a little, and a mesh whose vertices each take four
// random bones with random weights (normalised, as an importer would give them).
Rig makeRig() {
    Rig rig;
    std::mt19937 rng(7);
    std::uniform_real_distribution<float> u(-1, 1);
    SceneObject* root = SceneObject::create("model");
    Transform* parent = root->transform();
    std::vector<Matrix4x4> bind;
    for (int b = 0; b < kBones; ++b) {
        Transform* t = SceneObject::create("bone" + std::to_string(b), parent)->transform();
        t->setLocalPosition(Vector3(0, 0.1f, 0));
        bind.push_back(t->worldToLocalMatrix());
        rig.bones.push_back(t);
        parent = (b % 6 == 5) ? root->transform() : t;
    }
    rig.mesh = new Mesh("body");
    std::vector<Vector3> pos(kVertices), nrm(kVertices);
    std::vector<BoneWeight> w(kVertices);
    for (int i = 0; i < kVertices; ++i) {
        pos[i] = Vector3(u(rng), u(rng) + 3, u(rng));
        nrm[i] = Vector3(u(rng), u(rng), u(rng)).normalized();
        float sum = 0;
        for (int k = 0; k < 4; ++k) {
            w[i].boneIndex[k] = static_cast<int32_t>(rng() % kBones);
            w[i].weight[k] = 0.05f + std::fabs(u(rng));
            sum += w[i].weight[k];
        }
        for (float& x : w[i].weight) x /= sum;
    }
    std::vector<int32_t> tris;
    for (int i = 0; i + 2 < kVertices; ++i) {
        tris.push_back(i);
        tris.push_back(i + 1);
        tris.push_back(i + 2);
    }
    rig.mesh->setVertices(pos);
    rig.mesh->setNormals(nrm);
    rig.mesh->setUV(0, std::vector<Vector2>(kVertices, Vector2(0.5f, 0.5f)));
    rig.mesh->setTriangles(tris);
    rig.mesh->setBoneWeights(w);
    rig.mesh->setBindPoses(bind);
    SceneObject* body = SceneObject::create("body", root->transform());
    rig.renderer = body->add<SkinnedMeshRenderer>();
    rig.renderer->setSharedMesh(rig.mesh);
    rig.renderer->setBones(rig.bones);
    // A pose away from the bind pose.
    for (int b = 0; b < kBones; ++b) rig.bones[b]->setLocalRotation(Quaternion::euler(3.0f * b, 5, 0));
    return rig;
}

// The plain loop: the bone matrices, then per vertex the weighted sum of the four moved points
// and normals, into arrays made once.
void plainSkin(const Rig& rig, std::vector<Vector3>& outPos, std::vector<Vector3>& outNrm) {
    const Mesh& m = *rig.mesh;
    const Matrix4x4 toRef = rig.renderer->transform()->worldToLocalMatrix();
    // The mesh's skinning weights (normalised, bone indices raised by one past the renderer's own
    // matrix at 0), so both sides read the same arrays.
    Matrix4x4 mats[kBones + 1];
    for (int b = 0; b < kBones; ++b)
        mats[b + 1] = toRef * rig.bones[b]->localToWorldMatrix() * m.bindPoses()[b];
    const Vector3* pos = m.vertices().data();
    const Vector3* nrm = m.normals().data();
    const BoneWeight* w = m.skinInfluences().data();
    for (int i = 0; i < kVertices; ++i) {
        Vector3 p, n;
        for (int k = 0; k < 4; ++k) {
            const Matrix4x4& M = mats[w[i].boneIndex[k]];
            p += M.multiplyPoint3x4(pos[i]) * w[i].weight[k];
            n += M.multiplyVector(nrm[i]) * w[i].weight[k];
        }
        outPos[i] = p;
        outNrm[i] = n.normalized();
    }
}

void BM_Bake_RatioInterleaved(benchmark::State& state) {
    Engine::reset();
    Rig rig = makeRig();
    Mesh out("baked");
    std::vector<Vector3> pos(kVertices), nrm(kVertices);
    double bakeNs = 0, plainNs = 0;
    auto bake = [&] {
        auto t0 = Clock::now();
        rig.renderer->bakeMesh(out);
        benchmark::DoNotOptimize(out.vertices().data());
        benchmark::ClobberMemory();
        bakeNs += std::chrono::duration<double, std::nano>(Clock::now() - t0).count();
    };
    auto plain = [&] {
        auto t0 = Clock::now();
        plainSkin(rig, pos, nrm);
        benchmark::DoNotOptimize(pos.data());
        benchmark::DoNotOptimize(nrm.data());
        benchmark::ClobberMemory();
        plainNs += std::chrono::duration<double, std::nano>(Clock::now() - t0).count();
    };
    // The side that runs second finds the shared inputs in cache: alternate which goes first.
    bool bakeFirst = true;
    for (auto _ : state) {
        if (bakeFirst) {
            bake();
            plain();
        } else {
            plain();
            bake();
        }
        bakeFirst = !bakeFirst;
    }
    state.counters["bake_us"] = bakeNs / 1000.0 / static_cast<double>(state.iterations());
    state.counters["plain_us"] = plainNs / 1000.0 / static_cast<double>(state.iterations());
    state.counters["ratio"] = bakeNs / plainNs;
    Object::destroyImmediate(rig.mesh);
    Engine::reset();
}
BENCHMARK(BM_Bake_RatioInterleaved)->Unit(benchmark::kMicrosecond);

// Renderers are made and destroyed outside the timed part, in batches, so every timed access is a
// first access.
void BM_MaterialFirstCopy(benchmark::State& state) {
    Engine::reset();
    auto* shader = new Shader("Bench/Toon", 2000, {});
    auto* shared = new Material("hero", shader);
    for (int i = 0; i < 10; ++i) shared->setFloat("_F" + std::to_string(i), static_cast<float>(i));
    shared->setColor("_Color", Color::white());
    const std::string names[10] = {"_F0", "_F1", "_F2", "_F3", "_F4", "_F5", "_F6", "_F7", "_F8", "_Color"};
    constexpr int kBatch = 256;
    std::vector<MeshRenderer*> rs(kBatch);
    int64_t done = 0;
    for (auto _ : state) {
        for (int i = 0; i < kBatch; ++i) {
            rs[i] = SceneObject::create("r")->add<MeshRenderer>();
            rs[i]->setSharedMaterial(shared);
        }
        auto t0 = Clock::now();
        for (MeshRenderer* r : rs) {
            Material* m = r->material();
            for (int k = 0; k < 9; ++k) m->setFloat(names[k], 0.5f);
            m->setColor(names[9], Color::red());
        }
        auto t1 = Clock::now();
        state.SetIterationTime(std::chrono::duration<double>(t1 - t0).count());
        for (MeshRenderer* r : rs) Object::destroyImmediate(r->sceneObject());
        done += kBatch;
    }
    // Time per iteration is a batch of 256; items/s gives the per-renderer rate.
    state.SetItemsProcessed(done);
    Object::destroyImmediate(shared);
    Object::destroyImmediate(shader);
    Engine::reset();
}
BENCHMARK(BM_MaterialFirstCopy)->UseManualTime()->Unit(benchmark::kNanosecond);

}  // namespace
