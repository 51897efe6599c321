// The static script API's cost per call against a direct binding of the same query, both driven
// by a script loop and interleaved in one run:
//   ApiVsDirect: counter "ratio" = time of U.IsCanMove(...) / time of map:IsCanWalk(...)
//   target <= 1.3x
//   UnitQueryVsDirect: counter "ratio" = time of U.GetClientCharacter_GetPosition(id) / time of
//   ClientCharacterManager.Instance():GetClientCharacter(id):GetPosition()   target <= 1.3x
// Each iteration runs 1,000 calls of each side; --benchmark_min_time raises the total.
#include <benchmark/benchmark.h>

#include <chrono>

#include "battle/GameSceneManager.h"
#include "battle/GameSceneManagerBindings.h"
#include "engine/Engine.h"
#include "lua/LuaFunction.h"
#include "lua_api/LuaCallCoreUtilBindings.h"
#include "units/ClientCharacterManager.h"

namespace {

constexpr int kCalls = 1000;

// Times the script's global `api` and `direct` loops of kCalls calls each, interleaved in one
// run, and reports their ratio and the API's cost per call.
template <class R>
void RunInterleaved(benchmark::State& state, LuaEnv& env) {
    LuaFunction api = env.GetGlobalFunction("api");
    LuaFunction direct = env.GetGlobalFunction("direct");
    using Clock = std::chrono::steady_clock;
    Clock::duration apiTime{}, directTime{};
    for (auto _ : state) {
        auto t0 = Clock::now();
        benchmark::DoNotOptimize(api.Invoke<R>(kCalls));
        auto t1 = Clock::now();
        benchmark::DoNotOptimize(direct.Invoke<R>(kCalls));
        auto t2 = Clock::now();
        apiTime += t1 - t0;
        directTime += t2 - t1;
    }
    state.counters["ratio"] = static_cast<double>(apiTime.count()) / static_cast<double>(directTime.count());
    state.counters["api_ns_per_call"] =
        static_cast<double>(std::chrono::duration_cast<std::chrono::nanoseconds>(apiTime).count()) /
        (static_cast<double>(state.iterations()) * kCalls);
    state.SetItemsProcessed(state.iterations() * kCalls * 2);
}

void ApiVsDirect(benchmark::State& state) {
    Engine::reset();
    GameSceneManager::Instance();
    LuaCallCoreUtilBindings::Register();
    LuaEnv env;
    GameSceneManagerBindings::Bind(env);
    env.DoString(R"lua(
        function api(n)
            local U, s = Saroq.LuaCallCoreUtil, 0
            for i = 1, n do s = s + U.IsCanMove(10.5, 20.5, false, false, false) end
            return s
        end
        function direct(n)
            local g, s = GameSceneManager.Instance(), 0
            for i = 1, n do if g:IsCanWalk(10.5, 20.5, false, false, false) then s = s + 1 end end
            return s
        end
    )lua");
    RunInterleaved<int>(state, env);
}
BENCHMARK(ApiVsDirect);

// A unit's position read by id, the query the scripts make most: the static API against the
// registry's and the unit's own bindings, both answering a vector table.
void UnitQueryVsDirect(benchmark::State& state) {
    Engine::reset();
    LuaCallCoreUtilBindings::Register();
    LuaEnv env;
    ClientCharacterManager::Instance()->GetOrCreateClientCharacter(600, 0x40)->SetPosition(3.0f, 1.5f, 7.0f);
    env.DoString(R"lua(
        function api(n)
            local U, s = Saroq.LuaCallCoreUtil, 0
            for i = 1, n do s = s + U.GetClientCharacter_GetPosition(600).x end
            return s
        end
        function direct(n)
            local m, s = ClientCharacterManager.Instance(), 0
            for i = 1, n do s = s + m:GetClientCharacter(600):GetPosition().x end
            return s
        end
    )lua");
    RunInterleaved<double>(state, env);
    ClientCharacterManager::Instance()->ClearMainRole();
    ClientCharacterManager::Instance()->Destory();
}
BENCHMARK(UnitQueryVsDirect);

}  // namespace
