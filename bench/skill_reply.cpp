// A skill reply with five targets from the wire to the units' queued actions, against decoding the
// record alone, interleaved in one run:
//   WireReplyToQueuedActions: counter "ratio" = time of (the framed bytes cut from a receive
//   buffer, the reply decoded as the receive thread does, posted, the hub's pass dispatching it to
//   the skill handler, the sequencer queuing the caster's skill action, and the caster's frame step
//   queuing the five hits) / time of decoding the body's record alone; "full_ns" per reply.
// Each iteration handles one reply each way; the queues are emptied after each, outside the timed
// part, so every reply finds the same state.
#include <benchmark/benchmark.h>

#include "bench/SkillReplyKit.h"

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "battle/BattleCommonSkillManager.h"
#include "core/ClassObjPool.h"
#include "core/DataConfigManager.h"
#include "core/TimeManager.h"
#include "engine/Engine.h"
#include "net/DataBuffer.h"
#include "net/MessageCenter.h"
#include "net/MsgSkillRecords.h"
#include "net/ReadSteamBuff.h"
#include "net/enumProtocalCommand.h"
#include "net/proto/SkillMsg.pb.h"
#include "net/sSocketData.h"
#include "tools/lib-netserver/TestNetServer.h"
#include "units/CActionQueue.h"
#include "units/ClientCharacter.h"
#include "units/ClientCharacterManager.h"

namespace {

using benchskill::kCaster;
using benchskill::kTargets;
constexpr int kBattleSocket = 1;

// The reply's body as the battle server frames it: a 2-byte length, then the record.
std::vector<uint8_t> ReplyBody() {
    const SkillMsg::SSkillReply r = benchskill::FiveTargetReply();
    const std::string bytes = r.SerializeAsString();
    std::vector<uint8_t> body{static_cast<uint8_t>(bytes.size()), static_cast<uint8_t>(bytes.size() >> 8)};
    body.insert(body.end(), bytes.begin(), bytes.end());
    return body;
}

void WireReplyToQueuedActions(benchmark::State& state) {
    Engine::reset();
    const benchskill::Fighters fighters = benchskill::SetUpSkillScene();
    ClientCharacter* caster = fighters.caster;
    const auto& targets = fighters.targets;
    ClientCharacterManager* m = ClientCharacterManager::Instance();
    MessageCenter* hub = MessageCenter::Instance();
    hub->RegNetMessageProcesser(kBattleSocket);
    Saroq::BattleCommonSkillManager::Instance()->StartUp();

    const std::vector<uint8_t> body = ReplyBody();
    const std::vector<uint8_t> frame = netserver::EncodeFrame({kCaster, MSG_SKILL_REPLY, 0, body});
    const BytesPtr bodyBytes = MakeBytes(Bytes(body.begin(), body.end()));
    DataBuffer receive(1024);
    sSocketData rec;

    using Clock = std::chrono::steady_clock;
    Clock::duration fullTime{}, decodeTime{};
    bool queued = true;
    for (auto _ : state) {
        auto t0 = Clock::now();
        // The receive thread: cut the frame, decode the attached record, post it.
        receive.AddBuffer(frame.data(), static_cast<int32_t>(frame.size()));
        while (receive.GetData(rec)) {
            sEvent_NetMessageData ev;
            ev._eventType = rec._protocallType;
            ev._eventData = std::move(rec._data);
            ev._headData = rec._head;
            ReadSteamBuff reader(ev._eventData);
            ev._proto = DecodeBattleProto(ev._eventType, reader);
            reader.Close();
            MessageCenter::PostMessage(std::move(ev), kBattleSocket);
        }
        // The main thread: the hub's pass, then the caster's frame step.
        hub->OnUpdate(0);
        caster->UpdateActionQueue();
        auto t1 = Clock::now();
        ReadSteamBuff alone(bodyBytes);
        auto decoded = DecodeBattleProto(MSG_SKILL_REPLY, alone);
        benchmark::DoNotOptimize(decoded.get());
        auto t2 = Clock::now();
        fullTime += t1 - t0;
        decodeTime += t2 - t1;
        state.PauseTiming();
        // Every reply must have reached all five targets' queues.
        for (ClientCharacter* t : targets) {
            queued = queued && t->GetActionQueue()->Count() == 1;
            t->GetActionQueue()->Clear();
        }
        caster->GetActionQueue()->Clear();
        alone.Close();
        decoded.reset();
        state.ResumeTiming();
    }
    if (!queued) state.SkipWithError("a reply did not queue a hit on every target");
    state.counters["ratio"] = static_cast<double>(fullTime.count()) / static_cast<double>(decodeTime.count());
    state.counters["full_ns"] =
        static_cast<double>(std::chrono::duration_cast<std::chrono::nanoseconds>(fullTime).count()) /
        static_cast<double>(state.iterations());
    Saroq::BattleCommonSkillManager::Instance()->Destroy();
    m->ClearMainRole();
    ClassObjPoolBase::Dispose();
    Engine::reset();
}
BENCHMARK(WireReplyToQueuedActions);

}  // namespace
