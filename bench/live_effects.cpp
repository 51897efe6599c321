// Live effects, per frame: 300 effects with two instances each (a follower on the body and a
// follower on the head, no models) whose source units move every frame, through the effect
// manager's per-frame pass with the game clock advancing. Reported: the time of one pass (goal
// 0.3 ms) and "allocs_per_frame" (target 0).
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "core/ClassObjPool.h"
#include "core/GamePoolManager.h"
#include "core/TimeManager.h"
#include "effects/CEffectManager.h"
#include "effects/EffectInstance.h"
#include "effects/SkillModelEffect.h"
#include "engine/Engine.h"
#include "engine/SceneObject.h"
#include "engine/Transform.h"
#include "units/ClientCharacter.h"
#include "units/ClientCharacterManager.h"

#include "bench/AllocationCounter.h"
#include "bench/BenchEffects.h"

namespace {

constexpr int kEffects = 300;
constexpr int kUnits = 30;

void BM_LiveEffects300(benchmark::State& state) {
    Engine::reset();
    ClassObjPoolBase::Dispose();
    CEffectManager* m = CEffectManager::Instance();
    m->m_idHelper.emplace(CEffectManager::kIdLimit);
    TimeManager::Instance()->m_uAccTime = 1000;
    const Cache rec = benchfx::FollowerRecord();
    std::vector<ClientCharacter*> units;
    for (int u = 0; u < kUnits; ++u) {
        ClientCharacter* c = ClientCharacter::Get();
        c->SetID(100 + u);
        c->SetCharType(0x0040);
        c->SetModelHight(2);
        c->InitModelRoot();
        ClientCharacterManager::Instance()->AddToMap(c->ID(), c);
        units.push_back(c);
    }
    for (int i = 0; i < kEffects; ++i) {
        SkillModelEffect* e = benchfx::MakeFollower(m, rec);
        ClientCharacter* src = units[i % kUnits];
        m->CastModelEffect(src, e, nullptr);
        e->TryStart(false);
        m->RegisterEffect(e);
    }
    int frame = 0;
    auto step = [&] {
        ++frame;
        TimeManager::Instance()->m_uAccTime += 16;
        for (int u = 0; u < kUnits; ++u) {
            const float x = static_cast<float>(u) + 0.01f * static_cast<float>(frame % 100);
            units[u]->SetPosition(x, 0.0f, 5.0f);
        }
        m->OnUpdate(0.016f);
    };
    for (int i = 0; i < 10; ++i) step();  // lists and pools at their steady sizes
    const int64_t before = AllocationCounter::Count();
    for (auto _ : state) step();
    state.counters["allocs_per_frame"] = benchmark::Counter(
        static_cast<double>(AllocationCounter::Count() - before) / static_cast<double>(state.iterations()));
    state.counters["effects"] = static_cast<double>(m->EffectCount());
    m->ClearAllEffect();
    for (ClientCharacter* c : units) {
        ClientCharacterManager::Instance()->RemoveClientCharacter(c->ID());
        c->Release();
    }
    m->Destroy();
    ClassObjPoolBase::Dispose();
    Engine::reset();
}
BENCHMARK(BM_LiveEffects300)->Unit(benchmark::kMicrosecond);

}  // namespace
