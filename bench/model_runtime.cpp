// 200 imported heroes (20 bones, 300 frames, five actions, three frame-keyed tracks each) playing
// and cross-fading their actions through the model component and the whole-body driver, one
// frame at a time, against the bare clip evaluation of 200 copies of the same model playing the
// same clips and fades on their legacy components alone; interleaved in one run. Also counts the
// allocations of a steady frame (one without new requests) and of a request frame.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <new>
#include <string>
#include <vector>

#include "core/GlobalUpdateManager.h"
#include "engine/ClipState.h"
#include "engine/Engine.h"
#include "engine/EngineLog.h"
#include "engine/FrameLoop.h"
#include "engine/LegacyAnimation.h"
#include "engine/SceneObject.h"
#include "engine/Transform.h"
#include "model_format/CVornPrefabManagerEngine.h"
#include "model_format/XFileAssetManager.h"
#include "model_runtime/CVornManager.h"
#include "model_runtime/CvornAnimationFull.h"

#include "bench/AllocationCounter.h"
#include "bench/BenchModels.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kModels = 200;
constexpr float kDt = 1.0f / 30.0f;
const BenchModels::Actions kActions = {"idle", "run", "attack", "skill", "hit"};

// A track that does what a cheap real one does with a frame: remembers it.
class CountingTrack : public Component, public IVornModelTrack {
    ENGINE_COMPONENT(CountingTrack)
    ENGINE_CLONEABLE(CountingTrack)
public:
    TrackKind kind = kMeshTrack;
    int32_t last = -1;
    int64_t calls = 0;
    TrackKind VornTrackKind() const override { return kind; }
    void VornFrame(int32_t frame, const std::string&) override {
        last = frame;
        ++calls;
    }
};

void BM_ModelsPlayAndCrossFade(benchmark::State& state) {
    Engine::reset();
    EngineLog::setEnabled(false);
    XFILE::CVornPrefabManagerEngine::ResetForTests();
    SceneObject* tpl = BenchModels::Import("hero", "xmodel/heroes/hero.x2", kActions);
    if (!tpl) {
        state.SkipWithError("import failed");
        return;
    }
    for (int k = 0; k < 3; ++k)
        SceneObject::create("track" + std::to_string(k), tpl->transform())->add<CountingTrack>()->kind =
            static_cast<IVornModelTrack::TrackKind>(k);

    Saroq::GlobalUpdateManager::bUpdate = true;
    std::vector<CVornManager*> models;
    for (int i = 0; i < kModels; ++i) {
        SceneObject* c = SceneObject::copy(tpl);
        c->setActive(true);
        models.push_back(c->get<CVornManager>());
    }
    // The bare side: copies whose legacy component plays the same clips by hand, inactive so the
    // frame loop leaves them alone.
    std::vector<LegacyAnimation*> bare;
    for (int i = 0; i < kModels; ++i) {
        SceneObject* c = SceneObject::copy(tpl);
        auto* a = c->get<LegacyAnimation>();
        CVornManager* vm = c->get<CVornManager>();
        for (auto& act : vm->_AniManeger) {
            a->addClip(act._Clip.get(), act._AniName);
            a->state(act._AniName)->setWrapMode(WrapMode::Loop);
        }
        a->play(kActions[size_t(i % 5)]);
        bare.push_back(a);
    }
    FrameLoop::step(kDt);
    FrameLoop::step(kDt);

    // Every 15 frames a third of the models cross-fades to its next action (a unit clears its
    // queue before a new looping action, or the looping head would hold it).
    long long frame = 0;
    auto requests = [&](long long f) {
        if (f % 15 != 0) return;
        for (int i = 0; i < kModels; ++i)
            if (i % 3 == (f / 15) % 3) {
                const char* next = kActions[size_t((i + f / 15) % 5)];
                models[size_t(i)]->ClearAnim();
                models[size_t(i)]->SetAnimCrossFade(next, 0.2f, 0, 1, 0, 1);
                bare[size_t(i)]->crossFade(next, 0.2f);
            }
    };
    double fullSum = 0, bareSum = 0;
    // Per-frame times for the medians (this machine is shared: a mean follows its load spikes).
    std::vector<double> fullTimes, bareTimes;
    fullTimes.reserve(state.max_iterations);
    bareTimes.reserve(state.max_iterations);
    long long bareAllocs = 0;
    long long steadyAllocs = 0, steadyFrames = 0, requestAllocs = 0, requestFrames = 0;
    for (auto _ : state) {
        ++frame;
        const long long a0 = AllocationCounter::Count();
        requests(frame);
        auto t0 = Clock::now();
        FrameLoop::step(kDt);
        auto t1 = Clock::now();
        const long long a2 = AllocationCounter::Count();
        for (LegacyAnimation* a : bare) a->advance(kDt);
        auto t2 = Clock::now();
        bareAllocs += AllocationCounter::Count() - a2;
        fullTimes.push_back(std::chrono::duration<double, std::milli>(t1 - t0).count());
        bareTimes.push_back(std::chrono::duration<double, std::milli>(t2 - t1).count());
        fullSum += fullTimes.back();
        bareSum += bareTimes.back();
        if (frame % 15 != 0) {
            steadyAllocs += a2 - a0;
            ++steadyFrames;
        } else {
            requestAllocs += a2 - a0;
            ++requestFrames;
        }
    }
    const double n = double(state.iterations());
    state.counters["full_frame_ms"] = fullSum / n;
    state.counters["bare_eval_ms"] = bareSum / n;
    state.counters["full_vs_bare"] = fullSum / bareSum;
    auto rank = [](std::vector<double>& v, double at) {
        if (v.empty()) return 0.0;
        const auto k = std::ptrdiff_t(double(v.size() - 1) * at);
        std::nth_element(v.begin(), v.begin() + k, v.end());
        return v[size_t(k)];
    };
    state.counters["full_frame_median_ms"] = rank(fullTimes, 0.5);
    state.counters["full_frame_p90_ms"] = rank(fullTimes, 0.9);
    state.counters["bare_eval_median_ms"] = rank(bareTimes, 0.5);
    state.counters["frame_allocs"] = steadyFrames ? double(steadyAllocs) / double(steadyFrames) : 0;
    state.counters["bare_allocs_per_frame"] = double(bareAllocs) / n;
    state.counters["request_frame_allocs"] =
        requestFrames ? double(requestAllocs) / double(requestFrames) : 0;
    int64_t calls = 0;
    for (CVornManager* m : models)
        for (auto& t : m->_EffMesh) calls += static_cast<CountingTrack*>(t.get())->calls;
    state.counters["mesh_track_calls_per_model_frame"] = double(calls) / double(kModels) / double(frame + 2);
    Engine::reset();
    XFILE::CVornPrefabManagerEngine::ResetForTests();
    if (Saroq::XFileAssetManager::HasInstance()) Saroq::XFileAssetManager::Instance()->Destory();
    EngineLog::setEnabled(true);
}
BENCHMARK(BM_ModelsPlayAndCrossFade)->Iterations(600)->Unit(benchmark::kMillisecond);

}  // namespace
