/*
 * Exercises component singletons, a behaviour that caches its component look-ups, and condition
 * polling against a live scene. The engine is reset before and after the tests, so scene objects
 * never leak from one into the next, while the static counters live outside it. Singletons are
 * made, destroyed and asked for again, with queued destruction finished by an explicit flush of
 * the destroys. The polling tests drive time by hand with frame steps and read the outcome from a
 * list that their callbacks fill.
 */
#include <gtest/gtest.h>

#include <string>

#include "core/BehaviourBase.h"
#include "core/MonoSingleton.h"
#include "core/SignleMonoBase.h"
#include "core/SystemSingleton.h"
#include "engine/Engine.h"
#include "engine/EngineLog.h"
#include "engine/FrameLoop.h"
#include "engine/Routine.h"
#include "engine/Scene.h"

namespace Saroq {
// Sits in a namespace because the name of the object made for it includes that namespace.
class TablesManager : public SignleMonoBase<TablesManager> {
public:
    void Init() override { ++inits; }
    void Dispose() override { ++disposes; }
    int inits = 0;
    // Static, so the count can still be read after the instance that was disposed has gone.
    static inline int disposes = 0;
};
// Counts Init per instance, which shows that a second component in the scene is initialised on its
// own.
class Hub : public MonoSingleton<Hub> {
public:
    void Init() override { ++inits; }
    int inits = 0;
};
}  // namespace Saroq

