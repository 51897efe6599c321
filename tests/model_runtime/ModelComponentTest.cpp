// The model component on imported and bundle-like models: set-up, attach points, actions and
// their lengths, start-up, the frame pass and what it hands the tracks.
#include <limits>

#include "core/Tool.h"
#include "engine/ComponentTypes.h"
#include "engine/Mesh.h"
#include "engine/SkinnedMeshRenderer.h"
#include "engine/TrailRenderer.h"
#include "model_runtime/ModelRuntimeComponentTypes.h"
#include "tests/model_runtime/ModelFixture.h"

// Spawns copies of a template, made by the real importer or in code, and checks what the model
// component works out at start-up and then on each frame. Whatever a test hangs under the template
// has to be there before Spawn, because the copy is what gets examined and its parts are looked up
// again from its own root. Recording tracks note what the component hands them, and the tests then
// drive actions, clip time, position or the tool clock and run frames to see the reaction. Spawn
// already runs one frame, so start-up has finished before the first check.
TEST_F(ModelRuntimeTest, ImportedHeroGetsItsDriverActionsAndAttachSlots) {
    Import(Hero());
    CVornManager* m = Spawn();
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->sceneObject()->getAll<LegacyAnimation>().size(), 1u);
    ASSERT_NE(Driver(m), nullptr);
    EXPECT_EQ(m->CvornMdx(), static_cast<ICvornMdxAnimationInterface*>(Driver(m)));
    ASSERT_EQ(m->getAnimList(), (std::vector<std::string>{"Idle", "run", "attack"}));
    EXPECT_EQ(m->GetDefaultAnim(), "Idle");  // "idle" ignoring case
    // Each action counts last frame minus first, so three actions of 30 frames give 3 x 29 = 87
    // and not 90.
    EXPECT_EQ(m->GetFramCount(), 29 * 3);
    // The lengths the units read come from the file's frames.
    EXPECT_EQ(Tool::GetAnimateTimes(m, "run"), 966);
    // Looking up an action by name is case-sensitive and gives 0 for an unknown name, unlike the
    // choice of the default action above.
    EXPECT_EQ(Tool::GetAnimateTimes(m, "Run"), 0);
    // 29 steps at 30 per second last 0.9667 s, which the tool reports as 966 whole milliseconds.
    EXPECT_NEAR(m->GetClipAnimLength("run"), 29 / 30.0f, 1e-3);
    EXPECT_TRUE(m->beReadyToUse());

    // Bip001 bones are found under their Bip01 names too; slots by the name tests.
    Transform* spine = m->GetBondTransByName("Bip001 Spine1");
    ASSERT_NE(spine, nullptr);
    EXPECT_EQ(m->GetBondTransByName("Bip01 Spine1"), spine);
    EXPECT_EQ(m->GetBindPart(eEffectBindPart_Body), spine);
    EXPECT_EQ(m->GetBindPart(eEffectBindPart_Weapon), m->GetBondTransByName("Bip01 Prop1"));
    // The hero has just three bones, so these slots find no match and must stay null instead of
    // falling back to another bone.
    for (int empty : {1, 4, 6, 8}) EXPECT_EQ(m->GetBindPart(empty), nullptr) << empty;
    EXPECT_EQ(m->GetBindPart(9), nullptr);
    EXPECT_EQ(m->GetBindPart(-1), nullptr);
}

TEST_F(ModelRuntimeTest, BundleTemplateTakesItsActionsFromTheClipStates) {
    CodeTemplate({{"Idle", 1.0f}, {"run", 0.5f}, {"attack", 1.51f}});
    CVornManager* m = Spawn();
    // CodeTemplate leaves the component's resource type alone, so this also pins the default: a
    // model counts as a prefab unless told otherwise.
    EXPECT_TRUE(m->IsPrefab());
    const auto* a = m->GetAniSquene("attack");
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->startFrame, 0);
    EXPECT_EQ(a->EndFrame, 45);  // 1.51 s x 30, truncated
    EXPECT_EQ(m->GetAniSquene("run")->EndFrame, 15);
    EXPECT_EQ(m->GetDefaultAnim(), "Idle");
    // The time comes from the truncated frame count, not from the clip: 45 frames / 30 = 1500 ms,
    // although the clip lasts 1510 ms.
    EXPECT_EQ(Tool::GetAnimateTimes(m, "attack"), 1500);
    EXPECT_EQ(Tool::GetAnimateTimes(m, "run"), 500);
    // The list is made once: a second look-up keeps the same records.
    EXPECT_EQ(m->GetAniSquene("attack"), a);
}

