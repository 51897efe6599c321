// Ribbon trails: sampled every fixed step on the moving bones of a model built by the importer,
// and their sampling, pruning, meshing and colour rules on a plain trail driven step by step.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "core/ClassObjPool.h"
#include "engine/Material.h"
#include "engine/Mesh.h"
#include "engine/MeshHolder.h"
#include "engine/MeshRenderer.h"
#include "engine/Shader.h"
#include "engine/Time.h"
#include "model_runtime/CVornEffectManagerRibbon.h"
#include "model_runtime/DisplayPart.h"
#include "model_runtime/RibbonTrail.h"
#include "tests/model_runtime/ModelFixture.h"

namespace {

constexpr float kStep = 0.02f;  // the engine's fixed step

class RibbonTrailTest : public ModelRuntimeTest {
protected:
    // Bip001 (still), Bip001 Spine1 and Bip001 Prop1, which circles 50 units round the model's
    // origin by 0.3 rad a frame. One ribbon on Prop1, one on the still root.
    static X2Writer::Model SwingingHero() {
        X2Writer::Model m = Hero();
        for (size_t f = 0; f < m.bones[2].keys.size(); ++f)
            m.bones[2].keys[f].trans = {50 * std::cos(0.3f * float(f)), 50 * std::sin(0.3f * float(f)), 0};
        m.textures = {"tiaodai.tga"};
        X2Writer::Ribbon swing;
        swing.parentBoneName = "Bip001 Prop1";
        swing.parentBone = 2;
        swing.textureId = 0;
        swing.edgeLifeSec = 300;
        swing.maxElementCount = 100;
        swing.nodes[0] = {50, 10, 5};
        swing.nodes[1] = {50, 10, -5};
        X2Writer::Ribbon still = swing;
        still.parentBoneName = "Bip001";
        still.parentBone = 0;
        still.nodes[0] = {0, 0, 5};
        still.nodes[1] = {0, 0, -5};
        m.ribbons = {swing, still};
        return m;
    }

    static RibbonTrail* TrailNamed(CVornManager* model, const std::string& name) {
        return TrailNamed(model->sceneObject(), name);
    }
    static RibbonTrail* TrailNamed(SceneObject* root, const std::string& name) {
        for (RibbonTrail* t : root->getAllInChildren<RibbonTrail>(true))
            if (t->sceneObject()->name() == name) return t;
        ADD_FAILURE() << "no trail " << name;
        return nullptr;
    }