namespace {

class DebugSystem : public SystemSingleton<DebugSystem> {
public:
    void onDestroyed() override { ++destroyed; }
    // Static for the same reason: it is read after the component has been destroyed.
    static inline int destroyed = 0;
};

class Probe : public BehaviourBase {};

class ComponentSingletonTest : public ::testing::Test {
protected:
    void SetUp() override { Engine::reset(); }
    void TearDown() override { Engine::reset(); }
};

TEST_F(ComponentSingletonTest, SignleMonoBaseMakesAKeptObjectNamedWithTheNamespace) {
    EXPECT_FALSE(Saroq::TablesManager::isCreate());
    Saroq::TablesManager* m = Saroq::TablesManager::Instance();
    EXPECT_TRUE(Saroq::TablesManager::isCreate());
    EXPECT_EQ(Saroq::TablesManager::Instance(), m);
    EXPECT_EQ(m->inits, 1);
    EXPECT_EQ(m->sceneObject()->name(), "_Saroq.TablesManager");
    EXPECT_TRUE(m->sceneObject()->keepAcrossLoads());

    // Dispose runs and the singleton is given up inside this call, before the queued destruction
    // is flushed.
    m->DestroySelf();
    EXPECT_EQ(Saroq::TablesManager::disposes, 1);
    EXPECT_FALSE(Saroq::TablesManager::isCreate());
    Object::flushDestroys();
    Saroq::TablesManager* again = Saroq::TablesManager::Instance();
    // The count lives in the instance, so 1 here means a new object went through Init, not that
    // the old one was revived.
    EXPECT_EQ(again->inits, 1);

    Object::destroyImmediate(again->sceneObject());  // destroyed from outside: made anew
    EXPECT_FALSE(Saroq::TablesManager::isCreate());
    EXPECT_NE(Saroq::TablesManager::Instance(), nullptr);
}

TEST_F(ComponentSingletonTest, MonoSingletonUsesTheShortNameOrAnInstanceInTheScene) {
    Saroq::Hub* made = Saroq::Hub::Instance();
    EXPECT_EQ(made->sceneObject()->name(), "Hub");
    EXPECT_EQ(made->inits, 1);  // once, during its creation
    EXPECT_TRUE(made->sceneObject()->keepAcrossLoads());

    // Adding the component by hand bypasses Instance, leaving two live Hub components with only
    // the first registered.
    SceneObject* second = SceneObject::create("second");
    Saroq::Hub* other = second->add<Saroq::Hub>();
    EXPECT_EQ(other->inits, 1);  // runs Init too, but does not replace the instance
    EXPECT_EQ(Saroq::Hub::Instance(), made);

    // With the registered one gone, the next Instance must adopt the survivor in the scene rather
    // than build a third.
    made->DestroySelf();
    Object::flushDestroys();
    EXPECT_EQ(Saroq::Hub::Instance(), other);  // found in the scenes
}

// Unlike the other two singletons, this one is never made on demand: Instance throws until
// CreateInstance has run.
TEST_F(ComponentSingletonTest, SystemSingletonCreationRules) {
    EXPECT_THROW(DebugSystem::Instance(), NullReferenceError);
    try {
        DebugSystem::Instance();
    } catch (const NullReferenceError& e) {
        EXPECT_STREQ(e.what(), "Use DebugSystem.CreateInstance to create instance first.");
    }

    // The arguments are the parent, whether to survive loads, whether to make a new child object,
    // and an id that must be 0 for anything to happen.
    DebugSystem::CreateInstance(nullptr, true, true, 1);  // a non-zero id does nothing
    EXPECT_FALSE(DebugSystem::Exist());

    // With no parent, a root object is made, named after the class with a leading underscore.
    DebugSystem::CreateInstance(nullptr, true);
    ASSERT_TRUE(DebugSystem::Exist());
    DebugSystem* s = DebugSystem::Instance();
    EXPECT_EQ(s->sceneObject()->name(), "_DebugSystem");
    EXPECT_TRUE(s->sceneObject()->keepAcrossLoads());
    EXPECT_TRUE(s->_dontDestroyOnLoad);
    DebugSystem::CreateInstance(nullptr, false);  // exists: nothing, the setting stays
    EXPECT_TRUE(s->_dontDestroyOnLoad);

    // The instance stops existing at once, but onDestroyed is counted only after the flush.
    DebugSystem::DestroyInstance();
    EXPECT_FALSE(DebugSystem::Exist());
    Object::flushDestroys();
    EXPECT_EQ(DebugSystem::destroyed, 1);

    // Onto a given parent's own object, or a new child object under it.
    SceneObject* parent = SceneObject::create("parent");
    // Child creation is off, so the component lands on the parent's own object, and that object is
    // the one marked to survive loads.
    DebugSystem::CreateInstance(parent->transform(), true, false, 0);
    EXPECT_EQ(DebugSystem::Instance()->sceneObject(), parent);
    EXPECT_TRUE(parent->keepAcrossLoads());
    DebugSystem::DestroyInstance();
    Object::flushDestroys();

    SceneObject* holder = SceneObject::create("holder");
    DebugSystem::CreateInstance(holder->transform(), true, true, 0);
    DebugSystem* child = DebugSystem::Instance();
    EXPECT_EQ(child->transform()->parent(), holder->transform());
    // The setting is still stored in the component even though the mark on the object is not
    // applied, so the two can differ.
    EXPECT_FALSE(child->sceneObject()->keepAcrossLoads());  // not a root: not marked
    EXPECT_TRUE(child->_dontDestroyOnLoad);
    child->SetReadyToUse(true);
    EXPECT_TRUE(child->ReadyToUse());
    DebugSystem::Log(LogType::Log, "nothing {0}", 1);
}

TEST_F(ComponentSingletonTest, SystemBaseKeepsItsObjectWhenSetUpToSurviveLoads) {
    // The object is switched off before the component is added, which delays the component's
    // creation step. That leaves time to set the flag that the step reads on activation.
    SceneObject* inactive = SceneObject::create("placed");
    inactive->setActive(false);
    DebugSystem* placed = inactive->add<DebugSystem>();
    placed->_dontDestroyOnLoad = true;  // as a template would carry it
    inactive->setActive(true);          // created now
    EXPECT_TRUE(inactive->keepAcrossLoads());
}

TEST_F(ComponentSingletonTest, BehaviourBaseCachesAndStopsLookingAfterAMiss) {
    SceneObject* obj = SceneObject::create("obj");
    Probe* probe = obj->add<Probe>();
    EXPECT_EQ(probe->CachedTransform(), obj->transform());
    EXPECT_EQ(probe->CachedGameObject(), obj);

    // A miss stops the look-ups of that slot for good.
    EXPECT_EQ(probe->CachedAnimator(), nullptr);
    obj->add<Animator>();
    EXPECT_EQ(probe->CachedAnimator(), nullptr);

    // A hit is kept; once destroyed, the slot looks again (any collider kind answers).
    BoxCollider* box = obj->add<BoxCollider>();
    EXPECT_EQ(probe->CachedCollider(), box);
    // Destroyed at once rather than queued, so the next look-up meets a dead cached collider and
    // searches again, finding the sphere.
    Object::destroyImmediate(box);
    SphereCollider* sphere = obj->add<SphereCollider>();
    EXPECT_EQ(probe->CachedCollider(), sphere);

    // Each slot finds its own kind.
    SceneObject* full = SceneObject::create("full");
    Probe* p = full->add<Probe>();
    auto* audio = full->add<AudioSource>();
    auto* body = full->add<Rigidbody>();
    auto* controller = full->add<CharacterController>();
    auto* agent = full->add<NavigationAgent>();
    auto* obstacle = full->add<NavigationObstacle>();
    EXPECT_EQ(p->CachedAudioSource(), audio);
    EXPECT_EQ(p->CachedRigidbody(), body);
    EXPECT_EQ(p->CachedCharacterController(), controller);
    EXPECT_EQ(p->CachedCollider(), controller);  // a controller is a collider
    EXPECT_EQ(p->CachedNavMeshAgent(), agent);
    EXPECT_EQ(p->CachedNavMeshObstacle(), obstacle);
    // No Animator was added to this object, so the filled slots beside it do not leak into this
    // one.
    EXPECT_EQ(p->CachedAnimator(), nullptr);
}

}  // namespace

