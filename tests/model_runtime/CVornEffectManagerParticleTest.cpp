// The particle emit switch frame by frame: continuous and burst emitters, lone visible frames,
// restarts for action changes, enabling, and the owner's binding on copies of a template.
#include "model_runtime/CVornEffectManagerParticle.h"

#include "engine/Layers.h"
#include "engine/ParticleSystem.h"
#include "tests/model_runtime/TrackFixture.h"

namespace {

using namespace TrackTest;
using XVornEffectManager::CVornEffectParticleActivite;

class ParticleTracks : public TrackFixture {
protected:
    // A particle part as the importer builds it (system, owner, then the filled track), copied
    // from an inactive template the way models are used.
    SceneObject* Emitter(std::vector<bool> keys, bool squirt, int32_t rate) {
        SceneObject* tmpl = SceneObject::create("emitter");
        tmpl->setActive(false);
        auto* ps = tmpl->add<ParticleSystem>();
        ps->main().setMaxParticles(1000);
        ps->main().playOnAwake = false;  // as the importer makes them
        ps->main().startDelay = ParticleCurve(0.5f);
        ps->emission().rateOverTime = ParticleCurve(0.0f);
        auto* owner = tmpl->add<CVornEffectManagerParticle>();
        CVornEffectParticleActivite& t = owner->_activite.emplace();
        t.bVisible = std::move(keys);
        t.Squirt = squirt;
        t.EmissionRate = rate;
        tmpl->add<DisplayPart>()->_Type = DisplayPart::PARTICLE;
        SceneObject* copy = SceneObject::copy(tmpl);
        copy->setActive(true);
        return copy;
    }
    static ParticleSystem& System(SceneObject* obj) { return *obj->get<ParticleSystem>(); }
    static CVornEffectManagerParticle& Owner(SceneObject* obj) {
        return *obj->get<CVornEffectManagerParticle>();
    }
    // Plays frames, answering whether the system plays after each.
    std::vector<bool> Playing(SceneObject* obj, const std::vector<int32_t>& keys) {
        Feed([obj](int32_t k) { Owner(obj).FrameUpdate(k, "attack"); });
        std::vector<bool> out;
        for (int32_t k : keys) {
            Frame(k);
            out.push_back(System(obj).isPlaying());
        }
        return out;
    }
};

TEST_F(ParticleTracks, AContinuousEmitterPlaysThroughItsVisibleRun) {
    SceneObject* obj = Emitter({false, true, true, true, false, false, true, true}, false, 40);
    ASSERT_TRUE(Owner(obj).complete());
    EXPECT_TRUE(System(obj).isStopped());
    EXPECT_FLOAT_EQ(System(obj).main().startDelay.multiplier(), 0.0f);  // plays when asked
    EXPECT_EQ(Playing(obj, {0, 1, 2, 3, 4, 5, 6, 7, 20}),
              (std::vector<bool>{false, true, true, true, false, false, true, true, true}));
    EXPECT_EQ(Owner(obj).lastAniName, "attack");
    EXPECT_EQ(Owner(obj)._activite->CurKey, 20);
}

TEST_F(ParticleTracks, ALoneVisibleFrameEmitsOneFramesWorthOfParticles) {
    struct Case {
        int32_t rate;
        int count;
    } cases[] = {{10, 1}, {29, 1}, {30, 1}, {60, 2}, {95, 3}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rate);
        SceneObject* obj = Emitter({false, false, true, false, false}, false, c.rate);
        EXPECT_EQ(Playing(obj, {1, 2, 3}), (std::vector<bool>{false, false, false}));
        EXPECT_EQ(System(obj).particleCount(), c.count);
        Object::destroyImmediate(obj);
    }
}

TEST_F(ParticleTracks, ABurstEmitterFiresOncePerVisibleRun) {
    std::vector<bool> keys(15, false);
    for (int f = 5; f <= 9; ++f) keys[size_t(f)] = true;
    keys[12] = keys[13] = true;
    SceneObject* obj = Emitter(keys, true, 0);
    EXPECT_EQ(Playing(obj, {4, 5}), (std::vector<bool>{false, true}));
    EXPECT_TRUE(Owner(obj)._activite->SquirtBursted);
    // Its one-shot run ends: it is not fired again within the run.
    System(obj).stop();
    EXPECT_EQ(Playing(obj, {6, 7, 8, 9}), (std::vector<bool>(4, false)));
    // An off frame ends the run; the next run fires again.
    EXPECT_EQ(Playing(obj, {10, 12, 13}), (std::vector<bool>{false, true, true}));
}

