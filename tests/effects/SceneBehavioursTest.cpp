// The scene behaviours driven frame by frame through the engine's loop.
#include <gtest/gtest.h>

#include <cmath>

#include "effects/AutoDeactive.h"
#include "effects/BattleTrainSoundPlayAndStop.h"
#include "effects/EffectMove.h"
#include "effects/SceneDataConfig.h"
#include "effects/SceneEvent_Hello.h"
#include "effects/SetTVDistortion_update.h"
#include "effects/SimpleBillboard.h"
#include "engine/Camera.h"
#include "engine/Engine.h"
#include "engine/FrameLoop.h"
#include "engine/Image.h"
#include "engine/ParticleSystem.h"
#include "engine/Random.h"
#include "engine/SceneObject.h"
#include "engine/Shader.h"
#include "engine/Time.h"
#include "engine/Transform.h"
#include "units/ClientCharacterManager.h"
#include "units/ClientRole.h"

namespace {

// Each test starts and ends on a reset engine, so the clock, objects and cameras of one test do
// not reach the next.
class SceneBehaviours : public ::testing::Test {
protected:
    void SetUp() override { Engine::reset(); }
    void TearDown() override {
        // The main role is cleared before the reset, while the engine state it was used with is
        // still there.
        if (ClientCharacterManager::HasInstance()) ClientCharacterManager::Instance()->ClearMainRole();
        Engine::reset();
    }
    static void Frames(int n, float dt) {
        for (int i = 0; i < n; ++i) FrameLoop::step(dt);
    }
};

TEST_F(SceneBehaviours, AutoDeactiveDestroysItsObjectOnceTheDelayIsReached) {
    struct Case {
        float delay, dt;
        int framesAlive;  // frames after which the object still exists
    };
    // The frame that reaches the delay does not count as alive: 1.0 at 0.25 a frame survives 0.25,
    // 0.5 and 0.75 and goes at 1.0, so 3. A delay of 0 goes in the very first frame.
    const Case cases[] = {{1.0f, 0.25f, 3}, {0.3f, 0.1f, 2}, {0.0f, 0.1f, 0}, {2.0f, 0.5f, 3}};
    for (const Case& c : cases) {
        SceneObject* o = SceneObject::create("fx");
        AutoDeactive* a = o->add<AutoDeactive>();
        a->DestroyDelay = c.delay;
        // The weak reference turns false when the object is destroyed, which the raw pointer could
        // not show.
        WeakRef<SceneObject> ref(o);
        int alive = 0;
        // The cap of 50 ends the loop if the object is never destroyed, so the check below fails
        // instead of the test hanging.
        while (ref && alive < 50) {
            FrameLoop::step(c.dt);
            if (ref) ++alive;
        }
        EXPECT_EQ(alive, c.framesAlive) << c.delay << " / " << c.dt;
    }
}

TEST_F(SceneBehaviours, EffectMoveRunsForwardAfterItsDelayAndRestartsWhenEnabledAgain) {
    SceneObject* root = SceneObject::create("root");
    SceneObject* o = SceneObject::create("fx", root->transform());
    o->transform()->setLocalPosition(Vector3(1, 0, 2));
    o->transform()->setLocalEulerAngles(Vector3(0, 90, 0));  // forward is +X
    ParticleSystem* ps = o->add<ParticleSystem>();
    // Must be set before EffectMove is added, because the delay is already read by the time add
    // returns.
    ps->main().setStartDelayMultiplier(0.5f);
    EffectMove* m = o->add<EffectMove>();  // takes the particle system's delay
    m->moveSpeed = 2;
    EXPECT_EQ(m->delayTime, 0.5f);
    // The delay given when created applies from the next enabling.
    m->setEnabled(false);
    m->setEnabled(true);
    // No frame runs between the enabling and this reading, so both see the same time.
    const float start = Time::time();
    EXPECT_FLOAT_EQ(m->startRuntime, start + 0.5f);

    for (int i = 1; i <= 10; ++i) {
        FrameLoop::step(0.1f);
        // Clamped to 0 while the delay lasts, then speed 2 times the time beyond it. After 0.7 s
        // that is 0.2 * 2 = 0.4, so x is 1.4. The movement follows the turned forward axis, so z
        // stays at 2.
        const float moved = std::max(0.0f, Time::time() - (start + 0.5f)) * 2;
        EXPECT_NEAR(o->transform()->localPosition().x, 1 + moved, 1e-4) << i;
        EXPECT_NEAR(o->transform()->localPosition().z, 2, 1e-4);
    }
    EXPECT_GT(o->transform()->localPosition().x, 1.5f);

    // Turned and re-enabled mid-flight: back at the remembered place and turn, waiting again.
    o->transform()->setLocalEulerAngles(Vector3(0, 0, 0));
    o->setActive(false);
    // The place and turn are restored by the activation itself; the two checks below run before
    // any frame.
    o->setActive(true);
    EXPECT_NEAR(o->transform()->localPosition().x, 1, 1e-5);
    EXPECT_NEAR(o->transform()->localEulerAngles().y, 90, 1e-3);
    const float again = Time::time();
    Frames(3, 0.1f);
    EXPECT_NEAR(o->transform()->localPosition().x, 1, 1e-4);  // still inside the delay
    // Seven frames since the enabling make 0.7 s, 0.2 s past the delay, so x is near 1.4 again.
    Frames(4, 0.1f);
    EXPECT_NEAR(o->transform()->localPosition().x, 1 + (Time::time() - again - 0.5f) * 2, 1e-4);
}

TEST_F(SceneBehaviours, SimpleBillboardFacesAwayFromTheOriginThenTurnsByTheFixedAngles) {
    SceneObject* o = SceneObject::create("board");
    o->transform()->setPosition(Vector3(3, 0, 4));
    o->transform()->setEulerAngles(Vector3(10, 20, 30));
    o->add<SimpleBillboard>();
    FrameLoop::step(0.02f);
    EXPECT_NEAR(o->transform()->eulerAngles().y, 20, 1e-3);  // no main camera: nothing turns

    SceneObject* cam = SceneObject::create("Main Camera");
    cam->add<Camera>()->setMain(true);
    cam->transform()->setPosition(Vector3(-7, 5, 1));  // the camera's place plays no part
    FrameLoop::step(0.02f);
    // The yaw is measured from +Z, hence x before z: atan2(3, 4) is about 36.87 degrees, and with
    // the fixed 45 the board ends at about 81.87. The starting angles 10, 20, 30 leave no trace in
    // the result.
    const float yaw = std::atan2(3.0f, 4.0f) * 180.0f / 3.14159265f;
    const Quaternion expected = Quaternion::euler(Vector3(-90, yaw + 45, 0));
    // Compared as rotations, since at a pitch of -90 yaw and roll turn about the same axis and the
    // Euler angles are not unique.
    EXPECT_TRUE(o->transform()->rotation() == expected);
}

TEST_F(SceneBehaviours, TVDistortionPulsesAfterEachGapThenDropsToZero) {
    Random::seed(7);
    SceneObject* o = SceneObject::create("tv");
    auto* r = o->add<MeshRenderer>();
    auto* shared = new Material("tv");
    r->setSharedMaterial(shared);
    auto* tv = o->add<SetTVDistortion_update>();
    tv->gapTimeColorScatterStrength = 1;  // the second clock runs on its own
    tv->playTimeColorScatterStrength = 0.5f;
    // This 0.1 s also counts on the clock, which is why the first cycle falls between the quarter
    // seconds.
    FrameLoop::step(0.1f);  // first run: the renderer's own material
    Material* m = r->material();
    ASSERT_EQ(tv->mat.get(), m);
    m->setWriteLogging(true);

    // Frame by frame, 0.25 s each: the amplitude's writes over two whole cycles.
    std::vector<std::pair<float, float>> amplitude;  // (clock after the frame, written value)
    int scatterWrites = 0;
    // The first cycle drops at 7.1, in frame 28, and the second at 7.25, 29 frames later in frame
    // 57. The last three frames only start a third gap, so the totals below hold exactly two
    // cycles.
    for (int i = 0; i < 60; ++i) {
        // Emptied before each step, so the names found afterwards belong to that frame alone.
        m->clearWriteLog();
        FrameLoop::step(0.25f);
        for (const std::string& w : m->writeLog()) {
            if (w == "_DistortionAmplitude") amplitude.emplace_back(tv->curTime1, m->getFloat(w));
            if (w == "_ColorScatterStrength") ++scatterWrites;
        }
    }
    ASSERT_FALSE(amplitude.empty());
    int zeros = 0, pulses = 0;
    for (const auto& [clock, value] : amplitude) {
        // An exact comparison works because the drop puts the clock back to 0 and does not carry
        // the excess over. The values after it are multiples of 0.25, which a float holds exactly,
        // so the second cycle meets both 5.0 and 7.0.
        if (clock == 0) {
            ++zeros;
            EXPECT_EQ(value, 0);
        } else {
            ++pulses;
            EXPECT_GE(clock, 5.0f);
            EXPECT_LE(clock, 7.0f);
            EXPECT_GE(value, 0.0f);
            EXPECT_LE(value, 1.0f);
        }
    }
    EXPECT_EQ(zeros, 2);  // two cycles ended within 15 s
    // The first cycle pulses at 5.1 .. 6.85 (8 frames); the second, counted from 0 after the
    // drop, at exactly 5.0 .. 7.0 (9 frames: both ends are inside).
    EXPECT_EQ(pulses, 8 + 9);
    // The second clock's cycle is 1 + 0.5 s against about 7 s for the first, so it pulses far more
    // often in the same 15 s.
    EXPECT_GT(scatterWrites, pulses);

    // No graphic and no mesh renderer: nothing is written and nothing fails.
    SceneObject* bare = SceneObject::create("bare");
    auto* idle = bare->add<SetTVDistortion_update>();
    // Ten seconds, long enough to pass the 5 s gap and enter the time when a pulse would be
    // written.
    Frames(40, 0.25f);
    EXPECT_FALSE(idle->mat);
}

TEST_F(SceneBehaviours, TVDistortionPrefersTheInterfaceGraphicsMaterial) {
    SceneObject* o = SceneObject::create("ui");
    auto* img = o->add<Image>();
    auto* m = new Material("ui");
    img->setMaterial(m);
    // Both sources are present, so the empty mRender below shows that the graphic was chosen and
    // the renderer not taken.
    o->add<MeshRenderer>();
    auto* tv = o->add<SetTVDistortion_update>();
    FrameLoop::step(0.1f);
    EXPECT_EQ(tv->mat.get(), m);
    EXPECT_FALSE(tv->mRender);
}

TEST_F(SceneBehaviours, HelloClearsIdleWhileSomethingStandsInTheArea) {
    SceneObject* prop = SceneObject::create("prop");
    auto* box = prop->add<BoxCollider>();
    // Centred on the origin, the box reaches 2 units each way: (1, 0, 1) is inside, while (0, 9,
    // 0) is outside by its height alone.
    box->setSize(Vector3(4, 4, 4));
    auto* anim = prop->add<Animator>();
    anim->setBool("idle", true);
    SceneObject* walker = SceneObject::create("walker");
    walker->transform()->setPosition(Vector3(10, 0, 0));
    auto* hello = prop->add<SceneEvent_Hello>();
    hello->collider = WeakRef<Collider>(box);
    hello->animator = WeakRef<Animator>(anim);
    hello->testObj = WeakRef<SceneObject>(walker);

    struct Step {
        Vector3 at;
        int frames;  // 0.1 s each
        bool idle;
    };
    // Checks run every 0.5 s, so a move shows at the next check only.
    const Step steps[] = {
        {{10, 0, 0}, 1, true}, {{1, 0, 1}, 1, true},  // moved in between two checks
        {{1, 0, 1}, 5, false}, {{1, 0, 1}, 5, false}, {{0, 9, 0}, 5, true},
    };
    int i = 0;
    for (const Step& s : steps) {
        walker->transform()->setPosition(s.at);
        // The clock runs on across the steps. The second step ends at 0.2 s, before a check could
        // see the move; each later step lasts five frames and so spans a check.
        Frames(s.frames, 0.1f);
        EXPECT_EQ(anim->getBool("idle"), s.idle) << "step " << i;
        EXPECT_EQ(hello->playerInCollider, !s.idle) << "step " << i;
        ++i;
    }
    EXPECT_EQ(hello->idleID, Animator::stringToHash("idle"));
}

TEST_F(SceneBehaviours, HelloSeesHeroUnitsOnTheGround) {
    SceneObject* prop = SceneObject::create("prop");
    prop->transform()->setPosition(Vector3(20, 0, 20));
    auto* box = prop->add<BoxCollider>();
    // Covers 19 to 21 in x and z, so the role at 20.5, 19.5 stands inside and at x = 25 outside.
    box->setSize(Vector3(2, 2, 2));
    auto* anim = prop->add<Animator>();
    anim->setBool("idle", true);
    auto* hello = prop->add<SceneEvent_Hello>();
    hello->collider = WeakRef<Collider>(box);
    hello->animator = WeakRef<Animator>(anim);

    ClientRole* role = ClientCharacterManager::Instance()->GetMainRole();
    // Kept so that only the 0x0040 bit differs between the two runs and the other type bits stay
    // as they were.
    const uint16_t kind = role->GetCharType();
    role->SetPosition(Vector3(20.5f, 30, 19.5f));  // height plays no part: the ground point counts
    role->SetCharType(kind & ~0x0040);             // not a hero: ignored
    // Six frames make 0.6 s, enough to include one of the 0.5 s checks after each change.
    Frames(6, 0.1f);
    EXPECT_TRUE(anim->getBool("idle"));
    role->SetCharType(kind | 0x0040);
    Frames(6, 0.1f);
    EXPECT_FALSE(anim->getBool("idle"));
    role->SetPosition(Vector3(25, 0, 20));
    Frames(6, 0.1f);
    EXPECT_TRUE(anim->getBool("idle"));
}

TEST_F(SceneBehaviours, TrainSoundObjectFollowsTheCounts) {
    SceneObject* sound = SceneObject::create("sound");
    SceneObject* o = SceneObject::create("train");
    auto* t = o->add<BattleTrainSoundPlayAndStop>();
    t->gameobj = WeakRef<SceneObject>(sound);
    FrameLoop::step(0.02f);
    EXPECT_FALSE(sound->activeSelf());  // hidden when it first runs
    struct Call {
        bool play;
        int num;
        bool active;
    };
    // The rows build on one another, so their order matters. Play shows the object only for a
    // count above 0 and stop hides it only for a count of 0 or less; otherwise the state stays, as
    // when stop 1 leaves it shown and play -1 leaves it hidden.
    const Call calls[] = {{true, 0, false},  {true, 2, true}, {false, 1, true},  {false, 0, false},
                          {true, -1, false}, {true, 1, true}, {false, -3, false}};
    for (const Call& c : calls) {
        c.play ? t->PlayTrainSound(c.num) : t->StopTrainSound(c.num);
        EXPECT_EQ(sound->activeSelf(), c.active) << (c.play ? "play " : "stop ") << c.num;
    }
    BattleTrainSoundPlayAndStop empty;  // no object: both operations do nothing
    empty.PlayTrainSound(1);
    empty.StopTrainSound(0);
}

TEST_F(SceneBehaviours, TemplateCopiesPointAtTheirOwnParts) {
    SceneObject* tpl = SceneObject::create("tpl");
    SceneObject* area = SceneObject::create("area", tpl->transform());
    auto* box = area->add<BoxCollider>();
    auto* anim = tpl->add<Animator>();
    auto* hello = tpl->add<SceneEvent_Hello>();
    hello->collider = WeakRef<Collider>(box);
    hello->animator = WeakRef<Animator>(anim);
    // Differs from the 0.5 s interval the other tests run with, so finding 2 on the copy shows
    // that the value was carried over.
    hello->updateInterval = 2;
    // References to parts inside the template must lead to the matching parts of the copy, both on
    // the object itself (the animator) and on a child (the collider). Otherwise a copy would watch
    // the template's area and drive its animator.
    SceneObject* copy = SceneObject::copy(tpl);
    auto* h2 = copy->get<SceneEvent_Hello>();
    ASSERT_NE(h2, nullptr);
    EXPECT_EQ(h2->updateInterval, 2);
    EXPECT_EQ(h2->animator.get(), copy->get<Animator>());
    EXPECT_EQ(h2->collider.get(), copy->transform()->childByName("area")->sceneObject()->get<BoxCollider>());

    SceneDataConfig cfg;  // plain records, default-constructed empty
    cfg.sceneDataInfos.push_back({.index = 1, .objectname = "rock", .layer = 8, .parentIndex = -1});
    EXPECT_EQ(cfg.sceneDataInfos[0].objectname, "rock");
    EXPECT_TRUE(cfg.sceneLightMapInfos.empty());
}

}  // namespace
