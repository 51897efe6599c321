// The path follower's per-frame step against its baseline, in the same run:
//   BM_FollowerFrame100Units: 100 units walking 24-point paths (pushed again whenever one ends),
//   one follower frame each per iteration (height, then the path step).
//   BM_BaselinePlainWalk100Units: the same walking done by a bare loop over a vector of points,
//   without the follower's steps, corrections and bookkeeping.
// Target: no allocation in steady state ("allocs_per_iter" 0 for the follower); the time ratio
// to the baseline is reported, not bounded.
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <memory>
#include <new>
#include <vector>

#include "battle/VGamePlayerMoveCtrl.h"
#include "core/GlobalUpdateManager.h"
#include "core/TimeManager.h"
#include "core/Tool.h"
#include "engine/Engine.h"
#include "units/ClientCharacter.h"

#include "bench/AllocationCounter.h"

namespace {

constexpr int kUnits = 100;
constexpr int kPoints = 24;

struct Walker {
    std::unique_ptr<ClientCharacter> unit = std::make_unique<ClientCharacter>();
    std::unique_ptr<Saroq::VGamePlayerMoveCtrl> ctrl =
        std::make_unique<Saroq::VGamePlayerMoveCtrl>(unit.get());
};

void PushPath(Walker& w, int seed) {
    const Vector3 p = w.unit->GetPosition();
    for (int i = 1; i <= kPoints; ++i)
        w.ctrl->PushMoveTo(w.unit.get(), Vector3(p.x + static_cast<float>((i + seed) % 3), 0, p.z + i * 0.5f),
                           true, Vector2());
}

void BM_FollowerFrame100Units(benchmark::State& state) {
    Engine::reset();
    Saroq::GlobalUpdateManager::Instance()->deltatime = 0.033f;
    TimeManager* tm = TimeManager::Instance();
    Tool::m_startTimeMills = 1'800'000'000'000;
    std::vector<Walker> walkers(kUnits);
    for (int i = 0; i < kUnits; ++i) {
        walkers[i].unit->_finalmovespeed = 3.0f + static_cast<float>(i % 5);
        walkers[i].ctrl->InitMoveCtrl();
        PushPath(walkers[i], i);
    }
    auto frame = [&] {
        tm->m_fAccTime += 33;
        tm->m_fDeltaTime = 33;
        Tool::m_startTimeMills += 33;
        for (int i = 0; i < kUnits; ++i) {
            Walker& w = walkers[i];
            w.unit->m_nowUpdateFrameTime = Tool::m_startTimeMills;
            w.ctrl->UpdateHeight(w.unit.get());
            if (!w.ctrl->IsMoving() || !w.ctrl->ApplyMoving(w.unit.get())) PushPath(w, i);
            w.unit->m_fLastUpdateTime = tm->m_fAccTime;
        }
    };
    for (int i = 0; i < 2000; ++i) frame();  // the queues reach their longest paths
    const int64_t before = AllocationCounter::Count();
    for (auto _ : state) frame();
    state.counters["allocs_per_iter"] = benchmark::Counter(
        static_cast<double>(AllocationCounter::Count() - before) / static_cast<double>(state.iterations()));
    walkers.clear();
    Engine::reset();
}
BENCHMARK(BM_FollowerFrame100Units);

void BM_BaselinePlainWalk100Units(benchmark::State& state) {
    struct Plain {
        Vector2 pos;
        std::vector<Vector2> points;
        size_t next = 0;
        float speed = 3;
    };
    std::vector<Plain> walkers(kUnits);
    auto refill = [](Plain& w, int seed) {
        w.points.clear();
        w.next = 0;
        for (int i = 1; i <= kPoints; ++i)
            w.points.emplace_back(w.pos.x + static_cast<float>((i + seed) % 3), w.pos.y + i * 0.5f);
    };
    for (int i = 0; i < kUnits; ++i) {
        walkers[i].speed = 3.0f + static_cast<float>(i % 5);
        refill(walkers[i], i);
    }
    for (auto _ : state) {
        for (int i = 0; i < kUnits; ++i) {
            Plain& w = walkers[i];
            float d = w.speed * 0.033f;
            while (w.next < w.points.size()) {
                const float len = Vector2::distance(w.pos, w.points[w.next]);
                if (d < len) {
                    w.pos += (w.points[w.next] - w.pos) * (d / len);
                    break;
                }
                d -= len;
                w.pos = w.points[w.next++];
            }
            if (w.next == w.points.size()) refill(w, i);
        }
        benchmark::DoNotOptimize(walkers.data());
    }
}
BENCHMARK(BM_BaselinePlainWalk100Units);

}  // namespace