TEST_F(ParticleTracks, FrameZeroAndTheLastFrame) {
    // A continuous emitter visible at 0 plays; visible at the last frame, it plays when stopped.
    SceneObject* first = Emitter({true, false, false, true}, false, 10);
    EXPECT_EQ(Playing(first, {0, 1, 3}), (std::vector<bool>{true, false, true}));
    // A burst emitter at 0: once per run.
    SceneObject* burst = Emitter({true, true}, true, 0);
    EXPECT_EQ(Playing(burst, {0}), (std::vector<bool>{true}));
    System(burst).stop();
    EXPECT_EQ(Playing(burst, {0}), (std::vector<bool>{false}));
}

TEST_F(ParticleTracks, ActionChangesKeepAVisibleEmitterAndStopTheOthers) {
    SceneObject* obj = Emitter({false, true, true, false}, true, 0);
    Playing(obj, {1});
    ASSERT_TRUE(System(obj).isPlaying());
    CVornEffectParticleActivite& t = *Owner(obj)._activite;
    t.Start(true, 2);  // the new action starts on a visible frame
    EXPECT_TRUE(System(obj).isPlaying());
    EXPECT_TRUE(t.SquirtBursted);
    struct Row {
        bool changeani;
        int32_t key;
    } stops[] = {{true, 0}, {true, -1}, {true, 4}, {false, 1}};
    for (const Row& r : stops) {
        SCOPED_TRACE(r.key);
        System(obj).play();
        t.SquirtBursted = true;
        t.Start(r.changeani, r.key);
        EXPECT_TRUE(System(obj).isStopped());
        EXPECT_FALSE(t.SquirtBursted);
    }
}

TEST_F(ParticleTracks, EnablingResumesAnEmitterWhoseLastFrameEmits) {
    // A fresh copy whose frame 0 emits stays stopped until it is handed a frame.
    SceneObject* fresh = Emitter({true, true}, false, 10);
    EXPECT_TRUE(System(fresh).isStopped());
    EXPECT_EQ(Owner(fresh)._activite->CurKey, -1);

    SceneObject* obj = Emitter({false, true, true}, false, 10);
    Playing(obj, {1});
    obj->setActive(false);
    System(obj).stop();
    obj->setActive(true);
    EXPECT_TRUE(System(obj).isPlaying());
    // Stopped on a frame that does not emit: enabling leaves it stopped.
    Playing(obj, {0});
    obj->setActive(false);
    System(obj).stop();
    obj->setActive(true);
    EXPECT_FALSE(System(obj).isPlaying());
}

TEST_F(ParticleTracks, StopAndContinue) {
    SceneObject* obj = Emitter({true}, false, 10);
    CVornEffectParticleActivite& t = *Owner(obj)._activite;
    t.EffectConinue();
    EXPECT_TRUE(t.bActive);
    EXPECT_TRUE(System(obj).isPlaying());
    t.EffectStop();
    EXPECT_FALSE(t.bActive);
    EXPECT_TRUE(System(obj).isStopped());
}

TEST_F(ParticleTracks, MissingKeysAndSystems) {
    // No keys: frame 0 is reported, other frames do nothing.
    SceneObject* noKeys = Emitter({}, false, 10);
    EXPECT_EQ(Playing(noKeys, {0, 3, -2}), (std::vector<bool>(3, false)));
    EXPECT_EQ(log.count(LogType::Error), 1u);
    EXPECT_TRUE(log.contains(LogType::Error, "no emit keys"));
    // No particle system: the owner stays incomplete and frames do nothing.
    SceneObject* bare = SceneObject::create("bare");
    auto* owner = bare->add<CVornEffectManagerParticle>();
    owner->_activite.emplace().bVisible = {true};
    owner->Init();
    EXPECT_FALSE(owner->complete());
    owner->FrameUpdate(0, "idle");
    EXPECT_EQ(owner->lastAniName, "");
    // The template itself, filled after its owner was made, stays incomplete.
    SceneObject* tmpl = SceneObject::create("tmpl");
    tmpl->add<ParticleSystem>();
    auto* early = tmpl->add<CVornEffectManagerParticle>();
    early->_activite.emplace().bVisible = {true};
    EXPECT_FALSE(early->complete());
    EXPECT_FALSE(early->_activite->SetObjectMain(bare));
    EXPECT_TRUE(early->_activite->SetObjectMain(tmpl));
}

TEST_F(ParticleTracks, TheRootObjectReachesOwnerAndTrack) {
    SceneObject* obj = Emitter({true}, false, 10);
    SceneObject* root = SceneObject::create("model");
    Owner(obj).SetRootObj(root);
    EXPECT_EQ(Owner(obj).rootObj.get(), root);
    EXPECT_EQ(Owner(obj)._activite->rootObj.get(), root);
    root->setLayer(Layers::nameToLayer("UI"));
    EXPECT_EQ(Owner(obj)._activite->GetRenderLayer(), Layers::nameToLayer("UI"));
    Object::destroyImmediate(root);  // without a root: the units' render layer
    EXPECT_EQ(Owner(obj)._activite->GetRenderLayer(), Layers::nameToLayer("Player"));
}

}  // namespace
