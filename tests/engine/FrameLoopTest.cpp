/*
 * Drives FrameLoop by hand and compares the hooks that ran, and their order, with an expected
 * list. The test components write to a shared log through note, which puts the frame number first,
 * so "2:late" is the late hook of frame 2. Most tests pass a fixed delta to step, which makes the
 * timing exact; one uses the real clock. The later tests cover application events, messages from
 * another thread, and hooks that destroy objects or throw.
 */
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "EngineFixture.h"
#include "engine/Application.h"
#include "engine/FrameLoop.h"
#include "engine/MainThread.h"
#include "engine/Routine.h"
#include "engine/SceneObject.h"
#include "engine/Time.h"

namespace {

// Shared by the tests in this program, so the fixture clears it in SetUp, after the engine reset,
// to drop anything that reset may have noted.
std::vector<std::string> g_log;

void note(const std::string& what) {
    g_log.push_back(std::to_string(Time::frameCount()) + ":" + what);
}

class Dying : public Behaviour {
public:
    void onDestroyed() override { note("destroyed"); }
};

// Notes each phase it takes part in. Its two routines differ in where they wait: everyFrame notes
// first and then waits, endOfFrames waits first.
class Phases : public Behaviour {
public:
    void onStarted() override {
        note("start");
        startRoutine(everyFrame());
        startRoutine(endOfFrames());
    }
    void onFixedStep() override { note("fixed"); }
    void onFrame() override {
        note("frame");
        // destroy is deferred: the victim's "destroyed" comes after the end of frame 2, not in the
        // middle of the frame hooks.
        if (Time::frameCount() == 2) Object::destroy(victim);
    }
    void onLateFrame() override { note("late"); }
    // startRoutine runs the body up to its first wait at once, so in frame 1 "routine" comes right
    // after "start" and before "frame". From frame 2 on it resumes after the frame hooks.
    Routine everyFrame() {
        for (;;) {
            note("routine");
            co_await Wait::nextFrame();
        }
    }
    Routine endOfFrames() {
        for (;;) {
            co_await Wait::endOfFrame();
            note("end of frame");
        }
    }
    SceneObject* victim = nullptr;
};

class FrameLoopTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        g_log.clear();
    }
};

TEST_F(FrameLoopTest, PhasesRunInOrderEveryFrame) {
    SceneObject* o = SceneObject::create("o");
    Phases* p = o->add<Phases>();
    p->victim = SceneObject::create("victim");
    p->victim->add<Dying>();
    FrameLoop::addAnimationHook([] { note("animation"); });

    struct FrameCase {
        float delta;
        std::vector<std::string> expected;
    };
    // Fixed steps come from accumulated scaled time: 0.03 -> 1 step, 0.04 -> 2, 0.09 -> 4.
    // The component starts in frame 1, after that frame's fixed step, so it sees none then.
    const FrameCase frames[] = {
        {0.03f, {"1:start", "1:routine", "1:frame", "1:animation", "1:late", "1:end of frame"}},
        {0.01f,
         {"2:fixed", "2:frame", "2:routine", "2:animation", "2:late", "2:end of frame", "2:destroyed"}},
        {0.05f, {"3:fixed", "3:fixed", "3:frame", "3:routine", "3:animation", "3:late", "3:end of frame"}},
        {0.005f, {"4:frame", "4:routine", "4:animation", "4:late", "4:end of frame"}},
    };
    int fixedBefore = 0;
    for (const FrameCase& f : frames) {
        g_log.clear();
        FrameLoop::step(f.delta);
        EXPECT_EQ(g_log, f.expected) << "frame " << Time::frameCount();
        fixedBefore = static_cast<int>(FrameLoop::fixedStepsRun());
    }
    // The steps are 0.02 long, so the total of 0.095 gives 4 steps and a fixed time of 0.08; the
    // remaining 0.015 waits for later frames. The count includes the step of frame 1, which the
    // component did not see.
    EXPECT_EQ(fixedBefore, 4);
    EXPECT_NEAR(Time::time(), 0.095f, 1e-6f);
    EXPECT_NEAR(Time::fixedTime(), 0.08f, 1e-6f);
    EXPECT_EQ(Time::frameCount(), 4);
}

