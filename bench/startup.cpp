// The frame hub's own cost: one engine frame with the hub and every manager it drives present and
// idle, against an empty engine frame (the baseline). Report the difference per frame.
#include <benchmark/benchmark.h>

#include <memory>

#include "core/GlobalUpdateManager.h"
#include "core/LuaManager.h"
#include "core/LuaScriptSource.h"
#include "core/TimeEventControl.h"
#include "engine/Engine.h"
#include "engine/EngineLog.h"
#include "engine/FrameLoop.h"

namespace {

void EmptyEngineFrame(benchmark::State& state) {
    Engine::reset();
    for (auto _ : state) FrameLoop::step(1 / 60.f);
    Engine::reset();
}
BENCHMARK(EmptyEngineFrame);

void FrameHubIdleFrame(benchmark::State& state) {
    Engine::reset();
    EngineLog::setOutput({});
    auto src = std::make_shared<MemoryScriptSource>();
    src->files["Assets/GameResources/LuaScripts/GameMain.bytes"] = "GameMain = {}";
    LuaManager::SetScriptSource(src);
    Saroq::GlobalUpdateManager::Instance();
    LuaManager::Instance()->InitLuaEnv();
    for (int i = 0; i < 10; ++i)
        FrameLoop::step(1 / 60.f);  // every manager created, the first collection done
    for (auto _ : state) FrameLoop::step(1 / 60.f);
    LuaManager::Instance()->Dispose();
    LuaManager::Instance()->Destory();
    Engine::reset();
    LuaManager::SetScriptSource(nullptr);
    EngineLog::resetOutput();
}
BENCHMARK(FrameHubIdleFrame);

}  // namespace
