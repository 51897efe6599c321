// Ray casts through 1,000 colliders (500 turned, scaled boxes and 500 mesh colliders of a
// 12-triangle cube) against a brute-force loop over the same shapes, interleaved in one run:
//   BM_RaycastVsBruteForce  each iteration casts one ray both ways (the engine's nearest-first
//   buffer cast into 8 hits, and a hand-written loop that slab-tests every box and every world
//   triangle with the shapes' world data worked out beforehand) and times each side apart.
//   Counter "ratio" is engine time / brute-force time (no target: reported). Counters
//   "engine_us" and "brute_us" are the mean times of one cast.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <vector>

#include "engine/Collider.h"
#include "engine/Engine.h"
#include "engine/Mesh.h"
#include "engine/MeshCollider.h"
#include "engine/Physics.h"
#include "engine/Quaternion.h"
#include "engine/SceneObject.h"
#include "engine/Transform.h"

namespace {

struct Box {
    Vector3 center, axis[3], half;
};
struct Triangle {
    Vector3 a, b, c;
};

struct World {
    std::vector<Box> boxes;
    std::vector<Triangle> triangles;
    std::vector<Ray> rays;
};

// A deterministic spread of numbers in [0, 1).
float Spread(uint32_t& s) {
    s = s * 1664525u + 1013904223u;
    return static_cast<float>(s >> 8) / 16777216.0f;
}

const World& Scene() {
    static World w = [] {
        Engine::reset();
        World out;
        auto* cube = new Mesh("cube");
        std::vector<Vector3> v;
        for (int i = 0; i < 8; ++i)
            v.push_back({i & 1 ? 0.5f : -0.5f, i & 2 ? 0.5f : -0.5f, i & 4 ? 0.5f : -0.5f});
        cube->setVertices(v);
        const std::vector<int32_t> tris = {0, 2, 1, 1, 2, 3, 4, 5, 6, 5, 7, 6, 0, 1, 4, 1, 5, 4,
                                           2, 6, 3, 3, 6, 7, 0, 4, 2, 2, 4, 6, 1, 3, 5, 3, 7, 5};
        cube->setTriangles(tris);
        uint32_t seed = 7;
        for (int i = 0; i < 1000; ++i) {
            SceneObject* o = SceneObject::create("shape");
            Transform* t = o->transform();
            // A 10 x 10 x 10 lattice 4 apart, each shape turned and stretched.
            t->setPosition({(i % 10) * 4.0f, (i / 10 % 10) * 4.0f, (i / 100) * 4.0f});
            t->setRotation(Quaternion::euler({Spread(seed) * 360, Spread(seed) * 360, Spread(seed) * 360}));
            t->setLocalScale({0.5f + Spread(seed), 0.5f + Spread(seed), 0.5f + Spread(seed)});
            if (i % 2 == 0) {
                auto* b = o->add<BoxCollider>();
                b->setSize({1, 1, 1});
                const BoxCollider::WorldBox wb = b->worldBox();
                out.boxes.push_back({wb.center, {wb.axis[0], wb.axis[1], wb.axis[2]}, wb.half});
            } else {
                o->add<MeshCollider>()->setSharedMesh(cube);
                const Matrix4x4& m = t->localToWorldMatrix();
                for (size_t k = 0; k < tris.size(); k += 3)
                    out.triangles.push_back({m.multiplyPoint3x4(v[static_cast<size_t>(tris[k])]),
                                             m.multiplyPoint3x4(v[static_cast<size_t>(tris[k + 1])]),
                                             m.multiplyPoint3x4(v[static_cast<size_t>(tris[k + 2])])});
            }
        }
        // Rays from outside the lattice through it in assorted directions.
        for (int i = 0; i < 256; ++i) {
            const Vector3 from(-10 + Spread(seed) * 56, -10 + Spread(seed) * 56, -20);
            const Vector3 to(Spread(seed) * 36, Spread(seed) * 36, 40);
            out.rays.emplace_back(from, to - from);
        }
        return out;
    }();
    return w;
}

// The baseline: every shape tested in full, nearest kept.
float BruteForce(const World& w, const Ray& ray) {
    float best = MathUtil::kInfinity;
    for (const Box& b : w.boxes) {
        float tEnter = -MathUtil::kInfinity, tExit = MathUtil::kInfinity;
        bool miss = false;
        for (int i = 0; i < 3 && !miss; ++i) {
            const float o = Vector3::dot(ray.origin - b.center, b.axis[i]);
            const float d = Vector3::dot(ray.direction, b.axis[i]);
            if (std::fabs(d) < 1e-12f) {
                miss = o < -b.half[i] || o > b.half[i];
                continue;
            }
            float t0 = (-b.half[i] - o) / d, t1 = (b.half[i] - o) / d;
            if (t0 > t1) std::swap(t0, t1);
            tEnter = std::max(tEnter, t0);
            tExit = std::min(tExit, t1);
            miss = tEnter > tExit;
        }
        if (!miss && tEnter >= 0 && tEnter < best) best = tEnter;
    }
    for (const Triangle& tr : w.triangles) {
        const Vector3 e1 = tr.b - tr.a, e2 = tr.c - tr.a;
        const Vector3 p = Vector3::cross(ray.direction, e2);
        const float det = Vector3::dot(e1, p);
        if (std::fabs(det) < 1e-12f) continue;
        const float inv = 1.0f / det;
        const Vector3 s = ray.origin - tr.a;
        const float u = Vector3::dot(s, p) * inv;
        if (u < 0 || u > 1) continue;
        const Vector3 q = Vector3::cross(s, e1);
        const float v = Vector3::dot(ray.direction, q) * inv;
        if (v < 0 || u + v > 1) continue;
        const float t = Vector3::dot(e2, q) * inv;
        if (t >= 0 && t < best) best = t;
    }
    return best;
}

void BM_RaycastVsBruteForce(benchmark::State& state) {
    const World& w = Scene();
    using Clock = std::chrono::steady_clock;
    std::array<RaycastHit, 8> hits;
    double engineNs = 0, bruteNs = 0;
    size_t i = 0, mismatches = 0;
    for (auto _ : state) {
        const Ray& ray = w.rays[i++ % w.rays.size()];
        const auto t0 = Clock::now();
        const size_t n = Physics::raycastNonAlloc(ray, hits);
        const auto t1 = Clock::now();
        const float brute = BruteForce(w, ray);
        const auto t2 = Clock::now();
        engineNs += std::chrono::duration<double, std::nano>(t1 - t0).count();
        bruteNs += std::chrono::duration<double, std::nano>(t2 - t1).count();
        // Both must find the same nearest distance.
        const float mine = n ? hits[0].distance : MathUtil::kInfinity;
        if (!(std::fabs(mine - brute) <= 1e-3f || (std::isinf(mine) && std::isinf(brute)))) ++mismatches;
        benchmark::DoNotOptimize(brute);
    }
    const double casts = static_cast<double>(state.iterations());
    state.counters["ratio"] = bruteNs > 0 ? engineNs / bruteNs : 0;
    state.counters["engine_us"] = engineNs / casts / 1000.0;
    state.counters["brute_us"] = bruteNs / casts / 1000.0;
    state.counters["mismatches"] = static_cast<double>(mismatches);
}
BENCHMARK(BM_RaycastVsBruteForce);

}  // namespace