TEST_F(FrameLoopTest, TimeFollowsScaleAndStep) {
    Time::setTimeScale(0.5f);
    // The second argument moves the real clock separately from the frame's delta. At half scale
    // the delta of 0.1 becomes 0.05 of game time, enough for two steps of 0.02.
    FrameLoop::step(0.1f, 0.25f);
    EXPECT_NEAR(Time::deltaTime(), 0.05f, 1e-7f);
    EXPECT_NEAR(Time::unscaledDeltaTime(), 0.1f, 1e-7f);
    EXPECT_NEAR(Time::time(), 0.05f, 1e-7f);
    EXPECT_NEAR(Time::unscaledTime(), 0.1f, 1e-7f);
    EXPECT_NEAR(Time::realtimeSinceStartup(), 0.25f, 1e-7f);
    EXPECT_EQ(FrameLoop::fixedStepsRun(), 2u);  // 0.05 of scaled time
    EXPECT_NEAR(Time::fixedDeltaTime(), 0.02f, 1e-7f);
    // A negative scale is refused with an error and the old value stays, whereas zero, set below,
    // is valid and stops scaled time.
    Time::setTimeScale(-1.0f);
    EXPECT_EQ(Time::timeScale(), 0.5f);
    EXPECT_TRUE(log.contains(LogType::Error, "Time scale"));
    Time::setTimeScale(0.0f);
    FrameLoop::step(1.0f);
    EXPECT_EQ(FrameLoop::fixedStepsRun(), 2u);  // scaled time stood still
}

TEST_F(FrameLoopTest, RealClockModeThenSteppedCarriesTheClockOn) {
    Application::setTargetFrameRate(100);
    EXPECT_EQ(FrameLoop::run(3), 3);
    EXPECT_EQ(Time::frameCount(), 3);
    double real = Time::realtimeSinceStartupAsDouble();
    // At 100 frames per second a frame lasts 0.01, so even the two gaps between three frames come
    // to about 0.02; the bound leaves some slack.
    EXPECT_GT(real, 0.015);  // paced at 100 frames per second
    EXPECT_GT(Time::time(), 0.0f);
    EXPECT_LE(Time::unscaledDeltaTime(), Time::maximumDeltaTime());
    FrameLoop::step(0.5f);
    EXPECT_NEAR(Time::realtimeSinceStartupAsDouble(), real + 0.5, 0.01);  // never jumps back
}

class Lifecycle : public Behaviour {
    ENGINE_CLONEABLE(Lifecycle)
public:
    void onStarted() override { note(name + ".start"); }
    void onFrame() override {
        note(name + ".frame");
        // The flag is cleared before the object is made, so one child is spawned and not one per
        // frame. The child is named after add, which is early enough because its start hook has
        // not run yet.
        if (spawn) {
            spawn = false;
            auto* o = SceneObject::create("late");
            auto* l = o->add<Lifecycle>();
            l->name = "child";
        }
    }
    void onPause(bool p) override { note(name + (p ? ".pause" : ".resume")); }
    void onFocus(bool f) override { note(name + (f ? ".focus" : ".blur")); }
    void onQuit() override { note(name + ".quit"); }
    std::string name = "a";
    bool spawn = false;
};

TEST_F(FrameLoopTest, ComponentsAddedDuringAFrameStartNextFrame) {
    auto* a = SceneObject::create("a")->add<Lifecycle>();
    a->spawn = true;
    FrameLoop::step(0.01f);
    FrameLoop::step(0.01f);
    // The child's start comes ahead of all frame hooks of frame 2, and its own frame hook follows
    // that of the older component.
    EXPECT_EQ(g_log, (std::vector<std::string>{"1:a.start", "1:a.frame", "2:child.start", "2:a.frame",
                                               "2:child.frame"}));
}

