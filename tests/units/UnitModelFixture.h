#pragma once
// Units with real models: model files written with the model-file writer and built into
// templates by the real importer, offered to the engine-object pool as a finished load would
// offer them, and frames run through the engine's loop with the clocks the units read.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "ClientCharacterManagerFixture.h"
#include "battle/BattleManager.h"
#include "core/GamePoolManager.h"
#include "core/GlobalUpdateManager.h"
#include "core/Tool.h"
#include "engine/FrameLoop.h"
#include "engine/SceneObject.h"
#include "engine/Transform.h"
#include "model_format/CVornPrefabManagerEngine.h"
#include "model_format/XFileAssetManager.h"
#include "model_runtime/CVornManager.h"
#include "model_runtime/CVornManagerHelper.h"
#include "tools/lib-x2writer/X2Writer.h"

class UnitModelFixture : public RegistryFixture {
protected:
    // An action of a model: name, first and last frame.
    struct Action {
        std::string name;
        int32_t first, last;
    };

    void SetUp() override {
        RegistryFixture::SetUp();
        XFILE::CVornPrefabManagerEngine::ResetForTests();
        if (CVornManagerHelper::HasInstance()) CVornManagerHelper::Instance()->Destory();
        // The frame hub runs the frame as the program does: the game clock, the registry's unit
        // passes, the model drivers' "managers updated" flag.
        Saroq::GlobalUpdateManager::Instance();
        SetClock(1000);
    }
    void TearDown() override {
        Saroq::BattleManager::IsInGame = false;
        RegistryFixture::Reset();
        if (GamePoolManager::HasInstance()) GamePoolManager::Instance()->Destory();
        if (CVornManagerHelper::HasInstance()) CVornManagerHelper::Instance()->Destory();
        XFILE::CVornPrefabManagerEngine::ResetForTests();
        if (Saroq::XFileAssetManager::HasInstance()) Saroq::XFileAssetManager::Instance()->Destory();
        RegistryFixture::TearDown();
    }

    // A model of two bones whose actions lie one after the other as given; the file is built into
    // a template by the importer's ticks.
    SceneObject* ImportModel(const std::string& name, const std::vector<Action>& actions) {
        X2Writer::Model m;
        m.leading = name;
        m.skinnedMesh = false;
        int32_t frames = 1;
        for (const Action& a : actions) frames = std::max(frames, a.last + 1);
        m.frameCount = frames;
        const char* bones[] = {"Bip001", "Bip001 Spine1"};
        for (int b = 0; b < 2; ++b) {
            X2Writer::Bone bone;
            bone.parent = b - 1;
            bone.name = bones[b];
            for (int f = 0; f < frames; ++f) {
                X2Writer::Key k;
                k.trans = {0, 10.0f * float(b), 0};
                const float half = b == 1 ? float(f) * 0.01f : 0.0f;
                k.quat = {0, std::sin(half), 0, std::cos(half)};
                bone.keys.push_back(k);
            }
            m.bones.push_back(bone);
        }
        for (const Action& a : actions) m.actions.push_back({a.name, a.first, a.last, 0, 0, 0, 0});
        SceneObject* got = nullptr;
        bool done = false;
        XFILE::CVornPrefabManagerEngine::StartImPort(name, "xmodel/heroes/" + name + ".x2",
                                                     X2Writer::Write(m), true,
                                                     [&](const std::string&, SceneObject* root) {
                                                         got = root;
                                                         done = true;
                                                     });
        for (int i = 0; i < 20 && !done; ++i) XFILE::CVornPrefabManagerEngine::Update();
        EXPECT_NE(got, nullptr) << name;
        return got;
    }
    // The usual unit model: idle, run, three attacks, born, dead, relive and two skills.
    SceneObject* UnitModel(const std::string& name = "unit") {
        return ImportModel(name, {{"idle", 0, 29},
                                  {"run", 30, 59},
                                  {"attack_01", 60, 69},
                                  {"attack_02", 70, 79},
                                  {"attack_03", 80, 89},
                                  {"born", 90, 104},
                                  {"dead", 105, 119},
                                  {"relive", 120, 134},
                                  {"skill1", 135, 164},
                                  {"skill2", 165, 179},
                                  {"ready", 180, 189}});
    }
    // The template arrives for `path`, as a finished load hands it to the pool: it answers every
    // request waiting for the path and serves later ones at once.
    static void Offer(const std::string& path, SceneObject* tpl) {
        GamePoolManager* pools = GamePoolManager::Instance();
        pools->curLoadingTask.erase(
            std::remove(pools->curLoadingTask.begin(), pools->curLoadingTask.end(), path),
            pools->curLoadingTask.end());
        pools->LoadAssetsCallBack(path, tpl);
    }
    // A load of `path` is under way: requests for it wait until it is offered.
    static void Loading(const std::string& path) {
        GamePoolManager::Instance()->curLoadingTask.push_back(path);
    }

    // One frame of `ms` milliseconds through the engine's loop and the frame hub.
    static void Frame(int ms = 33) { FrameLoop::step(ms * 0.001f); }
    // Sets the game clock (ms since start).
    static void SetClock(uint32_t ms) {
        TimeManager::Instance()->m_uAccTime = ms;
        TimeManager::Instance()->m_fAccTime = ms;
    }
    static uint32_t Clock() { return TimeManager::Instance()->m_uAccTime; }
    static void Frames(int n, int ms = 33) {
        for (int i = 0; i < n; ++i) Frame(ms);
    }
    // Frames until `done` holds, at most `n`.
    template <class F>
    static bool FramesUntil(F done, int n = 200) {
        for (int i = 0; i < n; ++i) {
            if (done()) return true;
            Frame();
        }
        return done();
    }

    // The model's current action, "" without a model component.
    static std::string Current(ClientCharacter* u) {
        CVornManager* vm = u->GetVornManager();
        return vm ? vm->GetCurAnim() : std::string();
    }
};
