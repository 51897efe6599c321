// 200 imported heroes (20 bones: a spine with nine bones above it, nine leg bones) on the
// upper/lower task controller, their legs running while a third of them casts with the upper
// body every 30 frames: the controllers' update and their graphs' evaluation (two layers, the
// upper one masked), one frame at a time. Against the whole-body driver on 200 copies of the same
// model (its update and the legacy component's evaluation), running and cross-fading to the same
// cast as a whole-body action. Both sides are driven by hand, interleaved in one run.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <string>
#include <vector>

#include "core/GlobalUpdateManager.h"
#include "engine/Engine.h"
#include "engine/EngineLog.h"
#include "engine/FrameLoop.h"
#include "engine/LegacyAnimation.h"
#include "engine/SceneObject.h"
#include "model_format/CVornPrefabManagerEngine.h"
#include "model_runtime/CVornManager.h"
#include "model_runtime/CvornAnimationFull.h"
#include "model_runtime/CvornMdxAnimUpperAndLower.h"
#include "tools/lib-x2writer/X2Writer.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kModels = 200;
constexpr float kDt = 1.0f / 30.0f;
const char* const kActions[] = {"idle", "run", "cast", "wave", "hit"};

X2Writer::Model Hero() {
    X2Writer::Model m;
    m.leading = "hero";
    m.skinnedMesh = false;
    m.frameCount = 300;
    // 0 root, 1 spine, 2..10 above the spine (a chain), 11..19 the legs (a chain from the root).
    for (int b = 0; b < 20; ++b) {
        X2Writer::Bone bone;
        bone.parent = b == 0 ? -1 : b == 1 ? 0 : b == 11 ? 0 : b - 1;
        bone.name = b == 0 ? "Bip01" : b == 1 ? "Bip01 Spine1" : "Bip01 bone" + std::to_string(b);
        for (int f = 0; f < 300; ++f) {
            X2Writer::Key k;
            k.trans = {0, 5.0f * float(b), 0};
            const float half = float(f) * 0.01f * float(b % 3 + 1);
            k.quat = {0, std::sin(half), 0, std::cos(half)};
            bone.keys.push_back(k);
        }
        m.bones.push_back(bone);
    }
    for (int a = 0; a < 5; ++a) m.actions.push_back({kActions[a], a * 60, a * 60 + 59, 0, 0, 0, 0});
    return m;
}

SceneObject* ImportHero() {
    SceneObject* got = nullptr;
    XFILE::CVornPrefabManagerEngine::StartImPort("hero", "xmodel/heroes/hero.x2", X2Writer::Write(Hero()),
                                                 true, [&](const std::string&, SceneObject* r) { got = r; });
    for (int i = 0; i < 20 && !got; ++i) XFILE::CVornPrefabManagerEngine::Update();
    return got;
}

std::unique_ptr<SPlayTask> Task(const char* name, bool loop, bool upper, uint32_t blendMs) {
    auto t = std::make_unique<SPlayTask>();
    t->strActionName = name;
    t->bLoopPlay = loop;
    t->bUpperBody = upper;
    t->dwNeedBlendingTime = blendMs;
    return t;
}

void BM_UpperLowerAgainstWholeBody(benchmark::State& state) {
    Engine::reset();
    EngineLog::setEnabled(false);
    XFILE::CVornPrefabManagerEngine::ResetForTests();
    SceneObject* tpl = ImportHero();
    if (!tpl) {
        state.SkipWithError("import failed");
        return;
    }
    Saroq::GlobalUpdateManager::bUpdate = true;
    std::vector<AnimationClip*> clips;
    for (const char* a : kActions)
        for (const auto& s : tpl->get<CVornManager>()->_AniManeger)
            if (s._AniName == a) clips.push_back(s._Clip.get());

    // The layered side: copies whose own legacy component and model component are off.
    std::vector<CvornMdxAnimUpperAndLower*> split;
    for (int i = 0; i < kModels; ++i) {
        SceneObject* c = SceneObject::copy(tpl);
        c->setActive(true);
        c->get<LegacyAnimation>()->setEnabled(false);
        c->get<CVornManager>()->setEnabled(false);
        auto* ctl = c->add<CvornMdxAnimUpperAndLower>();
        ctl->SetStatesCount(5);
        for (int a = 0; a < 5; ++a) ctl->AddState(a, clips[size_t(a)], kActions[a]);
        split.push_back(ctl);
    }
    // The whole-body side: copies driven through the model component.
    std::vector<CVornManager*> whole;
    for (int i = 0; i < kModels; ++i) {
        SceneObject* c = SceneObject::copy(tpl);
        c->setActive(true);
        whole.push_back(c->get<CVornManager>());
    }
    for (int i = 0; i < 4; ++i) FrameLoop::step(kDt);
    for (auto* c : split)
        if (!c->beReadyToUse()) {
            state.SkipWithError("a controller is not ready");
            return;
        }
    for (auto* m : whole)
        if (!m->beReadyToUse()) {
            state.SkipWithError("a model is not ready");
            return;
        }
    // From here both sides are driven by hand: the graphs are not evaluated by the frame loop.
    std::vector<CvornMdxAnimCtrl*> ctrls;
    std::vector<CvornAnimationFull*> drivers;
    std::vector<LegacyAnimation*> legacy;
    for (auto* c : split) {
        ctrls.push_back(c->sceneObject()->get<CvornMdxAnimCtrl>());
        c->pushAnim(Task("run", true, false, 0));
    }
    for (auto* m : whole) {
        drivers.push_back(m->sceneObject()->get<CvornAnimationFull>());
        legacy.push_back(m->sceneObject()->get<LegacyAnimation>());
        m->SetAnimCrossFade("run", 0.2f, 0, 1, 0, 1);
    }

    long long frame = 0;
    auto requests = [&](long long f) {
        if (f % 30 != 0) return;
        for (int i = 0; i < kModels; ++i)
            if (i % 3 == (f / 30) % 3) {
                split[size_t(i)]->pushAnim(Task("cast", false, true, 100));
                whole[size_t(i)]->ClearAnim();
                whole[size_t(i)]->SetAnimCrossFade("cast", 0.1f, 2, 0, 0, 1);
                whole[size_t(i)]->SetAnimCrossFade("run", 0.2f, 0, 1, 0, 1);
            }
    };
    double splitSum = 0, wholeSum = 0;
    for (auto _ : state) {
        ++frame;
        requests(frame);
        auto t0 = Clock::now();
        for (size_t i = 0; i < split.size(); ++i) {
            split[i]->onFrame();
            ctrls[i]->m_Graph.evaluate(kDt);
        }
        auto t1 = Clock::now();
        for (size_t i = 0; i < drivers.size(); ++i) {
            drivers[i]->onFrame();
            legacy[i]->advance(kDt);
        }
        auto t2 = Clock::now();
        splitSum += std::chrono::duration<double, std::milli>(t1 - t0).count();
        wholeSum += std::chrono::duration<double, std::milli>(t2 - t1).count();
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["upper_lower_ms_per_frame"] = splitSum / n;
    state.counters["whole_body_ms_per_frame"] = wholeSum / n;
    state.counters["ratio_upper_lower_to_whole_body"] = wholeSum > 0 ? splitSum / wholeSum : 0.0;
    // The goal for 200 models.
    state.counters["goal_ms_per_frame"] = 0.3;
    EngineLog::setEnabled(true);
    Engine::reset();
}

}  // namespace

BENCHMARK(BM_UpperLowerAgainstWholeBody)->Unit(benchmark::kMillisecond)->MinTime(2.0);
