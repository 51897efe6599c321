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

constexpr uint32_t kCaster = 10;
constexpr int kTargets = 5;

std::string WireReply() {
    SkillMsg::SSkillReply r;
    r.set_uskillid(20);
    r.set_uskilllevel(1);
    r.set_uattackerid(kCaster);
    r.set_uactiontype(2);
    r.set_ureplayid(1234);
    r.set_nskillposx(12000);
    r.set_nskillposy(8000);
    r.set_nsrcposx(10000);
    r.set_nsrcposy(7000);
    for (int i = 0; i < kTargets; ++i) {
        auto* t = r.add_vtargetpeople();
        t->set_uplayerid(kCaster + 1 + static_cast<uint32_t>(i));
        t->set_nhurt(100 + i);
        t->set_ncurhp(900 - i);
        t->set_ueffectflag(16);
    }
    return r.SerializeAsString();
}

void ReplyToQueuedActions(benchmark::State& state) {
    Engine::reset();
    auto* data = Saroq::DataConfigManager::Instance();
    data->AddConfigs("dicSkillBaseData", R"([{"nSkillID": 20, "nSkillType": 2}])");
    data->AddConfigs("dicSkill_SkillLevelData", R"([{"nSkillID": 20, "nLevel": 1, "strSkillAct": ["spell"],
        "strTargetEffect_Male": "hit", "strSkillEffect_Male": "trace", "nSkillDuration": 600}])");
    TimeManager::Instance()->m_uAccTime = 1000;
    TimeManager::Instance()->m_fAccTime = 1000;
    ClientCharacterManager* m = ClientCharacterManager::Instance();
    ClientCharacter* caster = m->GetOrCreateClientCharacter(kCaster, 0x40);
    ClientCharacter* targets[kTargets];
    for (int i = 0; i < kTargets; ++i)
        targets[i] = m->GetOrCreateClientCharacter(kCaster + 1 + static_cast<uint32_t>(i), 0x10);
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
    state.counters["decode_allocs"] = static_cast<double>(decodeAllocs) / static_cast<double>(state.iterations());
    m->ClearMainRole();
    ClassObjPoolBase::Dispose();
    Engine::reset();
}
BENCHMARK(ReplyToQueuedActions);

}  // namespace
