// 200 monsters with imported models (20 bones, five actions) run their frame step (pre, update,
// post: movement, statuses, facing, idle switch, value report) and their models' frame (the
// engine's loop: drivers and per-step passes), against 200 monsters without models whose requests
// wait in their queues; interleaved in one run. Every 15 frames a third of each side asks for its
// next action. "with_vs_without" is the ratio (goal: the 200-model frame under 0.5 ms);
// "steady_frame_allocs" counts the allocations of a frame without new requests (target 0) and
// "request_frame_allocs" those of a frame with them.
#include <benchmark/benchmark.h>

#include <chrono>
#include <string>
#include <vector>

#include "core/ClassObjPool.h"
#include "core/GamePoolManager.h"
#include "core/GlobalUpdateManager.h"
#include "engine/Engine.h"
#include "engine/EngineLog.h"
#include "engine/FrameLoop.h"
#include "engine/SceneObject.h"
#include "model_format/CVornPrefabManagerEngine.h"
#include "model_format/XFileAssetManager.h"
#include "model_runtime/CVornManager.h"
#include "model_runtime/CVornManagerHelper.h"
#include "units/ClientCharacterManager.h"
#include "units/ClientMonster.h"

#include "bench/AllocationCounter.h"
#include "bench/BenchModels.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kUnits = 200;
constexpr float kDt = 1.0f / 30.0f;
const BenchModels::Actions kActions = {"idle", "attack", "skill", "hit", "stun"};
const std::string kPath = "GameResources/prefabs/monster/bench.prefab";

std::vector<ClientCharacter*> Units(uint32_t firstId, const std::string& path) {
    std::vector<ClientCharacter*> units;
    for (int i = 0; i < kUnits; ++i) {
        ClientCharacter* u = ClientMonster::Get();
        u->SetID(firstId + uint32_t(i));
        u->SetCharType(0x10);
        u->SetModelPath(path);
        u->InitModel();
        units.push_back(u);
    }
    return units;
}

void Step(const std::vector<ClientCharacter*>& units) {
    for (ClientCharacter* u : units) {
        u->UpdatePre(kDt);
        u->Update(kDt);
    }
    for (ClientCharacter* u : units) u->UpdatePost(kDt);
}

void BM_UnitsWithModelsFrame(benchmark::State& state) {
    Engine::reset();
    ClassObjPoolBase::Dispose();
    EngineLog::setEnabled(false);
    XFILE::CVornPrefabManagerEngine::ResetForTests();
    SceneObject* tpl = BenchModels::Import("bench", "xmodel/monster/bench.x2", kActions);
    if (!tpl) {
        state.SkipWithError("import failed");
        return;
    }
    GamePoolManager::Instance()->LoadAssetsCallBack(kPath, tpl);
    std::vector<ClientCharacter*> with = Units(1, kPath);
    std::vector<ClientCharacter*> without = Units(1001, "");
    // The hub's managers stay out of the measure: only the models' frame runs in the loop.
    Saroq::GlobalUpdateManager::Instance()->SetPause(true);
    Saroq::GlobalUpdateManager::bUpdate = true;
    for (int i = 0; i < 3; ++i) {
        FrameLoop::step(kDt);
        Step(with);
        Step(without);
    }

    long long frame = 0;
    auto requests = [&](const std::vector<ClientCharacter*>& units, long long f) {
        if (f % 15 != 0) return;
        for (int i = 0; i < kUnits; ++i)
            if (i % 3 == (f / 15) % 3)
                units[size_t(i)]->PlayAnimate(kActions[size_t((i + f / 15) % 5)], true, false, 1.0f, 0.0f, 3u,
                                              0.0f, false, 0);
    };
    double withSum = 0, withoutSum = 0;
    long long steadyAllocs = 0, steadyLoopAllocs = 0, steadyFrames = 0, requestAllocs = 0, requestFrames = 0;
    for (auto _ : state) {
        ++frame;
        const long long a0 = AllocationCounter::Count();
        auto t0 = Clock::now();
        requests(with, frame);
        Step(with);
        const long long aLoop = AllocationCounter::Count();
        FrameLoop::step(kDt);
        auto t1 = Clock::now();
        const long long a1 = AllocationCounter::Count();
        requests(without, frame);
        Step(without);
        auto t2 = Clock::now();
        const long long a2 = AllocationCounter::Count();
        withSum += std::chrono::duration<double, std::milli>(t1 - t0).count();
        withoutSum += std::chrono::duration<double, std::milli>(t2 - t1).count();
        if (frame % 15 != 0) {
            steadyAllocs += (a1 - a0) + (a2 - a1);
            steadyLoopAllocs += a1 - aLoop;
            ++steadyFrames;
        } else {
            requestAllocs += (a1 - a0) + (a2 - a1);
            ++requestFrames;
        }
    }
    const double n = double(state.iterations());
    state.counters["with_models_ms"] = withSum / n;
    state.counters["without_models_ms"] = withoutSum / n;
    state.counters["with_vs_without"] = withSum / withoutSum;
    state.counters["steady_frame_allocs"] = steadyFrames ? double(steadyAllocs) / double(steadyFrames) : 0;
    state.counters["steady_loop_allocs"] = steadyFrames ? double(steadyLoopAllocs) / double(steadyFrames) : 0;
    state.counters["request_frame_allocs"] =
        requestFrames ? double(requestAllocs) / double(requestFrames) : 0;
    for (ClientCharacter* u : with) u->Release();
    for (ClientCharacter* u : without) u->Release();
    ClassObjPoolBase::Dispose();
    if (GamePoolManager::HasInstance()) GamePoolManager::Instance()->Destory();
    Engine::reset();
    XFILE::CVornPrefabManagerEngine::ResetForTests();
    if (Saroq::XFileAssetManager::HasInstance()) Saroq::XFileAssetManager::Instance()->Destory();
    EngineLog::setEnabled(true);
}
BENCHMARK(BM_UnitsWithModelsFrame)->Iterations(600)->Unit(benchmark::kMillisecond);

}  // namespace
