#pragma once
// Models for the model runtime's tests: a hero written with the model-file writer and built into
// a template by the real importer (parse and build ticks), or a bundle-like template made in code
// with clips of known lengths; copies are spawned active, as the template cache hands them out.
// Frames run the engine's real loop; the frame hub's "managers updated" flag is set for each
// frame as the hub sets it (these tests do not run the hub's managers).
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "core/GlobalUpdateManager.h"
#include "engine/AnimationClip.h"
#include "engine/AnimationCurve.h"
#include "engine/ClipState.h"
#include "engine/Engine.h"
#include "engine/EngineLog.h"
#include "engine/FrameLoop.h"
#include "engine/LegacyAnimation.h"
#include "engine/SceneObject.h"
#include "engine/Transform.h"
#include "model_format/CVornPrefabManagerEngine.h"
#include "model_format/XFileAssetManager.h"
#include "model_runtime/CVornManager.h"
#include "model_runtime/CVornManagerHelper.h"
#include "model_runtime/CvornAnimationFull.h"
#include "tools/lib-x2writer/X2Writer.h"

// A frame-keyed track that records what the model component hands it.
class RecordingTrack : public Component, public IVornModelTrack {
    ENGINE_COMPONENT(RecordingTrack)
    ENGINE_CLONEABLE(RecordingTrack)
public:
    TrackKind kind = kMeshTrack;
    std::vector<int32_t> frames;
    std::vector<std::string> actions;
    std::vector<int32_t> begins;
    int started = 0;
    SceneObject* root = nullptr;
    // Where every track of the model appends its kind when handed a frame (call order).
    std::vector<int>* order = nullptr;

    TrackKind VornTrackKind() const override { return kind; }
    void VornSetRoot(SceneObject* r) override { root = r; }
    void VornModelStarted() override { ++started; }
    void VornActionBegin(int32_t key) override { begins.push_back(key); }
    void VornFrame(int32_t frame, const std::string& action) override {
        frames.push_back(frame);
        actions.push_back(action);
        if (order) order->push_back(kind);
    }
};

class ModelRuntimeTest : public ::testing::Test {
protected:
    void SetUp() override {
        Engine::reset();
        XFILE::CVornPrefabManagerEngine::ResetForTests();
    }
    void TearDown() override {
        XFILE::CVornPrefabManagerEngine::ResetForTests();
        if (Saroq::XFileAssetManager::HasInstance()) Saroq::XFileAssetManager::Instance()->Destory();
        Engine::reset();
    }

    // Three bones (Bip001, Bip001 Spine1, Bip001 Prop1), 90 frames, actions Idle 0-29, run 30-59,
    // attack 60-89; the spine turns about Y by 0.1 rad per frame.
    static X2Writer::Model Hero() {
        X2Writer::Model m;
        m.leading = "hero";
        m.skinnedMesh = false;
        m.frameCount = 90;
        const char* names[] = {"Bip001", "Bip001 Spine1", "Bip001 Prop1"};
        for (int b = 0; b < 3; ++b) {
            X2Writer::Bone bone;
            bone.parent = b - 1;
            bone.name = names[b];
            for (int f = 0; f < 90; ++f) {
                X2Writer::Key k;
                k.trans = {0, 10.0f * float(b), 0};
                const float half = b == 1 ? float(f) * 0.05f : 0.0f;
                k.quat = {0, std::sin(half), 0, std::cos(half)};
                bone.keys.push_back(k);
            }
            m.bones.push_back(bone);
        }
        m.actions = {
            {"Idle", 0, 29, 0, 0, 0, 0}, {"run", 30, 59, 0, 0, 0, 0}, {"attack", 60, 89, 0, 0, 0, 0}};
        return m;
    }

    // Builds the model into a template through the importer's ticks.
    SceneObject* Import(const X2Writer::Model& m) {
        SceneObject* got = nullptr;
        bool done = false;
        XFILE::CVornPrefabManagerEngine::StartImPort("hero", "xmodel/heroes/hero.x2", X2Writer::Write(m),
                                                     true, [&](const std::string&, SceneObject* root) {
                                                         got = root;
                                                         done = true;
                                                     });
        for (int i = 0; i < 20 && !done; ++i) XFILE::CVornPrefabManagerEngine::Update();
        EXPECT_NE(got, nullptr);
        tpl = got;
        return got;
    }

    // A template as the bundles carry one: a legacy component with clips of the given lengths on
    // a root with one child bone "Bip01 Spine1" that the clips turn.
    SceneObject* CodeTemplate(const std::vector<std::pair<std::string, float>>& clips) {
        SceneObject* root = SceneObject::create("tpl");
        SceneObject::create("Bip01 Spine1", root->transform());
        auto* anim = root->add<LegacyAnimation>();
        for (auto& [name, length] : clips) {
            auto* clip = new AnimationClip(name);
            kept.push_back(clip);
            clip->setCurve("Bip01 Spine1", "m_LocalPosition.x",
                           AnimationCurve({{0, 0, 0, 0}, {length, length, 0, 0}}));
            anim->addClip(clip, name);
        }
        root->add<CVornManager>();
        root->setActive(false);
        tpl = root;
        return root;
    }

    // An active copy of the template with its model component, started. When the copy carries its
    // driver, the model component is enabled before that driver is created, so its start-up
    // finishes in the next frame.
    CVornManager* Spawn() {
        SceneObject* c = SceneObject::copy(tpl);
        c->setActive(true);
        CVornManager* m = c->get<CVornManager>();
        Frame();
        EXPECT_TRUE(m->beReadyToUse());
        return m;
    }

    // One frame of dt seconds, on which the frame hub updated its managers (or not).
    static void Frame(float dt = 1.0f / 30.0f, bool hubUpdated = true) {
        Saroq::GlobalUpdateManager::bUpdate = hubUpdated;
        FrameLoop::step(dt);
    }
    static void Frames(int n, float dt = 1.0f / 30.0f) {
        for (int i = 0; i < n; ++i) Frame(dt);
    }

    static CvornAnimationFull* Driver(CVornManager* m) { return m->sceneObject()->get<CvornAnimationFull>(); }
    static ClipState* State(CVornManager* m, const std::string& name) {
        return m->sceneObject()->get<LegacyAnimation>()->state(name);
    }

    SceneObject* tpl = nullptr;
    std::vector<AnimationClip*> kept;
    LogCapture log;
};
