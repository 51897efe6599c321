// Ribbon trails. BM_200TrailsPerStep: 200 trails whose attach points move every fixed step, run
// by the engine's fixed step (sample, prune, rebuild the strip mesh); reports the cost of one step
// ("step_us") and the allocations per step in steady state (target 0).
// BM_RebuildVersusHand: one trail of 32 sections rebuilt per step against writing the same vertex,
// colour, texture and index arrays into a mesh by hand, interleaved; reports the ratio
// ("trail_over_hand") and the trail's allocations per rebuild (target 0).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <vector>

#include "engine/Engine.h"
#include "engine/EngineLog.h"
#include "engine/FrameLoop.h"
#include "engine/Material.h"
#include "engine/Mesh.h"
#include "engine/MeshHolder.h"
#include "engine/MeshRenderer.h"
#include "engine/SceneObject.h"
#include "engine/Shader.h"
#include "engine/Time.h"
#include "engine/Transform.h"
#include "model_runtime/RibbonTrail.h"

#include "bench/AllocationCounter.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr float kStep = 0.02f;

RibbonTrail* MakeTrail(int i, Material* mat) {
    SceneObject* o = SceneObject::create("ribbon" + std::to_string(i));
    o->add<MeshHolder>();
    o->add<MeshRenderer>()->setSharedMaterial(mat);
    auto* t = o->add<RibbonTrail>();
    t->nMaxElementCount = 32;
    t->desiredTime = 0.5f;  // 25 steps: the lifetime, not the cap, bounds these
    return t;
}

void Place(RibbonTrail* t, int i, long long step) {
    const float a = 0.2f * float(step) + 0.1f * float(i);
    t->transform()->setPosition({float(i) + std::cos(a), std::sin(a), 0});
}

void BM_200TrailsPerStep(benchmark::State& state) {
    Engine::reset();
    EngineLog::setEnabled(false);
    auto* mat = new Material("ribbon.mat", new Shader("Kor/ribbon", 3200, {}));
    std::vector<RibbonTrail*> trails;
    for (int i = 0; i < 200; ++i) trails.push_back(MakeTrail(i, mat));
    long long step = 0;
    // Warm-up past one lifetime: pools, meshes and arrays at their steady sizes.
    for (; step < 60; ++step) {
        for (int i = 0; i < 200; ++i) Place(trails[size_t(i)], i, step);
        FrameLoop::step(kStep);
    }
    long long allocs = 0;
    double us = 0;
    for (auto _ : state) {
        for (int i = 0; i < 200; ++i) Place(trails[size_t(i)], i, step);
        ++step;
        const long long a0 = AllocationCounter::Count();
        const auto t0 = Clock::now();
        FrameLoop::step(kStep);
        const auto t1 = Clock::now();
        allocs += AllocationCounter::Count() - a0;
        us += std::chrono::duration<double, std::micro>(t1 - t0).count();
    }
    const double n = double(state.iterations());
    state.counters["step_us"] = us / n;
    state.counters["allocs_per_step"] = double(allocs) / n;
    state.counters["sections"] = trails[0]->Count;
    Engine::reset();
    EngineLog::setEnabled(true);
}
BENCHMARK(BM_200TrailsPerStep)->Iterations(3000)->Unit(benchmark::kMicrosecond);

void BM_RebuildVersusHand(benchmark::State& state) {
    Engine::reset();
    EngineLog::setEnabled(false);
    RibbonTrail* t = MakeTrail(0, new Material("ribbon.mat", new Shader("Kor/ribbon", 3200, {})));
    t->desiredTime = 1000;  // only the cap of 32 bounds it
    FrameLoop::step(kStep);
    float now = 1;
    for (long long s = 0; s < 40; ++s) {
        Place(t, 0, s);
        t->Itterate(now += kStep);
        t->UpdateTrail(now, kStep);  // warm-up: the pool, the arrays and the mesh at full size
    }
    // The hand-written side: the same arrays, from the same sections, into its own mesh.
    Mesh hand("hand");
    std::vector<Vector3> v;
    std::vector<Color> c;
    std::vector<Vector2> uv;
    std::vector<int32_t> tri;
    auto byHand = [&] {
        const size_t n = t->sections.size();
        const Matrix4x4 w2l = t->transform()->worldToLocalMatrix();
        v.resize(2 * n);
        c.resize(2 * n);
        uv.resize(2 * n);
        tri.resize(6 * (n - 1));
        for (size_t i = 0; i < n; ++i) {
            const float p = i == 0 ? 0.0f : float(i) / float(n - 1);
            const Vector3 up = t->sections[i]->upDir * (t->height / 2);
            v[2 * i] = w2l.multiplyPoint3x4(t->sections[i]->point - up);
            v[2 * i + 1] = w2l.multiplyPoint3x4(t->sections[i]->point + up);
            c[2 * i] = c[2 * i + 1] = Color::lerp(t->startColor, t->endColor, p);
            uv[2 * i] = {p, 0};
            uv[2 * i + 1] = {p, 1};
        }
        for (size_t k = 0; k + 1 < n; ++k) {
            const int32_t b = int32_t(2 * k);
            int32_t* q = &tri[6 * k];
            q[0] = b, q[1] = b + 1, q[2] = b + 3, q[3] = b, q[4] = b + 3, q[5] = b + 2;
        }
        hand.clear();
        hand.assignVertices(v);
        hand.assignColors(c);
        hand.assignUV(0, uv);
        hand.assignTriangles(tri);
    };
    byHand();
    long long step = 40, allocs = 0;
    double trailUs = 0, handUs = 0;
    for (auto _ : state) {
        Place(t, 0, step++);
        now += kStep;
        const long long a0 = AllocationCounter::Count();
        const auto t0 = Clock::now();
        t->Itterate(now);
        t->UpdateTrail(now, kStep);
        const auto t1 = Clock::now();
        allocs += AllocationCounter::Count() - a0;
        byHand();
        const auto t2 = Clock::now();
        trailUs += std::chrono::duration<double, std::micro>(t1 - t0).count();
        handUs += std::chrono::duration<double, std::micro>(t2 - t1).count();
        benchmark::DoNotOptimize(hand.vertices().data());
    }
    const double n = double(state.iterations());
    state.counters["trail_us"] = trailUs / n;
    state.counters["hand_us"] = handUs / n;
    state.counters["trail_over_hand"] = trailUs / handUs;
    state.counters["allocs_per_rebuild"] = double(allocs) / n;
    state.counters["sections"] = double(t->sections.size());
    Engine::reset();
    EngineLog::setEnabled(true);
}
BENCHMARK(BM_RebuildVersusHand)->Iterations(20000)->Unit(benchmark::kMicrosecond);

}  // namespace