    // A trail on its own object, started; the test drives it by hand from here (no more frames).
    RibbonTrail* Plain() {
        SceneObject* o = SceneObject::create("plain");
        o->add<MeshHolder>();
        o->add<MeshRenderer>();
        RibbonTrail* t = o->add<RibbonTrail>();
        Frame();
        return t;
    }
    // Moves the trail to x and samples at time t.
    static void SampleAt(RibbonTrail* trail, float x, float t) {
        trail->transform()->setPosition({x, 0, 0});
        trail->Itterate(t);
    }
};

TEST_F(RibbonTrailTest, ASwingingBoneLeavesAStripThatFadesAlongItsLength) {
    Import(SwingingHero());
    CVornManager* model = Spawn();
    RibbonTrail* trail = TrailNamed(model, "Bip001 Prop1Ribbon_0");
    ASSERT_NE(trail, nullptr);
    ASSERT_FLOAT_EQ(trail->desiredTime, 0.3f);
    EXPECT_EQ(trail->nMaxElementCount, 100);
    EXPECT_TRUE(trail->useKeyInfo == false);
    Frames(60);  // two seconds: long past one lifetime

    // The pose changes once a rendered frame (30 a second) and a fixed step samples it, so one new
    // section a frame; none is older than the lifetime of 0.3 s.
    const float now = Time::time();
    const int n = trail->Count;
    EXPECT_GE(n, 9);
    EXPECT_LE(n, 11);
    for (TronTrailSection* s : trail->sections) EXPECT_LE(now - s->_time, trail->desiredTime + kStep);
    for (size_t i = 1; i < trail->sections.size(); ++i) {
        const Vector3 d = trail->sections[i]->point - trail->sections[i - 1]->point;
        EXPECT_GT(d.sqrMagnitude(), trail->minDistance * trail->minDistance);
        EXPECT_LT(trail->sections[i]->_time, trail->sections[i - 1]->_time);  // newest first
    }

    Mesh* mesh = trail->mesh.get();
    ASSERT_NE(mesh, nullptr);
    EXPECT_EQ(trail->sceneObject()->get<MeshHolder>()->sharedMesh(), mesh);
    ASSERT_EQ(mesh->vertexCount(), 2 * n);
    EXPECT_EQ(mesh->triangles(0).size(), size_t(6 * (n - 1)));
    EXPECT_EQ(mesh->triangles(0)[0], 0);
    EXPECT_EQ(mesh->triangles(0)[2], 3);
    // Head and tail colours and texture coordinates: the importer's (1,1,1,0.5) to (1,1,1,1).
    EXPECT_EQ(mesh->colors().front(), trail->startColor);
    EXPECT_EQ(mesh->colors().back(), trail->endColor);
    EXPECT_FLOAT_EQ(trail->startColor.a, 0.5f);
    EXPECT_EQ(mesh->uv(0)[1], Vector2(0, 1));
    EXPECT_EQ(mesh->uv(0)[2 * n - 2], Vector2(1, 0));
    // The strip is in the trail's own space: the newest section is the trail's own position, and
    // each section spans the ribbon's height in the world.
    const Vector3 head = (mesh->vertices()[0] + mesh->vertices()[1]) / 2.0f;
    EXPECT_LT(head.magnitude(), 1e-3f);
    for (int i = 0; i < n; ++i) {
        const Vector3 a = trail->SpaceTransform.multiplyPoint3x4(mesh->vertices()[2 * i]);
        const Vector3 b = trail->SpaceTransform.multiplyPoint3x4(mesh->vertices()[2 * i + 1]);
        EXPECT_NEAR((b - a).magnitude(), trail->height, 1e-3f * trail->height);
    }
    // The object matrix goes to the copy's own material, never to the template's.
    Material* own = trail->trailMaterial.get();
    ASSERT_NE(own, nullptr);
    EXPECT_EQ(own, trail->sceneObject()->get<MeshRenderer>()->material());
    EXPECT_TRUE(own->hasMatrix("_MatX_ObjectToWorld"));
    Material* shared =
        TrailNamed(tpl, "Bip001 Prop1Ribbon_0")->sceneObject()->get<MeshRenderer>()->sharedMaterial();
    ASSERT_NE(shared, nullptr);
    EXPECT_FALSE(shared->hasMatrix("_MatX_ObjectToWorld"));

    // A still bone adds no section after its first: no strip, and the section is dropped once it
    // outlived the lifetime (then a new one is taken).
    RibbonTrail* still = TrailNamed(model, "Bip001Ribbon_1");
    ASSERT_NE(still, nullptr);
    EXPECT_LE(still->Count, 1);
    EXPECT_EQ(still->mesh->vertexCount(), 0);
    bool dropped = false;
    for (int i = 0; i < 30; ++i) {
        Frame();
        EXPECT_LE(still->Count, 1);
        dropped = dropped || still->Count == 0;
    }
    EXPECT_TRUE(dropped);
    EXPECT_EQ(still->mesh->vertexCount(), 0);

    // A hidden part (its renderer off) gives every section back; shown again, it starts anew.
    auto* part = trail->sceneObject()->get<DisplayPart>();
    ASSERT_NE(part, nullptr);
    part->_display = false;
    Frames(2);
    EXPECT_FALSE(trail->sceneObject()->get<MeshRenderer>()->enabled());
    EXPECT_TRUE(trail->sections.empty());
    part->_display = true;
    Frames(3);
    EXPECT_TRUE(trail->sceneObject()->get<MeshRenderer>()->enabled());
    EXPECT_GE(trail->sections.size(), 3u);
    EXPECT_LE(trail->sections.size(), 6u);
}

TEST_F(RibbonTrailTest, TwoCopiesDrawTheirOwnStrips) {
    Import(SwingingHero());
    CVornManager* a = Spawn();
    Frames(10);
    CVornManager* b = Spawn();
    Frames(5);
    RibbonTrail* ta = TrailNamed(a, "Bip001 Prop1Ribbon_0");
    RibbonTrail* tb = TrailNamed(b, "Bip001 Prop1Ribbon_0");
    ASSERT_TRUE(ta && tb);
    EXPECT_NE(ta->mesh.get(), tb->mesh.get());
    EXPECT_GT(ta->Count, tb->Count);  // a has swung longer
    EXPECT_EQ(ta->mesh->vertexCount(), 2 * ta->Count);
    EXPECT_EQ(tb->mesh->vertexCount(), 2 * tb->Count);
    // Destroying a model gives its sections back to the pool.
    Object::destroyImmediate(a->sceneObject());
    EXPECT_EQ(tb->mesh->vertexCount(), 2 * tb->Count);
}

TEST_F(RibbonTrailTest, TheCapAndTheMinimumDistanceBoundTheSections) {
    RibbonTrail* t = Plain();
    EXPECT_EQ(t->nMaxElementCount, 32);  // 0 became the default
    t->nMaxElementCount = 10;
    t->minDistance = 0.5f;
    t->desiredTime = 100;
    for (int i = 0; i < 11; ++i) SampleAt(t, float(i), 1.0f + 0.01f * float(i));
    EXPECT_EQ(t->sections.size(), 11u);
    t->UpdateTrail(1.2f, 0);
    ASSERT_EQ(t->sections.size(), 10u);
    EXPECT_FLOAT_EQ(t->sections.back()->point.x, 1.0f);  // the oldest (x = 0) went
    EXPECT_EQ(t->mesh->vertexCount(), 20);
    EXPECT_EQ(t->mesh->triangles(0).size(), 9u * 6u);

    // Exactly minDistance from the newest section adds none; a little farther adds one.
    SampleAt(t, 10.5f, 2.0f);
    EXPECT_EQ(t->sections.size(), 10u);
    SampleAt(t, 10.5001f, 2.0f);
    EXPECT_EQ(t->sections.size(), 11u);

    // Sections older than the lifetime go first, oldest first.
    t->desiredTime = 0.5f;
    t->UpdateTrail(1.555f, 0);  // keeps the samples of 1.06 and later
    EXPECT_EQ(t->sections.size(), 6u);
    EXPECT_FLOAT_EQ(t->sections.back()->_time, 1.06f);
    t->UpdateTrail(2.3f, 0);
    EXPECT_EQ(t->sections.size(), 1u);  // the one of 2.0
    EXPECT_EQ(t->mesh->vertexCount(), 0);
    t->ClearTrail();
    EXPECT_TRUE(t->sections.empty());
    EXPECT_EQ(t->mesh->vertexCount(), 0);
    EXPECT_EQ(t->desiredTime, 0.0f);
}

TEST_F(RibbonTrailTest, KeyFrameColoursBlendBetweenEnclosingKeysAndTheTailIsWhite) {
    RibbonTrail* t = Plain();
    auto key = [](float time, float r, float g, float b, float a) {
        XFILE::Reader::XRIBBONKEYFRAMEDATA k;
        k.m_fTimePoint = time;
        k.m_v3RGB = {r, g, b, a};
        return k;
    };
    EXPECT_EQ(t->GetKeyFramesColor(0.3f), Color(1, 1, 1, 1));  // no keys
    t->lstKeyFrames = {key(0, 1, 0, 0, 1)};
    EXPECT_EQ(t->GetKeyFramesColor(0.7f), Color(1, 0, 0, 1));  // one key
    t->lstKeyFrames = {key(0, 1, 0, 0, 1), key(1, 0, 0, 1, 0)};
    EXPECT_EQ(t->GetKeyFramesColor(0.25f), Color(0.75f, 0, 0.25f, 0.75f));
    EXPECT_EQ(t->GetKeyFramesColor(1.0f), Color(1, 1, 1, 1));  // nothing encloses 1

    // Meshed with key colours: three sections at progress 0, 0.5 and 1.
    t->useKeyInfo = true;
    t->desiredTime = 10;
    for (int i = 0; i < 3; ++i) SampleAt(t, float(i), 1.0f);
    t->UpdateTrail(1.0f, 0);
    const auto& c = t->mesh->colors();
    ASSERT_EQ(c.size(), 6u);
    EXPECT_EQ(c[0], Color(1, 0, 0, 1));
    EXPECT_EQ(c[2], Color(0.5f, 0, 0.5f, 0.5f));
    EXPECT_EQ(c[5], Color(1, 1, 1, 1));
}

TEST_F(RibbonTrailTest, BadTimesAndDegenerateTrailsDrawNothingAndChangeNothing) {
    RibbonTrail* t = Plain();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    t->SetTime(2, 3, 4);
    t->SetTime(nan, 1, 1);
    t->StartTrail(inf, 1);
    t->FadeOut(nan);
    EXPECT_EQ(t->_time, 2.0f);
    EXPECT_EQ(t->desiredTime, 3.0f);
    EXPECT_EQ(t->timeTransitionSpeed, 4.0f);
    EXPECT_TRUE(log.contains(LogType::Warning, "RibbonTrail.SetTime"));
    SampleAt(t, 0, nan);
    EXPECT_TRUE(t->sections.empty());
    SampleAt(t, 0, 1);
    SampleAt(t, 1, 1.1f);
    t->UpdateTrail(nan, 0);  // refused: the sections stay
    EXPECT_EQ(t->sections.size(), 2u);

    // The tween times as given: a fade-in from 0 starts at 0.01, a fade-out aims at 0.
    t->SetTime(0, 0, 1);  // a trail time of 0 clears it
    EXPECT_TRUE(t->sections.empty());
    t->StartTrail(1, 0.5f);
    EXPECT_FLOAT_EQ(t->timeTransitionSpeed, 2.0f);
    EXPECT_FLOAT_EQ(t->_time, 0.01f);
    t->FadeOut(0.01f);
    EXPECT_EQ(t->desiredTime, 0.0f);
    EXPECT_FLOAT_EQ(t->timeTransitionSpeed, 1.0f);

    // A zero lifetime keeps only the newest section: never a strip.
    t->desiredTime = 0;
    for (int i = 0; i < 5; ++i) {
        SampleAt(t, float(i), 3.0f + 0.02f * float(i));
        t->UpdateTrail(3.0f + 0.02f * float(i), 0);
        EXPECT_EQ(t->sections.size(), 1u);
        EXPECT_EQ(t->mesh->vertexCount(), 0);
    }

    // Without a renderer the trail says so and its steps do nothing.
    SceneObject* bare = SceneObject::create("bare");
    RibbonTrail* lone = bare->add<RibbonTrail>();
    Frames(3);
    EXPECT_TRUE(log.contains(LogType::Error, "needs a mesh holder and a mesh renderer"));
    EXPECT_TRUE(lone->sections.empty());
}

}  // namespace