TEST_F(ModelRuntimeTest, ActionWithoutClipIsReportedAndNotPlayed) {
    SceneObject* root = CodeTemplate({{"Idle", 1.0f}});
    CVornManager* vm = root->get<CVornManager>();
    // The list is set on the template so that the copy brings it along. "Idle" keeps its clip,
    // while "lost" has a frame range but no clip.
    vm->SetAniSquenes({{"Idle", 0, 30, WeakRef<AnimationClip>(kept[0])}, {"lost", 0, 10, nullptr}});
    CVornManager* m = Spawn();
    // The logged name ends in "(Clone)", so the report comes from the copy's start-up and not from
    // the template.
    EXPECT_TRUE(log.contains(LogType::Error, "***************注意：动画文件丢失tpl(Clone)"));
    EXPECT_EQ(Driver(m)->GetState("lost"), nullptr);
    m->SetAnimImmediate("lost", 0, 0, 0, 1, nullptr);
    // The request for the clipless action is dropped at once and leaves no task waiting in the
    // driver.
    EXPECT_EQ(m->CvornMdx()->GetTaskNum(), 0);
}

TEST_F(ModelRuntimeTest, LoadFinishCallbackRunsOnceAtStartUpOnlyTheLastOne) {
    Import(Hero());
    SceneObject* c = SceneObject::copy(tpl);  // inactive: not started
    CVornManager* m = c->get<CVornManager>();
    EXPECT_FALSE(m->beReadyToUse());
    std::vector<int> ran;
    m->SetLoadFinish([&](SceneObject*) { ran.push_back(1); });
    // Pushes 2 only when the argument is null, so the expected {2} proves two things: this
    // callback replaced the first one, and it was called with a null object.
    m->SetLoadFinish([&](SceneObject* o) { ran.push_back(o ? -2 : 2); });
    EXPECT_FALSE(m->beReadyToUse());
    c->setActive(true);
    Frames(2);
    EXPECT_EQ(ran, std::vector<int>{2});
    m->SetLoadFinish([&](SceneObject*) { ran.push_back(3); });  // ready: at once
    EXPECT_EQ(ran, (std::vector<int>{2, 3}));
    m->OnRelease();
    EXPECT_FALSE(m->beReadyToUse());
}

TEST_F(ModelRuntimeTest, FramePassMapsNormalizedTimeToTheActionsFrames) {
    Import(Hero());
    std::vector<int> order;
    auto addTrack = [&](IVornModelTrack::TrackKind k) {
        auto* t = SceneObject::create("track", tpl->transform())->add<RecordingTrack>();
        t->kind = k;
        t->order = &order;
    };
    // Added in the reverse of the expected order, so the 0, 1, 2 checked below must come from the
    // track kinds and not from the order of the children.
    addTrack(IVornModelTrack::kRibbonTrack);
    addTrack(IVornModelTrack::kParticleTrack);
    addTrack(IVornModelTrack::kMeshTrack);
    CVornManager* m = Spawn();
    RecordingTrack* mesh = nullptr;
    // Finds the mesh track of the copy; the one added above belongs to the template and is handed
    // no frames.
    for (RecordingTrack* t : m->sceneObject()->getAllInChildren<RecordingTrack>(true))
        if (t->kind == IVornModelTrack::kMeshTrack) mesh = t;
    ASSERT_NE(mesh, nullptr);
    EXPECT_EQ(m->_EffParticle.size(), 1u);
    EXPECT_EQ(m->_EffParticle[0].get()->VornTrackKind(), IVornModelTrack::kParticleTrack);

    struct Case {
        const char* name;
        int32_t loop;
        uint32_t mode;
        float t;
        int32_t frame;
    };
    // "run" starts at 30 and spans 29 steps, so the frame is 30 plus the truncated share of 29: a
    // quarter gives 7.25, so 37, and -0.25 wraps to 0.75, giving 21.75, so 51. A whole number of
    // loops above zero means the end, 59, while zero itself means the start. Neighbouring cases
    // expect different frames, since a repeated frame is not handed to the tracks.
    const Case cases[] = {
        {"looping, two whole loops: the end", 1, eNormalPlay, 2.0f, 59},
        {"looping, a quarter into the third loop", 1, eNormalPlay, 2.25f, 30 + 7},
        {"half way", 1, eNormalPlay, 0.5f, 30 + 14},
        {"held past its end", 0, eHoldOnLastFrame, 1.7f, 59},
        {"played backwards wraps into the action", 1, eNormalPlay, -0.25f, 30 + 21},
        {"the start", 1, eNormalPlay, 0.0f, 30},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m->ClearAnim();
        m->SetAnimImmediate("run", 0, c.loop, c.mode, 1, nullptr);
        // With speed 0 the next frame does not advance the clip, so the pass reads exactly the
        // normalized time set below.
        m->setCurrentAnimSpeed(0, true);  // time stands still
        State(m, "run")->setNormalizedTime(c.t);
        order.clear();
        mesh->frames.clear();
        Frame();
        ASSERT_FALSE(mesh->frames.empty());
        EXPECT_EQ(mesh->frames.back(), c.frame);
        EXPECT_EQ(m->CurFrame, c.frame);
        EXPECT_EQ(mesh->actions.back(), "run");
        EXPECT_EQ(order, (std::vector<int>{0, 1, 2}));  // mesh, particle, ribbon
        // The same frame again: the tracks are not called.
        Frame();
        EXPECT_EQ(mesh->frames.size(), 1u);
        EXPECT_EQ(m->LastFrame, c.frame);
    }
    // An infinite normalized time skips the tracks for the step.
    mesh->frames.clear();
    // Forgets the last frame, so that the check for a repeated frame cannot be what keeps the
    // tracks from being called.
    m->LastFrame = -1;
    // The clip is shorter than a second, so dividing the largest float by its length overflows to
    // infinity.
    State(m, "run")->setTime(std::numeric_limits<float>::max());
    State(m, "run")->setSpeed(1e30f);
    Frame();
    Frame();
    // Holds when no track was called, and otherwise demands a frame inside "run".
    for (int f : mesh->frames) EXPECT_TRUE(f >= 30 && f <= 59) << f;
}

