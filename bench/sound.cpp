// Sound events started and stopped through the sound manager against the same work done with the
// audio system's own calls, interleaved in batches so a busy machine slows both alike.
//   BM_SoundManager_VsAudioCalls  per batch: 100 3D sounds started at a position and faded out
//                                 through the manager, then 100 through the bare calls, then one
//                                 mixer step that frees them all
// Counters: "manager_events_per_s" (the target is at least 1,000) and "ratio" (manager time over
// bare time).
#include <benchmark/benchmark.h>

#include <chrono>

#include "engine/Engine.h"
#include "kits/audio/AudioSystem.h"
#include "platform/SoundManager.h"

namespace {

void BM_SoundManager_VsAudioCalls(benchmark::State& state) {
    using Clock = std::chrono::steady_clock;
    Engine::reset();
    AudioSystem& audio = AudioSystem::instance();
    SoundBankData bank;
    bank.events = {{"event:/hit/sword", 500, {}}};
    AudioHandle b = 0;
    if (audio.loadBankMemory(SoundBankFormat::Write(bank), 0, b) != AudioResult::Ok) {
        state.SkipWithError("bank refused");
        return;
    }
    Saroq::SoundManager* sound = Saroq::SoundManager::Instance();
    double managerNs = 0, bareNs = 0;
    size_t events = 0;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        for (int i = 0; i < 100; ++i) {
            int32_t id = sound->PlaySoundEventAtPos("event:/hit/sword", 1, 2, 3);
            sound->TriggerEvent(id);
        }
        const auto t1 = Clock::now();
        for (int i = 0; i < 100; ++i) {
            AudioHandle d = 0, inst = 0;
            audio.getEvent("event:/hit/sword", d);
            audio.createInstance(d, inst);
            audio.start(inst);
            Attributes3D a;
            a.position = Vector3{1, 2, 3};
            audio.set3DAttributes(inst, a);
            audio.release(inst);
            if (audio.isValid(inst)) audio.stop(inst, AudioStopMode::AllowFadeout);
        }
        const auto t2 = Clock::now();
        audio.update(10.0f);  // every start and fade ends: all freed
        managerNs += std::chrono::duration<double, std::nano>(t1 - t0).count();
        bareNs += std::chrono::duration<double, std::nano>(t2 - t1).count();
        events += 100;
    }
    state.counters["manager_events_per_s"] =
        managerNs > 0 ? static_cast<double>(events) / (managerNs * 1e-9) : 0;
    state.counters["ratio"] = bareNs > 0 ? managerNs / bareNs : 0;
    sound->Destroy();
    Engine::reset();
}
BENCHMARK(BM_SoundManager_VsAudioCalls);

}  // namespace
