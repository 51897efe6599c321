// The track owners on a model built by the importer from a model file and driven by its model
// component through the engine's frame loop: visibility keys of a mesh, colour keys with a
// transparent span, and a particle emit switch that starts and stops with the actions.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>

#include "core/GlobalUpdateManager.h"
#include "engine/Mesh.h"
#include "engine/ParticleSystem.h"
#include "engine/SkinnedMeshRenderer.h"
#include "model_format/CVornPrefabManagerEngine.h"
#include "model_runtime/CVornEffectBoneDye.h"
#include "model_runtime/CVornEffectManagerMesh.h"
#include "model_runtime/CVornEffectManagerParticle.h"
#include "model_runtime/CVornEffectMeshBBRDRefresh.h"
#include "model_runtime/CVornManager.h"
#include "tests/model_runtime/TrackFixture.h"

namespace {

using namespace TrackTest;

// Builds a small hero model in memory, imports it from its written bytes, and checks that
// renderers, materials and the emitter follow the keys of whatever frame the model component is
// on. A test calls Spawn for an active copy of the imported template, finds a mesh or emitter by
// name with Part, requests an action and steps the engine with Frame. Keyed results are judged
// against CurFrame rather than the number of steps, so a skipped or repeated frame does no harm.
// The importer is used through static calls, so it is reset before and after a test.
class ImportedTracks : public TrackFixture {
protected:
    void SetUp() override {
        TrackFixture::SetUp();
        XFILE::CVornPrefabManagerEngine::ResetForTests();
    }
    void TearDown() override {
        XFILE::CVornPrefabManagerEngine::ResetForTests();
        TrackFixture::TearDown();
    }

    // Bones Bip001, Bip001 Spine1 (the body's visibility bone: hidden on frames 40-49) and Bip001
    // Prop1 (carries the emitter: visible on frames 60-75); 90 frames; actions Idle 0-29, run
    // 30-59, attack 60-89. The body's colour keys are red, transparent on 65-69, green from 70.
    static X2Writer::Model Hero() {
        X2Writer::Model m;
        m.leading = "hero";
        m.frameCount = 90;
        const char* names[] = {"Bip001", "Bip001 Spine1", "Bip001 Prop1"};
        for (int b = 0; b < 3; ++b) {
            X2Writer::Bone bone;
            // The bones form a chain with parents -1, 0 and 1, so Bip001 Prop1 hangs under Bip001
            // Spine1.
            bone.parent = b - 1;
            bone.name = names[b];
            for (int f = 0; f < 90; ++f) {
                X2Writer::Key k;
                k.trans = {0, 10.0f * float(b), 0};
                if (b == 1) k.visible = (f >= 40 && f <= 49) ? 0 : 1;
                if (b == 2) k.visible = (f >= 60 && f <= 75) ? 1 : 0;
                bone.keys.push_back(k);
            }
            m.bones.push_back(bone);
        }
        // A dye bone: the mesh it keys gets the bone dye.
        X2Writer::Bone dye;
        // Pushed after the three named bones, this one gets index 3, the number the cloak refers
        // to below.
        dye.parent = 0;
        dye.name = "Bip001_bone_dye";
        dye.keys.resize(90);
        m.bones.push_back(dye);
        m.actions = {
            {"Idle", 0, 29, 0, 0, 0, 0}, {"run", 30, 59, 0, 0, 0, 0}, {"attack", 60, 89, 0, 0, 0, 0}};
        X2Writer::Material mt;
        for (int f = 0; f < 90; ++f) {
            X2Writer::ColorKey k;
            // Frames 65-69 stay red and only lose their alpha, so the colour expected there is (1,
            // 0, 0, 0).
            k.r = f >= 70 ? 0 : 255;
            k.g = f >= 70 ? 255 : 0;
            k.b = 0;
            k.a = (f >= 65 && f <= 69) ? 0 : 255;
            mt.keys.push_back(k);
        }
        m.materials = {mt};
        ImportTest::AddQuad(m, "body", 0, {{{0, 50, 0}, {100, 50, 0}, {0, 0, 0}, {100, 0, 0}}},
                            {{{0, 1}, {1, 1}, {0, 0}, {1, 0}}});
        // Index 1 is Bip001 Spine1. Its keys hide the body only on 40-49, so hiding during attack
        // has to come from the colour keys.
        m.chunks[0].visibleBone = 1;
        ImportTest::AddQuad(m, "cloak", 0, {{{0, 50, 0}, {100, 50, 0}, {0, 0, 0}, {100, 0, 0}}},
                            {{{0, 1}, {1, 1}, {0, 0}, {1, 0}}});
        m.chunks.back().visibleBone = 3;
        ImportTest::AddQuad(m, "flare", 2, {{{0, 50, 0}, {100, 50, 0}, {0, 0, 0}, {100, 0, 0}}},
                            {{{0, 1}, {1, 1}, {0, 0}, {1, 0}}});
        X2Writer::Particle p;
        p.name = "spark";
        // Index 2 is Bip001 Prop1, whose visibility keys act as the emit switch.
        p.parentBone = 2;
        p.lifeSpan = 1;
        p.emissionRate = 10;
        p.width = p.height = 10;
        m.particles = {p};
        return m;
    }

