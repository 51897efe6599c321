// Allocations in steady state, counted by bench/AllocationCounter.h:
//   BM_UnitValueReport200Units: 200 units each change a value and an attribute per frame and send
//   their batched report to a real script callback; "allocs_per_frame".
//   BM_HubDispatch10000Pings: 10,000 ping answers posted to the hub and dispatched to a native
//   handler that reads them; "allocs_per_message" (posting included, the bodies made beforehand).
//   BM_CfgReaderLookups: lookups of the effect configuration reader in any case, long keys among
//   them, present and missing; "allocs_per_lookup".
//   BM_EffectPass300: the effect manager's per-frame pass over 300 registered effects (plain
//   pooled effects: the pass itself, not what an effect does); "allocs_per_frame".
// Target: 0 for all. Lua's own heap (the C allocator) is not counted: only native allocations.
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <memory>
#include <new>
#include <vector>

#include "core/CCfgFileLoader.h"
#include "core/CSharpCallLuaUtil.h"
#include "core/ClassObjPool.h"
#include "effects/CEffectManager.h"
#include "effects/EffectBase.h"
#include "engine/Engine.h"
#include "engine/SceneObject.h"
#include "lua/LuaEnv.h"
#include "net/ByteStreamBuff.h"
#include "net/MessageCenter.h"
#include "net/enumProtocalCommand.h"
#include "units/ClientMonster.h"

#include "bench/AllocationCounter.h"

namespace {

constexpr int kUnits = 200;

void BM_UnitValueReport200Units(benchmark::State& state) {
    Engine::reset();
    ClassObjPoolBase::Dispose();
    {
        LuaEnv env;
        env.DoString("reports = 0 function EventManager_PlayerValueChange(...) reports = reports + 1 end");
        CSharpCallLuaUtil::Init(env);
        std::vector<ClientCharacter*> units;
        for (int i = 0; i < kUnits; ++i) {
            ClientCharacter* u = ClientMonster::Get();
            u->SetID(1000 + i);
            u->SetName("monster");
            u->SetAttribute(CharAttr_HP, 100);
            units.push_back(u);
        }
        int frameNo = 0;
        auto frame = [&] {
            ++frameNo;
            for (ClientCharacter* u : units) {
                u->SetPlayerSide(static_cast<uint16_t>(1 + frameNo % 2));
                u->SetAttribute(CharAttr_HP, static_cast<float>(frameNo % 100));
                u->UpdateValueChangeToLua();
            }
            env.Tick();
        };
        for (int i = 0; i < 50; ++i) frame();
        const int64_t before = AllocationCounter::Count();
        for (auto _ : state) frame();
        state.counters["allocs_per_frame"] =
            benchmark::Counter(static_cast<double>(AllocationCounter::Count() - before) /
                               static_cast<double>(state.iterations()));
        state.counters["reports_per_frame"] = kUnits;
        CSharpCallLuaUtil::ClearFuncation();
        for (ClientCharacter* u : units) u->Release();
    }
    ClassObjPoolBase::Dispose();
    Engine::reset();
}
BENCHMARK(BM_UnitValueReport200Units);

constexpr int kPings = 10'000;

void BM_HubDispatch10000Pings(benchmark::State& state) {
    MessageCenter* hub = MessageCenter::Instance();
    hub->RegNetMessageProcesser(7);
    uint64_t sum = 0;
    auto handler =
        Callback_NetMessage_Handle::FromOwner(&sum, [&sum](ByteStreamBuff* b) { sum += b->GetUInt32(); });
    hub->addObsever(MSG_SMC_ACK_PING, handler, 7);
    // One answer body (12 bytes), shared by every message as the receive thread would hand it on.
    BytesPtr body = std::make_shared<const Bytes>(Bytes{1, 0, 0, 0, 2, 0, 0, 0, 3, 0, 0, 0});
    auto pass = [&] {
        for (int i = 0; i < kPings; ++i) {
            sEvent_NetMessageData ev;
            ev._eventType = MSG_SMC_ACK_PING;
            ev._eventData = body;
            MessageCenter::PostMessage(std::move(ev), 7);
        }
        hub->OnUpdate(0);
    };
    for (int i = 0; i < 3; ++i) pass();  // queues and pools at their steady sizes
    const int64_t before = AllocationCounter::Count();
    for (auto _ : state) pass();
    state.counters["allocs_per_message"] =
        benchmark::Counter(static_cast<double>(AllocationCounter::Count() - before) /
                           (static_cast<double>(state.iterations()) * kPings));
    hub->removeObserver(MSG_SMC_ACK_PING, handler, 7);
    benchmark::DoNotOptimize(sum);
    state.SetItemsProcessed(state.iterations() * kPings);
}
BENCHMARK(BM_HubDispatch10000Pings)->Unit(benchmark::kMillisecond);

void BM_CfgReaderLookups(benchmark::State& state) {
    CCfgFileLoader l;
    l.LoadFileFromMemory(
        "[main]\nMode=life\nRenderAddonsParameter0=3\nCameraDirOffset=0.5\n"
        "[Instance1]\nDisapearAfterAction=1\nmodel=effect/a.x2\n",
        "bench");
    constexpr const char* kKeys[] = {"Mode",
                                     "MODE",
                                     "RenderAddonsParameter0",
                                     "renderaddonsparameter0",
                                     "CameraDirOffset",
                                     "NoSuchKeyWithAVeryLongName",
                                     "Model"};
    size_t found = 0;
    const int64_t before = AllocationCounter::Count();
    for (auto _ : state) {
        l.OpenSession("main");
        for (const char* k : kKeys)
            found += l.HasKey(k) + (l.GetIntValue(k) != 0) + (l.GetFloatValue(k) != 0);
        l.OpenSession("INSTANCE1");
        found += l.HasKey("DisapearAfterAction") + l.GetBoolValue("disapearafteraction");
    }
    const double lookups = static_cast<double>(state.iterations()) * (std::size(kKeys) * 3 + 2);
    state.counters["allocs_per_lookup"] =
        benchmark::Counter(static_cast<double>(AllocationCounter::Count() - before) / lookups);
    benchmark::DoNotOptimize(found);
}
BENCHMARK(BM_CfgReaderLookups);

class PassEffect : public EffectBase {
public:
    uint64_t steps = 0;
    void OnUpdate(float) override { ++steps; }
};

void BM_EffectPass300(benchmark::State& state) {
    Engine::reset();
    CEffectManager* m = CEffectManager::Instance();
    m->m_idHelper.emplace(CEffectManager::kIdLimit);  // the id generator its start-up makes
    std::vector<PassEffect*> effects;
    for (int i = 0; i < 300; ++i) {
        PassEffect* e = ClassObjPool<PassEffect>::Get();
        e->setEnabled(true);
        m->RegisterEffect(e);
        effects.push_back(e);
    }
    for (int i = 0; i < 3; ++i) m->OnUpdate(0.02f);  // the pass's own list at its steady size
    const int64_t before = AllocationCounter::Count();
    for (auto _ : state) m->OnUpdate(0.02f);
    state.counters["allocs_per_frame"] = benchmark::Counter(
        static_cast<double>(AllocationCounter::Count() - before) / static_cast<double>(state.iterations()));
    benchmark::DoNotOptimize(effects.front()->steps);
    m->ClearAllEffect();
    m->Destroy();
    Engine::reset();
}
BENCHMARK(BM_EffectPass300)->Unit(benchmark::kMicrosecond);

}  // namespace
