// One full battle frame against an empty engine frame, interleaved in one run:
//   the battle frame: 200 monsters with imported models (20 bones, five actions) run their frame
//   step, 300 live effects (two followers each, on those units) run the effect manager's pass,
//   the fog of war updates its revealers (the 20 units of the main role's side) and takes the
//   vision worker's pass, 60 interface images change colour, the battle camera follows the main
//   role (the interface manager's late step), then the engine's frame runs (the models' drivers,
//   the interface rebuild and the rest of the loop);
//   the empty engine frame: the engine's frame with the battle's object roots (units, effects,
//   interface) switched off, so only the loop itself runs. The switching is outside both measures.
// Counters: "battle_frame_ms" (goal: under 1 ms of native time), "empty_frame_ms" and
// "battle_vs_empty", the ratio. Every 15 frames a third of the units asks for its next action.
#include <benchmark/benchmark.h>

#include "bench/BenchEffects.h"

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

#include "battle/BattleCGameInterfaceManager.h"
#include "battle/FOWLogic.h"
#include "core/CSharpCallLuaUtil.h"
#include "core/ClassObjPool.h"
#include "core/GamePoolManager.h"
#include "core/GlobalUpdateManager.h"
#include "core/TimeManager.h"
#include "effects/CEffectManager.h"
#include "effects/EffectInstance.h"
#include "effects/SkillModelEffect.h"
#include "engine/Camera.h"
#include "engine/Canvas.h"
#include "engine/Engine.h"
#include "engine/EngineLog.h"
#include "engine/FrameLoop.h"
#include "engine/Image.h"
#include "engine/RectTransform.h"
#include "engine/SceneObject.h"
#include "engine/Transform.h"
#include "kits/fow/FogOfWarSystem.h"
#include "lua/LuaEnv.h"
#include "model_format/CVornPrefabManagerEngine.h"
#include "model_format/XFileAssetManager.h"
#include "units/ClientCharacterManager.h"
#include "units/ClientMonster.h"
#include "units/ClientRole.h"

#include "bench/BenchModels.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kUnits = 200;
constexpr int kOwnSide = 20;  // units on the main role's side: the fog's revealers
constexpr int kEffects = 300;
constexpr int kImages = 60;
constexpr float kDt = 1.0f / 30.0f;
const BenchModels::Actions kActions = {"idle", "attack", "skill", "hit", "stun"};
const std::string kPath = "GameResources/prefabs/monster/bench.prefab";

double Ms(Clock::duration d) {
    return std::chrono::duration<double, std::milli>(d).count();
}