TEST_F(FrameLoopTest, HooksRunInComponentCreationOrder) {
    SceneObject* first = SceneObject::create("first");
    SceneObject* second = SceneObject::create("second");
    // The component on the second object is made first, so the expected order shows that the age
    // of the component counts, not that of its object.
    second->add<Lifecycle>()->name = "made first";
    first->add<Lifecycle>()->name = "made second";
    SceneObject* copy = SceneObject::copy(second);  // copies are made now: they come last
    ASSERT_NE(copy->get<Lifecycle>(), nullptr);
    copy->get<Lifecycle>()->name = "copy";
    FrameLoop::step(0.01f);
    EXPECT_EQ(g_log, (std::vector<std::string>{"1:made first.start", "1:made second.start", "1:copy.start",
                                               "1:made first.frame", "1:made second.frame", "1:copy.frame"}));
}

TEST_F(FrameLoopTest, ApplicationEventsAndQuit) {
    SceneObject::create("a")->add<Lifecycle>();
    auto* b = SceneObject::create("b")->add<Lifecycle>();
    b->name = "b";
    auto* off = SceneObject::create("off")->add<Lifecycle>();
    off->name = "off";
    off->setEnabled(false);
    FrameLoop::step(0.01f);
    g_log.clear();
    Application::setPaused(true);
    Application::setFocused(false);
    // The events arrive at once, without a step, and skip the disabled component.
    EXPECT_EQ(g_log, (std::vector<std::string>{"1:a.pause", "1:b.pause", "1:a.blur", "1:b.blur"}));
    int calls = 0;
    int id1 = Application::addLowMemoryListener([&] { ++calls; });
    Application::addLowMemoryListener([&] { calls += 10; });
    Application::raiseLowMemory();
    Application::removeLowMemoryListener(id1);
    Application::raiseLowMemory();
    // Both listeners hear the first call, 1 + 10 = 11, and the second listener alone hears the
    // next, which makes 21.
    EXPECT_EQ(calls, 21);

    g_log.clear();
    Application::requestQuit();
    EXPECT_TRUE(FrameLoop::step(0.01f));  // the current frame completes
    // Every created component hears quit, the disabled one too.
    EXPECT_EQ(g_log,
              (std::vector<std::string>{"2:a.frame", "2:b.frame", "2:a.quit", "2:b.quit", "2:off.quit"}));
    EXPECT_TRUE(Application::hasQuit());
    // After the quit, step does nothing but return false, so the frame count stays at 2.
    EXPECT_FALSE(FrameLoop::step(0.01f));
    EXPECT_EQ(Time::frameCount(), 2);

    Application::setTargetFrameRate(-1);
    Application::setRunInBackground(true);
    Application::setSleepTimeout(static_cast<int>(SleepTimeout::NeverSleep));
    Application::setAllowedOrientations({false, false, true, true, true});
    EXPECT_EQ(Application::targetFrameRate(), -1);
    EXPECT_TRUE(Application::runInBackground());
    EXPECT_EQ(Application::sleepTimeout(), -1);
    EXPECT_FALSE(Application::allowedOrientations().portrait);
    EXPECT_TRUE(Application::allowedOrientations().landscapeLeft);
}

class Receiver : public Behaviour {
public:
    bool onMessage(std::string_view method, std::string_view arg) override {
        // Returning false means the message was not handled; when nobody on the object handles it,
        // the "no receiver" warning is logged.
        if (method != "OnResult") return false;
        got = std::string(arg);
        onMain = MainThread::isCurrent();
        return true;
    }
    std::string got;
    bool onMain = false;
};

