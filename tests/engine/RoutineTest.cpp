/*
 * Drives coroutines through real frame steps and checks in which frame each one resumes. A test
 * hands a coroutine to a behaviour, which runs it at once up to its first suspension;
 * FrameLoop::step then moves time on and resumes the routines whose wait is over. The bodies write
 * to one global log through note(), so a single vector comparison covers both order and frame
 * number. The fixture empties that log and makes a new owner before each test, because a routine
 * lives no longer than its owner.
 */
#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "EngineFixture.h"
#include "engine/FrameLoop.h"
#include "engine/Routine.h"
#include "engine/SceneObject.h"
#include "engine/Time.h"

namespace {

std::vector<std::string> g_log;
// The frame prefix makes a resume that comes one frame early or late fail the comparison. Entries
// written before the first step carry 0.
void note(const std::string& s) {
    g_log.push_back(std::to_string(Time::frameCount()) + ":" + s);
}

struct Holder : Behaviour {};

// Completion is set by hand, so a test picks the exact frame in which a wait on the operation may
// end.
struct Flag : PendingOperation {
    bool done = false;
    bool isDone() const override { return done; }
};

class RoutineTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        // The log is global and outlives a test; entries left by the previous one would shift the
        // comparisons.
        g_log.clear();
        holder = SceneObject::create("h")->add<Holder>();
    }
    // Steps frames of delta until the log holds want entries or the limit is hit; answers frames run.
    int runUntil(size_t want, float delta, float realDelta = -1, int limit = 1000) {
        int n = 0;
        // The limit keeps a wait that never ends from hanging the run: the caller then gets the
        // limit back instead of the count it expects.
        while (g_log.size() < want && n < limit) {
            FrameLoop::step(delta, realDelta);
            ++n;
        }
        return n;
    }
    Holder* holder;
};

// The second wait starts only when the first has ended, so the two add up instead of overlapping:
// frame 20, then frame 30.
Routine scaledThenReal() {
    note("begin");
    co_await Wait::seconds(1.0f);
    note("scaled done");
    co_await Wait::realSeconds(1.0f);
    note("real done");
}

TEST_F(RoutineTest, ScaledWaitFollowsTimeScaleRealWaitDoesNot) {
    Time::setTimeScale(0.5f);
    holder->startRoutine(scaledThenReal());
    EXPECT_EQ(g_log, (std::vector<std::string>{"0:begin"}));  // first step at once
    // 0.1 s frames at scale 0.5: one scaled second takes 20 frames.
    int frames = runUntil(2, 0.1f);
    EXPECT_EQ(frames, 20);
    EXPECT_EQ(g_log.back(), "20:scaled done");
    // Real time advances 0.1 per frame whatever the scale: 10 frames.
    frames = runUntil(3, 0.1f);
    EXPECT_EQ(frames, 10);
    EXPECT_EQ(g_log.back(), "30:real done");
    EXPECT_EQ(Routines::runningCount(), 0u);
}

TEST_F(RoutineTest, RealWaitUsesTheRealClockOnly) {
    holder->startRoutine([]() -> Routine {
        co_await Wait::realSeconds(0.5f);
        note("real");
    }());
    // Frames with no game time but real time passing (a paused game).
    Time::setTimeScale(0.0f);
    // 0.5 s at 0.1 s of real time per frame takes 5 frames. Delta and scale are both zero, so a
    // wait on game time would run into the limit.
    EXPECT_EQ(runUntil(1, 0.0f, 0.1f), 5);
}

// Suspends exactly once, so step 2 comes one frame after step 1.
Routine child(int n) {
    note("child " + std::to_string(n) + " step 1");
    co_await Wait::nextFrame();
    note("child " + std::to_string(n) + " step 2");
}

Routine parent() {
    note("parent before");
    co_await child(1);
    note("parent after 1");
    co_await child(2);
    note("parent after 2");
}

TEST_F(RoutineTest, NestedRoutineResumesParentInChildsLastStep) {
    holder->startRoutine(parent());
    EXPECT_EQ(g_log, (std::vector<std::string>{"0:parent before", "0:child 1 step 1"}));
    FrameLoop::step(0.01f);
    // One frame carries three entries: child 1 ends, the parent goes on, and child 2 runs its
    // first step. No frame is lost at the hand-over, so two children with one suspension each take
    // two frames in all.
    EXPECT_EQ(g_log, (std::vector<std::string>{"0:parent before", "0:child 1 step 1", "1:child 1 step 2",
                                               "1:parent after 1", "1:child 2 step 1"}));
    FrameLoop::step(0.01f);
    EXPECT_EQ(g_log.back(), "2:parent after 2");
    EXPECT_EQ(Routines::runningCount(), 0u);
}

// The co_return is what makes this a coroutine; without it the body would hold no coroutine
// keyword and return nothing.
Routine instant() {
    note("instant");
    co_return;
}

TEST_F(RoutineTest, ChildThatNeverSuspendsContinuesParentAtOnce) {
    holder->startRoutine([]() -> Routine {
        co_await instant();
        note("after");
    }());
    EXPECT_EQ(g_log, (std::vector<std::string>{"0:instant", "0:after"}));
}

