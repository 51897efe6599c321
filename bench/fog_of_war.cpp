// The fog of war with ten unit revealers (the main role's side in a 5-on-5 battle), per frame:
//   BM_FogFrameTenRevealers: one frame of the battle map's fog update on the main thread
//   (FOWLogic.Update: every revealer re-reads its unit's position and view length from the
//   registry) followed by the kit's hand-off: the worker's pass over the 128 x 128 grid and its
//   result taken on the main thread (WaitForPass). The counter "pass_share" is the share of the
//   frame spent waiting for the worker.
//   BM_FogUpdateTenRevealers vs BM_RegistryLookupsTen: the main thread's part alone against ten
//   bare registry look-ups of the same units, interleaved in one loop; "ratio" is update / look-ups.
// No target is set; the report gives the figures.
#include <benchmark/benchmark.h>

#include <chrono>

#include "battle/FOWLogic.h"
#include "core/CSharpCallLuaUtil.h"
#include "engine/Engine.h"
#include "kits/fow/FogOfWarSystem.h"
#include "lua/LuaEnv.h"
#include "units/ClientCharacter.h"
#include "units/ClientCharacterManager.h"

namespace {

struct FogBattle {
    LuaEnv env;
    FogBattle() {
        Engine::reset();
        env.DoString("function EventManager_GetPlayerProfession() return 0 end", "fog.lua");
        CSharpCallLuaUtil::Init(env);
        ClientCharacterManager* m = ClientCharacterManager::Instance();
        m->GetMainRole()->SetPlayerSide(1);
        m->GetMainRole()->SetPlayerViewSight(12.0f);
        m->GetMainRole()->SetPosition(256.0f, 256.0f, true);
        for (uint32_t id = 2; id <= 10; ++id) {
            ClientCharacter* u = m->GetOrCreateClientCharacter(id, 0x10);
            u->SetPlayerSide(1);
            u->SetPlayerViewSight(12.0f);
            u->SetPosition(100.0f + 30.0f * id, 100.0f + 25.0f * id, true);
        }
        Battle::FOWLogic::Instance()->Reset();
    }
    ~FogBattle() {
        Battle::FOWLogic::Instance()->Destroy();
        CSharpCallLuaUtil::ClearFuncation();
    }
};

FogBattle& Battle() {
    static FogBattle b;
    return b;
}

void BM_FogFrameTenRevealers(benchmark::State& state) {
    Battle();
    Battle::FOWLogic* fog = Battle::FOWLogic::Instance();
    FogOfWarSystem* kit = FogOfWarSystem::Instance();
    if (fog->m_revealers.size() != 10) state.SkipWithError("expected ten revealers");
    double waited = 0, total = 0;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        fog->Update(33);
        const auto t1 = std::chrono::steady_clock::now();
        if (!kit->WaitForPass(5000)) state.SkipWithError("the worker did not answer");
        const auto t2 = std::chrono::steady_clock::now();
        waited += std::chrono::duration<double>(t2 - t1).count();
        total += std::chrono::duration<double>(t2 - t0).count();
    }
    state.counters["pass_share"] = total > 0 ? waited / total : 0;
}
BENCHMARK(BM_FogFrameTenRevealers)->UseRealTime();

void BM_FogUpdateTenRevealers(benchmark::State& state) {
    Battle();
    Battle::FOWLogic* fog = Battle::FOWLogic::Instance();
    ClientCharacterManager* m = ClientCharacterManager::Instance();
    const uint32_t ids[10] = {m->GetMainRole()->ID(), 2, 3, 4, 5, 6, 7, 8, 9, 10};
    double update = 0, lookups = 0;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        fog->Update(33);
        const auto t1 = std::chrono::steady_clock::now();
        float sum = 0;
        for (uint32_t id : ids) {
            ClientCharacter* u = m->GetClientCharacter(id);
            sum += u->GetPosition().x + u->GetViewLength();
        }
        benchmark::DoNotOptimize(sum);
        const auto t2 = std::chrono::steady_clock::now();
        update += std::chrono::duration<double>(t1 - t0).count();
        lookups += std::chrono::duration<double>(t2 - t1).count();
    }
    state.counters["ratio"] = lookups > 0 ? update / lookups : 0;
    state.counters["update_ns"] = benchmark::Counter(update * 1e9, benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_FogUpdateTenRevealers);

}  // namespace

BENCHMARK_MAIN();