TEST_F(FrameLoopTest, NamedMessagesArriveOnTheMainThread) {
    auto* r = SceneObject::create("Bridge")->add<Receiver>();
    // The message is queued by the other thread and delivered inside step. Joining before the
    // check rules out that got is empty just because the thread has not run yet.
    std::thread t([] { SceneObject::sendMessage("Bridge", "OnResult", "{\"code\":0}"); });
    t.join();
    EXPECT_EQ(r->got, "");  // not before the next frame
    SceneObject::sendMessage("Nobody", "OnResult", "x");
    SceneObject::sendMessage("Bridge", "Unknown", "x");
    FrameLoop::step(0.01f);
    EXPECT_EQ(r->got, "{\"code\":0}");
    EXPECT_TRUE(r->onMain);
    EXPECT_TRUE(log.contains(LogType::Warning, "missing object \"Nobody\""));
    EXPECT_TRUE(log.contains(LogType::Warning, "no receiver"));
}

TEST_F(FrameLoopTest, HookThatDestroysItselfOrOthersMidFrame) {
    struct Killer : Behaviour {
        void onFrame() override {
            note("killer");
            // The target goes first, since the next call takes down this component together with
            // its object and target could not be read after it.
            Object::destroyImmediate(target);
            Object::destroyImmediate(sceneObject());
        }
        SceneObject* target = nullptr;
    };
    struct Counter : Behaviour {
        void onFrame() override { note("counter"); }
    };
    auto* k = SceneObject::create("k")->add<Killer>();
    k->target = SceneObject::create("t");
    k->target->add<Counter>();
    SceneObject::create("u")->add<Counter>();
    FrameLoop::step(0.01f);
    FrameLoop::step(0.01f);
    // The counter on "t" was due after the killer in the same frame but is already destroyed, so
    // the one "1:counter" comes from "u". That object is also the one left in the scene.
    EXPECT_EQ(g_log, (std::vector<std::string>{"1:killer", "1:counter", "2:counter"}));
    EXPECT_EQ(Scene::objectCount(), 1u);
}

}  // namespace

namespace {

struct FailingFrame : Behaviour {
    void onFrame() override {
        note("failing " + std::to_string(id));
        // Built before the possible destruction because it needs id, a member; the local string
        // outlives the component.
        std::string message = "frame failed " + std::to_string(id);
        if (destroySelf) Object::destroyImmediate(this);  // nothing of this is read after it
        throw std::runtime_error(message);
    }
    int id = 0;
    bool destroySelf = false;
};
struct CountingFrame : Behaviour {
    void onFrame() override { note("counting"); }
};

TEST_F(FrameLoopTest, ExceptionInAPerFrameHookEndsOnlyThatHook) {
    auto* f1 = SceneObject::create("f1")->add<FailingFrame>();
    f1->id = 1;
    SceneObject::create("c1")->add<CountingFrame>();
    auto* f2 = SceneObject::create("f2")->add<FailingFrame>();
    f2->id = 2;
    f2->destroySelf = true;
    SceneObject::create("c2")->add<CountingFrame>();
    FrameLoop::step(0.01f);
    // Each throw ends its own hook, and the counter behind it still runs in the same frame.
    EXPECT_EQ(g_log, (std::vector<std::string>{"1:failing 1", "1:counting", "1:failing 2", "1:counting"}));
    ASSERT_EQ(log.count(LogType::Exception), 2u);
    auto entries = log.entries();
    std::vector<std::string> stacks;
    for (auto& e : entries) {
        if (e.type == LogType::Exception) stacks.push_back(e.stack);
    }
    // The stack text normally names the hook and the object. For f2 the component is gone when the
    // exception is caught, so a general wording takes the place of the name.
    EXPECT_NE(stacks[0].find(".frame on \"f1\""), std::string::npos);
    EXPECT_NE(stacks[1].find("destroyed or removed"), std::string::npos);
    g_log.clear();
    FrameLoop::step(0.01f);
    // Throwing does not switch a component off: f1 runs and fails again, while f2 is missing
    // because it destroyed itself.
    EXPECT_EQ(g_log, (std::vector<std::string>{"2:failing 1", "2:counting", "2:counting"}));
}

}  // namespace