namespace {

// Supplies the onDestroyed override so that the polling in the base class can be run on a real
// component.
class Poller : public SystemBase {
public:
    void onDestroyed() override {}
};

// Owns the component that runs the polls and the list of answers. The callbacks hold a pointer to
// the fixture, so TearDown resets the engine while the list still exists.
class PollingTest : public ::testing::Test {
protected:
    void SetUp() override {
        Engine::reset();
        poller = SceneObject::create("poller")->add<Poller>();
    }
    void TearDown() override { Engine::reset(); }
    // Appends each answer, so a test can tell no answer, one answer and a repeated answer apart.
    std::function<void(bool)> Record() {
        return [this](bool ok) { results.push_back(ok); };
    }
    Poller* poller = nullptr;
    std::vector<bool> results;
};

TEST_F(PollingTest, ConditionAlreadyTrueAnswersBeforeTheCallReturns) {
    // The first test of the condition happens inside the call, without waiting for a frame.
    poller->CheckConditionForAction([] { return true; }, Record(), 1.0f);
    EXPECT_EQ(results, std::vector<bool>{true});
    // Five seconds go well past the 1 second limit, so a time-out left running would show up as an
    // extra false.
    for (int i = 0; i < 5; ++i) FrameLoop::step(1.0f);
    EXPECT_EQ(results, std::vector<bool>{true});  // never action(false) afterwards
}

TEST_F(PollingTest, ConditionThatNeverHoldsFailsAfterTheTimeOut) {
    int polls = 0;
    poller->CheckConditionForAction(
        [&] {
            ++polls;
            return false;
        },
        Record(), 1.0f);
    FrameLoop::step(0.5f);
    FrameLoop::step(0.5f);  // exactly 1.0 s elapsed: still tested
    EXPECT_TRUE(results.empty());
    // One poll during the call, one at 0.5 s and one at 1.0 s make three. The limit itself still
    // counts as in time.
    EXPECT_EQ(polls, 3);
    // At 1.5 s the limit has passed, so the failure is reported without testing the condition a
    // fourth time.
    FrameLoop::step(0.5f);
    EXPECT_EQ(results, std::vector<bool>{false});
    EXPECT_EQ(polls, 3);
    FrameLoop::step(0.5f);
    EXPECT_EQ(results.size(), 1u);
}

TEST_F(PollingTest, ObjectFormsAndNegativeTimeOut) {
    int target = 2;
    // The first form hands the object to the test, the second also hands over a value to compare
    // with. Starting from 2, neither holds: one waits for 0, the other for 1.
    poller->CheckConditionForAction<int*>(
        &target, [](int* t) { return *t == 0; }, Record(), 10.0f);
    poller->CheckConditionForAction<int*, int>(
        &target, 1, [](int* t, int want) { return *t == want; }, Record(), 10.0f);
    EXPECT_TRUE(results.empty());
    // Only the poll waiting for 1 is satisfied here; the other keeps running until the target
    // becomes 0.
    target = 1;
    FrameLoop::step(0.1f);
    EXPECT_EQ(results, std::vector<bool>{true});
    target = 0;
    FrameLoop::step(0.1f);
    EXPECT_EQ(results, (std::vector<bool>{true, true}));

    bool tested = false;
    // A negative limit fails straight away, before the condition gets even its first test.
    poller->CheckConditionForAction(
        [&] {
            tested = true;
            return true;
        },
        Record(), -1.0f);
    EXPECT_FALSE(tested);
    EXPECT_EQ(results.back(), false);
}

TEST_F(PollingTest, BuiltRoutineStartsOnlyWhenStarted) {
    bool ran = false;
    // Building the routine runs none of its body. The condition assigns and returns true, so it
    // both records that it ran and succeeds on its first test.
    Routine r = SystemBase::CoroutineCheckConditionForAction([&] { return ran = true; }, Record(), 1.0f);
    EXPECT_FALSE(ran);
    Routines::start(poller, std::move(r));
    EXPECT_TRUE(ran);
    EXPECT_EQ(results, std::vector<bool>{true});
}

TEST_F(PollingTest, PollingStopsWithItsComponent) {
    poller->CheckConditionForAction([] { return false; }, Record(), 0.5f);
    // The routine goes with its owner, so not even the time-out's false arrives although 3 s pass
    // against a limit of 0.5 s.
    Object::destroyImmediate(poller->sceneObject());
    for (int i = 0; i < 3; ++i) FrameLoop::step(1.0f);
    EXPECT_TRUE(results.empty());
}

}  // namespace
