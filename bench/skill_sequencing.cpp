// A skill reply with five targets from its record to the units' queued actions, against decoding
// the record alone, interleaved in one run:
//   ReplyToQueuedActions: counter "ratio" = time of (decode + sequencer + the caster's frame step,
//   which queues the five hits) / time of the decode alone; "allocs" = allocations per reply on
//   the full side and "decode_allocs" on the decode side (the decoded record is shared by the skill
//   action, so its own allocations count on both)
// Each iteration handles one reply each way; the queues are emptied after each, outside the timed
// part, so every reply finds the same state.
#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <string>

#include "bench/AllocationCounter.h"
#include "bench/SkillReplyKit.h"
#include "core/ClassObjPool.h"
#include "core/DataConfigManager.h"
#include "core/TimeManager.h"
#include "engine/Engine.h"
#include "net/proto/SkillMsg.pb.h"
#include "units/CActionQueue.h"
#include "units/ClientCharacter.h"
#include "units/ClientCharacterManager.h"
#include "units/SkillSerializer.h"

namespace {

using benchskill::kCaster;
using benchskill::kTargets;

std::string WireReply() {
    SkillMsg::SSkillReply r = benchskill::FiveTargetReply();
    r.set_uattackerid(kCaster);
    return r.SerializeAsString();
}

void ReplyToQueuedActions(benchmark::State& state) {
    Engine::reset();
    const benchskill::Fighters fighters = benchskill::SetUpSkillScene();
    ClientCharacter* caster = fighters.caster;
    const auto& targets = fighters.targets;
    ClientCharacterManager* m = ClientCharacterManager::Instance();
    const std::string wire = WireReply();
    SkillSerializer* seq = SkillSerializer::Instance();

    using Clock = std::chrono::steady_clock;
    Clock::duration fullTime{}, decodeTime{};
    size_t allocs = 0, decodeAllocs = 0;
    for (auto _ : state) {
        const size_t before = AllocationCounter::Count();
        auto t0 = Clock::now();
        auto reply = std::make_shared<SkillMsg::SSkillReply>();
        reply->ParseFromString(wire);
        seq->SerializerSkillMsg(reply);
        caster->UpdateActionQueue();
        auto t1 = Clock::now();
        const size_t mid = AllocationCounter::Count();
        allocs += mid - before;
        auto decoded = std::make_shared<SkillMsg::SSkillReply>();
        decoded->ParseFromString(wire);
        benchmark::DoNotOptimize(decoded.get());
        auto t2 = Clock::now();
        decodeAllocs += AllocationCounter::Count() - mid;
        fullTime += t1 - t0;
        decodeTime += t2 - t1;
        state.PauseTiming();
        for (ClientCharacter* t : targets) t->GetActionQueue()->Clear();
        caster->GetActionQueue()->Clear();
        reply.reset();
        decoded.reset();
        state.ResumeTiming();
    }
    state.counters["ratio"] = static_cast<double>(fullTime.count()) / static_cast<double>(decodeTime.count());
    state.counters["full_ns"] =
        static_cast<double>(std::chrono::duration_cast<std::chrono::nanoseconds>(fullTime).count()) /
        static_cast<double>(state.iterations());
    state.counters["allocs"] = static_cast<double>(allocs) / static_cast<double>(state.iterations());
    state.counters["decode_allocs"] =
        static_cast<double>(decodeAllocs) / static_cast<double>(state.iterations());
    m->ClearMainRole();
    ClassObjPoolBase::Dispose();
    Engine::reset();
}
BENCHMARK(ReplyToQueuedActions);

}  // namespace