TEST_F(RoutineTest, WaitUntilAndOperation) {
    bool go = false;
    Flag op;
    auto shared = std::make_shared<Flag>();
    // State comes in as parameters, not captures. A coroutine keeps its parameters in its own
    // frame, while captures would live in the lambda object, a temporary that is gone after this
    // statement while the routine is still suspended.
    holder->startRoutine([](bool* go, Flag* op, std::shared_ptr<Flag> shared) -> Routine {
        co_await Wait::until([go] { return *go; });
        note("until");
        co_await Wait::operation(*op);
        note("operation");
        co_await Wait::operation(std::shared_ptr<const PendingOperation>(shared));
        note("shared operation");
    }(&go, &op, shared));
    // Two frames with nothing set show that the condition is tested again without letting the
    // routine through. After that one flag is set before each step, so the waits end in frames 3,
    // 4 and 5.
    FrameLoop::step(0.01f);
    FrameLoop::step(0.01f);
    EXPECT_TRUE(g_log.empty());
    go = true;
    FrameLoop::step(0.01f);
    op.done = true;
    FrameLoop::step(0.01f);
    shared->done = true;
    FrameLoop::step(0.01f);
    EXPECT_EQ(g_log, (std::vector<std::string>{"3:until", "4:operation", "5:shared operation"}));
}

TEST_F(RoutineTest, EndOfFrameWaitsResumeOncePerFrame) {
    holder->startRoutine([]() -> Routine {
        for (int i = 0; i < 3; ++i) {
            co_await Wait::endOfFrame();
            note("eof");
            co_await Wait::endOfFrame();  // begun inside the phase: the next frame's
            note("eof again");
        }
    }());
    for (int i = 0; i < 3; ++i) FrameLoop::step(0.01f);
    // The loop holds six suspensions and three frames pass only three of them, so the routine is
    // still waiting when the test ends.
    EXPECT_EQ(g_log, (std::vector<std::string>{"1:eof", "2:eof again", "3:eof"}));
}

// The first increment happens at the start, before any frame, so after n frames the counter reads
// n + 1.
Routine forever(int* counter) {
    for (;;) {
        ++*counter;
        co_await Wait::nextFrame();
    }
}

TEST_F(RoutineTest, RoutinesStopWithTheirComponentOrObject) {
    int a = 0, b = 0, c = 0;
    holder->startRoutine(forever(&a));
    RoutineHandle hb = holder->startRoutine(forever(&b));
    auto* other = SceneObject::create("other")->add<Holder>();
    other->startRoutine(forever(&c));
    FrameLoop::step(0.01f);
    EXPECT_EQ(a, 2);
    holder->stopRoutine(hb);
    EXPECT_FALSE(hb.isRunning());
    FrameLoop::step(0.01f);
    EXPECT_EQ(a, 3);
    EXPECT_EQ(b, 2);
    // Disabling a behaviour keeps its routines; deactivating its object stops them.
    holder->setEnabled(false);
    FrameLoop::step(0.01f);
    EXPECT_EQ(a, 4);
    holder->sceneObject()->setActive(false);
    FrameLoop::step(0.01f);
    EXPECT_EQ(a, 4);
    EXPECT_EQ(Routines::runningCount(holder), 0u);
    // Destroying the owner ends its routines too.
    Object::destroyImmediate(other);
    FrameLoop::step(0.01f);
    // One step at the start plus the four frames before the destroy: 1 + 4 = 5.
    EXPECT_EQ(c, 5);  // one step per frame up to the destroy, none after
    EXPECT_EQ(Routines::runningCount(), 0u);
    // An inactive object cannot start one.
    RoutineHandle h = holder->startRoutine(forever(&a));
    EXPECT_FALSE(h);
    // Unchanged, so the refused routine did not even run up to its first suspension.
    EXPECT_EQ(a, 4);
    EXPECT_TRUE(log.contains(LogType::Error, "routine cannot start"));
}

TEST_F(RoutineTest, ErrorInRoutineIsLoggedAndEndsOnlyThatRoutine) {
    int counter = 0;
    holder->startRoutine(forever(&counter));
    holder->startRoutine([]() -> Routine {
        // The throw comes after a nested child, so it happens in frame 1, when the child's end
        // resumes this body. The other routine counts its start and both frames: 3.
        co_await child(7);
        throw std::runtime_error("routine failed");
    }());
    FrameLoop::step(0.01f);
    FrameLoop::step(0.01f);
    EXPECT_EQ(counter, 3);
    EXPECT_EQ(log.count(LogType::Exception), 1u);
    EXPECT_TRUE(log.contains(LogType::Exception, "routine failed"));
    EXPECT_EQ(Routines::runningCount(), 1u);
}

TEST_F(RoutineTest, RoutineThatStopsItselfOrDestroysItsOwner) {
    struct Self : Behaviour {
        Routine run() {
            note("one");
            co_await Wait::nextFrame();
            note("two");
            // From here on the body uses the global log and nothing of its own object, which is
            // gone.
            Object::destroyImmediate(sceneObject());
            note("after destroy");  // runs on to the next suspension, then ends
            co_await Wait::nextFrame();
            note("never");
        }
    };
    auto* s = SceneObject::create("s")->add<Self>();
    s->startRoutine(s->run());
    FrameLoop::step(0.01f);
    FrameLoop::step(0.01f);
    EXPECT_EQ(g_log, (std::vector<std::string>{"0:one", "1:two", "1:after destroy"}));
    EXPECT_EQ(Routines::runningCount(), 0u);
}

}  // namespace