TEST_F(ModelRuntimeTest, StartUpAndRequestsRestartTheParticleTracks) {
    Import(Hero());
    auto* t = SceneObject::create("fx", tpl->transform())->add<RecordingTrack>();
    t->kind = IVornModelTrack::kParticleTrack;
    CVornManager* m = Spawn();
    RecordingTrack* p = m->sceneObject()->getInChildren<RecordingTrack>(true);
    // The track is given the root of its own copy, not the template's.
    EXPECT_EQ(p->root, m->sceneObject());
    EXPECT_EQ(p->started, 1);
    m->SetAnimImmediate("attack", 0, 0, 0, 1, nullptr);
    // The begin key is the action's first frame in the whole file, 60 for "attack", not a frame
    // counted from the action's start.
    EXPECT_EQ(p->begins, std::vector<int32_t>{60});
    // A cross-fade carries no begin callback; the replay of a request without blend gets one.
    m->SetAnimCrossFade("run", 0.2f, 0, 1, 0, 1);
    EXPECT_EQ(p->begins.size(), 1u);
    // A name without an action still restarts the tracks: the call returns 1 and they receive key
    // 1.
    EXPECT_EQ(m->OnReStartOtherComponentByAnimation("nothing"), 1);
    EXPECT_EQ(p->begins.back(), 1);
    // Switching the model off and on again counts as a new start for the particle tracks.
    m->sceneObject()->setActive(false);
    m->sceneObject()->setActive(true);
    EXPECT_EQ(p->started, 2);
}

// One jump along x, in units, and whether the trail is expected to restart after it.
struct TeleportCase {
    const char* name;
    float move;
    bool cleared;
};

TEST_F(ModelRuntimeTest, TrailsRestartAfterATeleport) {
    Import(Hero());
    SceneObject::create("0.5", tpl->transform())->add<TrailRenderer>();
    // The labels give the squared distance, 40 x 40 = 1600 and 38 x 38 = 1444; the limit lies
    // between these two.
    const TeleportCase cases[] = {{"40 units (1600)", 40, true}, {"38 units (1444)", 38, false}};
    for (const TeleportCase& c : cases) {
        SCOPED_TRACE(c.name);
        CVornManager* m = Spawn();
        auto* trail = m->sceneObject()->getInChildren<TrailRenderer>(true);
        // The jump is measured from one frame to the next, so the model first stands still for a
        // few frames.
        Frames(3);
        trail->setEmitting(false);  // cleared and restarted shows as emitting again
        m->transform()->setPosition(m->transform()->position() + Vector3{c.move, 0, 0});
        Frame();
        EXPECT_EQ(trail->emitting(), c.cleared);
        // Each case spawns a fresh copy, so no trail state or last position carries over.
        Object::destroyImmediate(m->sceneObject());
    }
}