void BM_BattleFrameVsEmptyEngineFrame(benchmark::State& state) {
    Engine::reset();
    ClassObjPoolBase::Dispose();
    EngineLog::setEnabled(false);
    XFILE::CVornPrefabManagerEngine::ResetForTests();
    LuaEnv env;
    env.DoString("function EventManager_GetPlayerProfession() return 0 end", "battle_frame.lua");
    CSharpCallLuaUtil::Init(env);

    SceneObject* tpl = BenchModels::Import("bench", "xmodel/monster/bench.x2", kActions);
    if (!tpl) {
        state.SkipWithError("import failed");
        return;
    }
    GamePoolManager::Instance()->LoadAssetsCallBack(kPath, tpl);
    // The units' root, as the client's scene has it.
    SceneObject* client = SceneObject::create("Client");
    SceneObject* gameUnit = SceneObject::create("GameUnit");
    gameUnit->transform()->setParent(client->transform(), false);
    SceneObject::create("Character")->transform()->setParent(gameUnit->transform(), false);
    ClientCharacterManager* registry = ClientCharacterManager::Instance();
    if (registry->CharactorRoot() == nullptr) {
        state.SkipWithError("no unit root");
        return;
    }
    ClientRole* role = registry->GetMainRole();
    role->SetPlayerSide(1);
    role->SetPlayerViewSight(12.0f);
    role->SetPosition(256.0f, 256.0f, true);

    std::vector<ClientCharacter*> units;
    for (int i = 0; i < kUnits; ++i) {
        ClientCharacter* u = ClientMonster::Get();
        u->SetID(1000 + uint32_t(i));
        u->SetCharType(0x10);
        u->SetModelPath(kPath);
        u->SetModelHight(2);
        u->InitModel();
        u->SetPlayerSide(i < kOwnSide ? 1 : 2);
        u->SetPlayerViewSight(10.0f);
        u->SetPosition(100.0f + float(i % 20) * 15.0f, 100.0f + float(i / 20) * 15.0f, true);
        registry->AddToMap(u->ID(), u);
        units.push_back(u);
    }

    // Live effects on the units.
    CEffectManager* effects = CEffectManager::Instance();
    effects->m_idHelper.emplace(CEffectManager::kIdLimit);
    TimeManager::Instance()->m_uAccTime = 1000;
    const Cache rec = benchfx::FollowerRecord();
    for (int i = 0; i < kEffects; ++i) {
        SkillModelEffect* e = benchfx::MakeFollower(effects, rec);
        effects->CastModelEffect(units[size_t(i % kUnits)], e, nullptr);
        e->TryStart(false);
        effects->RegisterEffect(e);
    }

    // The fog: one revealer per unit of the main role's side, the kit's worker behind it.
    Battle::FOWLogic* fog = Battle::FOWLogic::Instance();
    fog->Reset();
    FogOfWarSystem* kit = FogOfWarSystem::Instance();

    // The camera rig following the main role, and the main camera under it.
    SceneObject* cameraObj = SceneObject::create("Main Camera");
    cameraObj->add<Camera>()->setMain(true);
    Saroq::BattleCGameInterfaceManager* iface = Saroq::BattleCGameInterfaceManager::Instance();
    iface->Start();
    iface->InitCamera();
    iface->SetFocus(role->ID(), false);

    // The battle screen's bars.
    SceneObject* canvas = RectTransform::createObject("BattleCanvas");
    canvas->add<Canvas>();
    std::vector<Image*> bars;
    for (int i = 0; i < kImages; ++i) {
        SceneObject* o = RectTransform::createObject("bar" + std::to_string(i), canvas->transform());
        dynamic_cast<RectTransform*>(o->transform())->setSizeDelta({80, 8});
        bars.push_back(o->add<Image>());
    }

    // The hub's managers stay out: the frame calls the battle's parts itself.
    Saroq::GlobalUpdateManager::Instance()->SetPause(true);
    Saroq::GlobalUpdateManager::bUpdate = true;

    long long frame = 0;
    auto battleFrame = [&] {
        ++frame;
        if (frame % 15 == 0)
            for (int i = 0; i < kUnits; ++i)
                if (i % 3 == (frame / 15) % 3)
                    units[size_t(i)]->PlayAnimate(kActions[size_t((i + frame / 15) % 5)], true, false, 1.0f,
                                                  0.0f, 3u, 0.0f, false, 0);
        for (int i = 0; i < kUnits; ++i) {
            ClientCharacter* u = units[size_t(i)];
            u->SetPosition(100.0f + float(i % 20) * 15.0f + 0.02f * float(frame % 100),
                           100.0f + float(i / 20) * 15.0f, false);
            u->UpdatePre(kDt);
            u->Update(kDt);
        }
        for (ClientCharacter* u : units) u->UpdatePost(kDt);
        TimeManager::Instance()->m_uAccTime += 33;
        effects->OnUpdate(kDt);
        fog->Update(33);
        const bool passed = kit->WaitForPass(5000);
        for (int i = 0; i < kImages; ++i)
            bars[size_t(i)]->setColor(Color(1, float((frame + i) % 10) / 10.0f, 0, 1));
        iface->OnLateUpdate(kDt);
        FrameLoop::step(kDt);
        return passed;
    };
    // The top objects holding the units' models, the effects and the bars.
    std::vector<SceneObject*> roots = {effects->GetEffectRoot()->sceneObject(), canvas};
    for (ClientCharacter* u : units) {
        Transform* t = u->GetGameObject() ? u->GetGameObject()->transform() : nullptr;
        while (t && t->parent()) t = t->parent();
        if (t && std::find(roots.begin(), roots.end(), t->sceneObject()) == roots.end())
            roots.push_back(t->sceneObject());
    }
    auto switchBattle = [&](bool on) {
        for (SceneObject* r : roots) r->setActive(on);
    };
    for (int i = 0; i < 10; ++i) {
        battleFrame();
        switchBattle(false);
        FrameLoop::step(kDt);
        switchBattle(true);
    }

    double battleSum = 0, emptySum = 0;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        if (!battleFrame()) {
            state.SkipWithError("the vision worker did not answer");
            break;
        }
        const auto t1 = Clock::now();
        switchBattle(false);
        const auto t2 = Clock::now();
        FrameLoop::step(kDt);
        const auto t3 = Clock::now();
        switchBattle(true);
        battleSum += Ms(t1 - t0);
        emptySum += Ms(t3 - t2);
    }
    const double n = double(state.iterations());
    state.counters["battle_frame_ms"] = battleSum / n;
    state.counters["empty_frame_ms"] = emptySum / n;
    state.counters["battle_vs_empty"] = emptySum > 0 ? battleSum / emptySum : 0;
    state.counters["revealers"] = double(fog->m_revealers.size());
    state.counters["effects"] = double(effects->EffectCount());

    effects->ClearAllEffect();
    fog->Destroy();
    for (ClientCharacter* u : units) {
        registry->RemoveClientCharacter(u->ID());
        u->Release();
    }
    effects->Destroy();
    CSharpCallLuaUtil::ClearFuncation();
    ClassObjPoolBase::Dispose();
    if (GamePoolManager::HasInstance()) GamePoolManager::Instance()->Destory();
    Engine::reset();
    XFILE::CVornPrefabManagerEngine::ResetForTests();
    if (Saroq::XFileAssetManager::HasInstance()) Saroq::XFileAssetManager::Instance()->Destory();
    EngineLog::setEnabled(true);
}
BENCHMARK(BM_BattleFrameVsEmptyEngineFrame)->Iterations(300)->Unit(benchmark::kMillisecond);

}  // namespace
