// A skill reply with five targets from its record to the units' queued actions, against decoding
// the record alone, interleaved in one run:
//   ReplyToQueuedActions: counter "ratio" = time of (decode + sequencer + the caster's frame step,
//   which queues the five hits) / time of the decode alone; "allocs" = allocations per reply on
//   the full side and "decode_allocs" on the decode side (the decoded record is shared by the skill
//   action, so its own allocations count on both)
//   WireReplyToQueuedActions: the same through the battle link's path: counter "ratio" = time of
//   (the receive thread's decoding of the frame body + the 11005 handler, which hands the reply to
//   the sequencer, + the caster's frame step) / time of the receive thread's decoding alone
// Each iteration handles one reply each way; the queues are emptied after each, outside the timed
// part, so every reply finds the same state.
#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <string>

#include "battle/BattleCommonSkillManager.h"
#include "bench/AllocationCounter.h"
#include "core/ClassObjPool.h"
#include "core/DataConfigManager.h"
#include "core/TimeManager.h"
#include "engine/Engine.h"
#include "net/ByteStreamBuff.h"
#include "net/MsgSkillRecords.h"
#include "net/ReadSteamBuff.h"
#include "net/enumProtocalCommand.h"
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

// The units and rows both benchmarks play on: the caster and its five targets.
ClientCharacter* SetUpBattle(ClientCharacter* (&targets)[kTargets]) {
    Engine::reset();
    auto* data = Saroq::DataConfigManager::Instance();
    data->AddConfigs("dicSkillBaseData", R"([{"nSkillID": 20, "nSkillType": 2}])");
    data->AddConfigs("dicSkill_SkillLevelData", R"([{"nSkillID": 20, "nLevel": 1, "strSkillAct": ["spell"],
        "strTargetEffect_Male": "hit", "strSkillEffect_Male": "trace", "nSkillDuration": 600}])");
    TimeManager::Instance()->m_uAccTime = 1000;
    TimeManager::Instance()->m_fAccTime = 1000;
    ClientCharacterManager* m = ClientCharacterManager::Instance();
    ClientCharacter* caster = m->GetOrCreateClientCharacter(kCaster, 0x40);
    for (int i = 0; i < kTargets; ++i)
        targets[i] = m->GetOrCreateClientCharacter(kCaster + 1 + static_cast<uint32_t>(i), 0x10);
    return caster;
}

void TearDownBattle() {
    ClientCharacterManager::Instance()->ClearMainRole();
    ClassObjPoolBase::Dispose();
    Engine::reset();
}

void ReplyToQueuedActions(benchmark::State& state) {
    ClientCharacter* targets[kTargets];
    ClientCharacter* caster = SetUpBattle(targets);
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
    TearDownBattle();
}
BENCHMARK(ReplyToQueuedActions);

void WireReplyToQueuedActions(benchmark::State& state) {
    ClientCharacter* targets[kTargets];
    ClientCharacter* caster = SetUpBattle(targets);
    auto* skills = Saroq::BattleCommonSkillManager::Instance();
    skills->StartUp();
    const MsgOperator::ProcesserHandle* handler = skills->msgOperator.Find(MSG_SKILL_REPLY);
    // The frame body as the server sends it: the 2-byte length, then the record.
    const std::string payload = WireReply();
    Bytes body{static_cast<uint8_t>(payload.size()), static_cast<uint8_t>(payload.size() >> 8)};
    body.insert(body.end(), payload.begin(), payload.end());
    const BytesPtr frame = MakeBytes(std::move(body));

    using Clock = std::chrono::steady_clock;
    Clock::duration fullTime{}, decodeTime{};
    for (auto _ : state) {
        auto t0 = Clock::now();
        {
            ReadSteamBuff receive(frame);
            auto record = DecodeBattleProto(MSG_SKILL_REPLY, receive);
            ReadSteamBuff delivered(frame);
            delivered.protodata = std::move(record);
            delivered.SetID(kCaster);
            delivered.SetType(MSG_SKILL_REPLY);
            handler->_handle(&delivered);
        }
        caster->UpdateActionQueue();
        auto t1 = Clock::now();
        {
            ReadSteamBuff receive(frame);
            auto decoded = DecodeBattleProto(MSG_SKILL_REPLY, receive);
            benchmark::DoNotOptimize(decoded.get());
        }
        auto t2 = Clock::now();
        fullTime += t1 - t0;
        decodeTime += t2 - t1;
        state.PauseTiming();
        if (targets[0]->GetActionQueue()->Count() != 1) state.SkipWithError("the hits were not queued");
        for (ClientCharacter* t : targets) t->GetActionQueue()->Clear();
        caster->GetActionQueue()->Clear();
        state.ResumeTiming();
    }
    state.counters["ratio"] = static_cast<double>(fullTime.count()) / static_cast<double>(decodeTime.count());
    state.counters["full_ns"] =
        static_cast<double>(std::chrono::duration_cast<std::chrono::nanoseconds>(fullTime).count()) /
        static_cast<double>(state.iterations());
    skills->Destroy();
    TearDownBattle();
}
BENCHMARK(WireReplyToQueuedActions);

}  // namespace