TEST_F(ModelRuntimeTest, TrailTimeComesFromANumericNameAfterAHundredMilliseconds) {
    Import(Hero());
    SceneObject::create("0.75", tpl->transform())->add<TrailRenderer>();
    SceneObject::create("tail", tpl->transform())->add<TrailRenderer>();
    CVornManager* m = Spawn();
    auto trails = m->sceneObject()->getAllInChildren<TrailRenderer>(true);
    const float before = trails[1]->time();
    // Sets the tool clock 101 ms past the model's start, just beyond the delay, without running
    // real frames for that long.
    Tool::m_startTimeMills = m->_starttime + 101;
    Frame();
    EXPECT_FLOAT_EQ(trails[0]->time(), 0.75f);
    // "tail" does not read as a number, so that trail keeps the time it had.
    EXPECT_FLOAT_EQ(trails[1]->time(), before);
    EXPECT_TRUE(m->_trailstart);
}

TEST_F(ModelRuntimeTest, ModelRotationFollowsTheModelsOrigin) {
    Import(Hero());
    CVornManager* fromFile = Spawn();
    Transform* t = SceneObject::create("holder")->transform();
    fromFile->InitModelRotation(t, 10, 20, 30);
    // The 10 degrees come on top of a quarter turn back: 10 - 90 = -80, which reads as 280.
    EXPECT_NEAR(t->localEulerAngles().x, 280, 1e-3);
    EXPECT_NEAR(t->localEulerAngles().y, 0, 1e-3);
    CodeTemplate({{"Idle", 1}});
    CVornManager* prefab = Spawn();
    prefab->InitModelRotation(t, 10, 20, 30);
    // The holder still had 280 from the call before, so 0 shows that a prefab model overwrites the
    // earlier turn and does not take over the 10.
    EXPECT_NEAR(t->localEulerAngles().x, 0, 1e-3);
    fromFile->InitModelRotation(nullptr);  // nothing to turn
}

TEST_F(ModelRuntimeTest, BundleTemplatesCarryTheModelComponentsSettings) {
    ModelRuntimeComponentTypes::Register();
    const ComponentTypes::Factory* f = ComponentTypes::find("CVornManager");
    ASSERT_NE(f, nullptr);
    SceneObject* root = SceneObject::create("tpl");
    root->setActive(false);
    root->add<LegacyAnimation>();
    SceneObject* plain = SceneObject::create("plain", root->transform());
    SceneObject::create("skin", root->transform())->add<SkinnedMeshRenderer>();
    TemplateContext ctx;
    // Object references in the bag are indices into this list: 0 is the root, 1 the plain object,
    // 2 the one with the skinned mesh.
    ctx.objects = {root, plain, root->transform()->find("skin")->sceneObject()};
    PropertyBag bag;
    // Returns a reference to the newest item so the caller can fill in its value in the same
    // statement; it should not be kept, since adding another item may move the storage.
    auto prop = [&](const char* name, TemplatePropertyType t) -> TemplateProperty& {
        bag.items.emplace_back();
        bag.items.back().name = name;
        bag.items.back().type = t;
        return bag.items.back();
    };
    prop("_ResourceType", TemplatePropertyType::Int).i = 0;
    prop("updateBoxCollider", TemplatePropertyType::Bool).b = true;
    prop("_Animal", TemplatePropertyType::ObjectRef).i = 0;
    prop("_SkinMesh", TemplatePropertyType::ObjectRefList).refs = {1, 2};
    prop("bogus", TemplatePropertyType::Int).i = 3;
    std::unique_ptr<Component> made = (*f)(bag, ctx);
    auto* vm = static_cast<CVornManager*>(root->addComponent(std::move(made)));
    // References to other objects are resolved here, once the component sits on its object, so
    // _Animal and _SkinMesh can be checked only afterwards.
    ctx.runDeferred();
    EXPECT_FALSE(vm->IsPrefab());
    EXPECT_TRUE(vm->updateBoxCollider);
    EXPECT_EQ(vm->_Animal.get(), root->get<LegacyAnimation>());
    ASSERT_EQ(vm->_SkinMesh.size(), 1u);  // the plain object has no skinned mesh
    EXPECT_TRUE(log.contains(LogType::Warning, "bogus"));
    EXPECT_TRUE(log.contains(LogType::Warning, "_SkinMesh names an object without"));
    // A copy keeps the settings, pointing at its own parts.
    tpl = root;
    CVornManager* m = Spawn();
    // The copied reference has to point at the copy's own animation; one still aimed at the
    // template would drive the wrong object.
    EXPECT_EQ(m->_Animal.get(), m->sceneObject()->get<LegacyAnimation>());
    ASSERT_EQ(m->_SkinMesh.size(), 1u);
    EXPECT_EQ(m->_SkinMesh[0]->sceneObject()->transform()->parent(), m->transform());
    EXPECT_TRUE(m->updateBoxCollider);
}