    SceneObject* Import(const X2Writer::Model& m) {
        SceneObject* got = nullptr;
        bool done = false;
        XFILE::CVornPrefabManagerEngine::StartImPort("hero", "xmodel/heroes/hero.x2", X2Writer::Write(m),
                                                     true, [&](const std::string&, SceneObject* root) {
                                                         got = root;
                                                         done = true;
                                                     });
        // The import finishes over calls to Update, and the callback sets done. The limit of 20
        // makes a stalled import fail the check below instead of looping for ever; the null result
        // then passes through Spawn to the caller's assertion.
        for (int i = 0; i < 20 && !done; ++i) XFILE::CVornPrefabManagerEngine::Update();
        EXPECT_NE(got, nullptr);
        return got;
    }
    CVornManager* Spawn() {
        SceneObject* tpl = Import(Hero());
        if (!tpl) return nullptr;
        SceneObject* c = SceneObject::copy(tpl);
        c->setActive(true);
        return c->get<CVornManager>();
    }
    // Gives null when no object has the name. The visitor hands out const objects while the tests
    // work on mutable components, hence the cast.
    static SceneObject* Part(CVornManager* m, const std::string& name) {
        SceneObject* found = nullptr;
        m->sceneObject()->visitPreOrder(true, [&](const SceneObject* o) {
            if (o->name() != name) return true;
            found = const_cast<SceneObject*>(o);
            return false;
        });
        return found;
    }
    static void Frame() {
        // Set again before each step, so a frame does not depend on earlier code having left the
        // flag on.
        Saroq::GlobalUpdateManager::bUpdate = true;
        FrameLoop::step(1.0f / 30.0f);
    }
};

TEST_F(ImportedTracks, VisibilityAndColourKeysActOnTheFramesOfTheActionPlaying) {
    CVornManager* m = Spawn();
    ASSERT_NE(m, nullptr);
    SceneObject* body = Part(m, "body");
    ASSERT_NE(body, nullptr);
    ASSERT_NE(body->get<CVornEffectManagerMesh>(), nullptr);
    Frame();
    ASSERT_TRUE(m->beReadyToUse());
    Renderer* r = body->get<Renderer>();
    Material* mat = r->material();

    // Run (30-59) loops: the body hides on frames 40-49.
    m->SetAnimation("run", 0, 1, eNormalPlay, 0, 1, 0, nullptr);
    // Samples are keyed by model frame, so a repeated frame overwrites its entry. 45 steps for a
    // 30-frame action leave room for the loop to wrap, and the range checks below catch a frame
    // from another action.
    std::map<int32_t, bool> seen;
    for (int i = 0; i < 45; ++i) {
        Frame();
        seen[m->CurFrame] = r->enabled();
    }
    // Guards the loop below, which would pass without checking anything if the model stood still.
    ASSERT_GE(seen.size(), 20u);
    for (auto [frame, shown] : seen) {
        EXPECT_GE(frame, 30) << frame;
        EXPECT_LE(frame, 59) << frame;
        EXPECT_EQ(shown, frame < 40 || frame > 49) << frame;
    }
    EXPECT_GE(std::count_if(seen.begin(), seen.end(), [](auto& e) { return !e.second; }), 5);
    // Run ends at 59, before the first transparent key at 65, so the colour is still opaque red.
    EXPECT_EQ(mat->getColor("_BaseColor"), Color(1, 0, 0, 1));

    // Attack (60-89), once: transparent keys hide 65-69, green from 70 on.
    m->ClearAnim();
    m->SetAnimation("attack", 0, 0, eNormalPlay, 0, 1, 0, nullptr);
    seen.clear();
    std::map<int32_t, Color> colours;
    // 28 steps stay under the 30 frames of attack, so the sampling stops before the action can run
    // out. Frames below 60 do not belong to attack and are dropped.
    for (int i = 0; i < 28; ++i) {
        Frame();
        if (m->CurFrame < 60) continue;
        seen[m->CurFrame] = r->enabled();
        colours[m->CurFrame] = mat->getColor("_BaseColor");
    }
    ASSERT_GE(seen.size(), 15u);
    for (auto [frame, shown] : seen) {
        EXPECT_EQ(shown, frame < 65 || frame > 69) << frame;
        EXPECT_EQ(colours[frame], frame >= 70   ? Color(0, 1, 0, 1)
                                  : frame >= 65 ? Color(1, 0, 0, 0)
                                                : Color(1, 0, 0, 1))
            << frame;
    }
    EXPECT_GE(std::count_if(seen.begin(), seen.end(), [](auto& e) { return !e.second; }), 3);
    // Frame 70 has the first green key. Sampling it or its neighbour shows that the change is seen
    // right after the hidden span, with one skipped frame allowed.
    EXPECT_TRUE(seen.count(70) || seen.count(71));
}

TEST_F(ImportedTracks, TheEmitterStartsAndStopsWithTheActions) {
    CVornManager* m = Spawn();
    ASSERT_NE(m, nullptr);
    SceneObject* spark = Part(m, "spark");
    ASSERT_NE(spark, nullptr);
    auto* owner = spark->get<CVornEffectManagerParticle>();
    ASSERT_NE(owner, nullptr);
    ASSERT_TRUE(owner->complete());
    ParticleSystem* ps = spark->get<ParticleSystem>();
    Frame();

    m->SetAnimation("attack", 0, 0, eNormalPlay, 0, 1, 0, nullptr);
    std::map<int32_t, bool> playing;
    for (int i = 0; i < 24; ++i) {
        Frame();
        playing[m->CurFrame] = ps->isPlaying();
    }
    // No frames are filtered out here: a sample from before attack lies below 60, where the
    // emitter has to be silent as well.
    for (auto [frame, on] : playing) EXPECT_EQ(on, frame >= 60 && frame <= 75) << frame;
    EXPECT_TRUE(playing.count(60) || playing.count(61));
    // The map is ordered, so its last key is the highest frame reached. Going past 76 proves that
    // the stop after 75 was sampled too.
    EXPECT_GT(playing.rbegin()->first, 76);
    EXPECT_EQ(owner->lastAniName, "attack");

    // Playing again, then a new action whose first frame does not emit stops it at once (the
    // request's begin callback).
    m->ClearAnim();
    m->SetAnimation("attack", 0, 0, eNormalPlay, 0, 1, 0, nullptr);
    for (int i = 0; i < 3; ++i) Frame();
    // The emitter must be running here, or finding it stopped after the next request would prove
    // nothing.
    ASSERT_TRUE(ps->isPlaying());
    m->ClearAnim();
    m->SetAnimation("run", 0, 1, eNormalPlay, 0, 1, 0, nullptr);
    EXPECT_TRUE(ps->isStopped());
    for (int i = 0; i < 10; ++i) Frame();
    EXPECT_TRUE(ps->isStopped());
    // Back to attack: plays again from its first frame.
    m->ClearAnim();
    m->SetAnimation("attack", 0, 0, eNormalPlay, 0, 1, 0, nullptr);
    Frame();
    Frame();
    EXPECT_TRUE(ps->isPlaying());
}

TEST_F(ImportedTracks, TheBillboardSizeFollowsTheModelsScale) {
    CVornManager* m = Spawn();
    ASSERT_NE(m, nullptr);
    SceneObject* flare = Part(m, "flare");
    ASSERT_NE(flare, nullptr);
    ASSERT_NE(flare->get<CVornEffectMeshBBRDRefresh>(), nullptr);
    Frame();
    Material* mat = flare->get<Renderer>()->material();
    const Vector4 built = mat->getVector("_bbrdScale");
    const Vector3 s0 = flare->transform()->lossyScale();
    m->sceneObject()->transform()->setLocalScale({2, 2, 2});
    Frame();
    const Vector3 s = flare->transform()->lossyScale();
    // Confirms that the parent's scale reached the flare before the size is compared.
    ASSERT_NEAR(s.x, 2 * s0.x, 1e-4);
    // The expected size is the built one times the present world scale, component by component,
    // with w kept. A built x of 0.5 at world scale 2 gives 1.
    EXPECT_EQ(mat->getVector("_bbrdScale"), Vector4(s.x * built.x, s.y * built.y, s.z * built.z, built.w));
}

TEST_F(ImportedTracks, TheDyedMeshHoldsItsTintAgainstTheColourKeys) {
    CVornManager* m = Spawn();
    ASSERT_NE(m, nullptr);
    SceneObject* cloak = Part(m, "cloak");
    ASSERT_NE(cloak, nullptr);
    auto* dye = cloak->get<CVornEffectBoneDye>();
    ASSERT_NE(dye, nullptr);
    // The body is tied to bone 1 and the cloak to the dye bone, so only the cloak may carry the
    // component.
    EXPECT_EQ(Part(m, "body")->get<CVornEffectBoneDye>(), nullptr);
    Frame();
    Material* mat = cloak->get<Renderer>()->material();
    // Taken before the tint, because the reset further down must bring back exactly this colour.
    const Color before = mat->getColor("_BaseColor");
    dye->SetBoneDyeColor(255u);
    EXPECT_TRUE(dye->isMainShader);
    // Attack turns the keys green and transparent; the tint holds and the cloak stays shown.
    m->SetAnimation("attack", 0, 0, eNormalPlay, 0, 1, 0, nullptr);
    bool sawTransparentKey = false;
    for (int i = 0; i < 25; ++i) {
        Frame();
        sawTransparentKey = sawTransparentKey || (m->CurFrame >= 65 && m->CurFrame <= 69);
        // The alpha of 0.5 tells the tint apart from the keys: on 60-64 they are red as well, but
        // with alpha 1.
        EXPECT_EQ(mat->getColor("_BaseColor"), Color(1, 0, 0, 0.5f)) << m->CurFrame;
        EXPECT_TRUE(cloak->get<Renderer>()->enabled()) << m->CurFrame;
    }
    EXPECT_TRUE(sawTransparentKey);
    dye->ResetBoneDyeColor();
    // No frame has run since the reset, so this is the colour saved before the tint, not the green
    // key of the current frame.
    EXPECT_EQ(mat->getColor("_BaseColor"), before);
    Frame();
    EXPECT_GE(m->CurFrame, 70);
    EXPECT_EQ(mat->getColor("_BaseColor"), Color(0, 1, 0, 1));  // the keys apply again
}

}  // namespace
