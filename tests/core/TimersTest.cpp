/*
 * Drives TimeEventControl and TimeManager through simulated engine frames and records the order in
 * which callbacks run. ClockDriver is the link: FrameLoop::step calls its onFrame, which updates
 * the clock and then the timers, and it can be switched off to mimic frames that skip the update.
 * Both managers are singletons, so the fixture destroys them between tests to keep ids, pending
 * timers and clock values from leaking. Callbacks made by Note append labels to fired, which the
 * tests compare with the expected order.
 */
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "core/TimeEventControl.h"
#include "core/TimeManager.h"
#include "core/Tool.h"
#include "engine/Engine.h"
#include "engine/EngineLog.h"
#include "engine/FrameLoop.h"
#include "engine/SceneObject.h"
#include "engine/Time.h"

namespace {

// Stands in for the frame hub: clocks first, then timers, once per frame.
class ClockDriver : public Behaviour {
public:
    void onFrame() override {
        if (!updating) return;
        TimeManager::Instance()->Update(Time::deltaTime());
        TimeEventControl::Instance()->Update(Time::deltaTime());
    }
    bool updating = true;
};

class TimersTest : public ::testing::Test {
protected:
    // HasInstance is asked first so that a manager is not created merely to be destroyed. The
    // scene is reset before the driver is added, since the driver lives in that scene.
    void SetUp() override {
        Engine::reset();
        if (TimeEventControl::HasInstance()) TimeEventControl::Instance()->Destory();
        if (TimeManager::HasInstance()) TimeManager::Instance()->Destroy();
        driver = SceneObject::create("driver")->add<ClockDriver>();
        timers = TimeEventControl::Instance();
        fired.clear();
    }
    // Pending callbacks hold pointers into this fixture, so the timers go before the fixture does.
    void TearDown() override {
        TimeEventControl::Instance()->Destory();
        Engine::reset();
    }
    // A callback that records its label when it runs.
    std::function<void(uint32_t)> Note(std::string label) {
        return [this, label](uint32_t) { fired.push_back(label); };
    }
    // Game and real time advance together here; tests that need them apart call FrameLoop::step
    // directly, with the real seconds as second argument.
    void Frames(int n, float real) {
        for (int i = 0; i < n; ++i) FrameLoop::step(real, real);
    }

    ClockDriver* driver = nullptr;
    TimeEventControl* timers = nullptr;
    std::vector<std::string> fired;
};

using Labels = std::vector<std::string>;

TEST_F(TimersTest, FireInEndTimeOrderEqualOnesInAddOrder) {
    timers->AddTimeEvent(5, Note("5"));
    timers->AddTimeEvent(1, Note("1"));
    timers->AddTimeEvent(3, Note("3a"));
    timers->AddTimeEvent(4, Note("4"));
    timers->AddTimeEvent(3, Note("3b"));
    // At 2 s only the 1 s timer is due; the next frame reaches 12 s, past the remaining end times
    // of 3, 4 and 5 s.
    Frames(1, 2.0f);
    EXPECT_EQ(fired, (Labels{"1"}));
    Frames(1, 10.0f);  // several due timers run in one update, earliest first
    EXPECT_EQ(fired, (Labels{"1", "3a", "3b", "4", "5"}));
    EXPECT_EQ(timers->PendingCount(), 0u);
    EXPECT_EQ(timers->nextUpdateTime, -1);
}

TEST_F(TimersTest, SecondsFollowRealTimeNotScaledTime) {
    uint32_t id = timers->AddTimeEvent(0.5f, Note("half"));
    EXPECT_NE(id, 0u);
    Time::setTimeScale(0);  // paused game time does not hold real-time timers
    // Two frames reach 0.4 s, short of 0.5; the third reaches 0.6 and fires the timer although the
    // scale is zero.
    Frames(2, 0.2f);
    EXPECT_TRUE(fired.empty());
    Frames(1, 0.2f);
    EXPECT_EQ(fired, (Labels{"half"}));
    Time::setTimeScale(1);

    // Added after this frame's pass: fires in the next updating frame.
    timers->AddTimeEvent(0, Note("zero"));
    Frames(1, 0.01f);
    EXPECT_EQ(fired, (Labels{"half", "zero"}));

    // Frames that skip the update only delay a due timer.
    timers->AddTimeEvent(0.1f, Note("late"));
    driver->updating = false;
    Frames(3, 0.1f);
    EXPECT_EQ(fired.size(), 2u);
    driver->updating = true;
    Frames(1, 0.01f);
    EXPECT_EQ(fired.back(), "late");
}

TEST_F(TimersTest, FramesCountEngineFrames) {
    timers->AddFramesEvent(1, Note("one"));
    timers->AddFramesEvent(10, Note("ten"));
    Frames(1, 0.016f);
    EXPECT_EQ(fired, (Labels{"one"}));
    Frames(8, 0.016f);
    EXPECT_EQ(fired.size(), 1u);
    Frames(1, 0.016f);
    EXPECT_EQ(fired, (Labels{"one", "ten"}));
}

TEST_F(TimersTest, CallbackGetsItsIdAndRemovalCancels) {
    uint32_t got = 0;
    uint32_t a = timers->AddTimeEvent(1, [&](uint32_t id) { got = id; });
    uint32_t b = timers->AddTimeEvent(1, Note("b"));
    uint32_t f = timers->AddFramesEvent(2, Note("f"));
    EXPECT_TRUE(timers->RemoveEvent(b));
    EXPECT_FALSE(timers->RemoveEvent(b));
    EXPECT_TRUE(timers->RemoveEvent(f));
    EXPECT_FALSE(timers->RemoveEvent(12345));
    Frames(3, 1.0f);
    EXPECT_EQ(got, a);
    EXPECT_TRUE(fired.empty());
    EXPECT_FALSE(timers->RemoveEvent(a));  // already fired
    EXPECT_EQ(timers->m_idHelper.GetCount(), 0);
}

TEST_F(TimersTest, RemovingSelfOrAnotherDuringFiringNeverSkipsOrRepeats) {
    // The callbacks capture these by reference because an id is known only after its AddTimeEvent
    // call returns. The victim has the same end time as the killer and was added later, so it
    // would fire next in the same pass if the removal failed.
    uint32_t self = 0, victim = 0;
    bool selfRemoved = true;
    timers->AddTimeEvent(1, Note("first"));
    self = timers->AddTimeEvent(1, [&](uint32_t id) {
        fired.push_back("self");
        selfRemoved = timers->RemoveEvent(self);  // already firing: nothing to remove
    });
    timers->AddTimeEvent(1, Note("neighbour"));
    timers->AddTimeEvent(1, [&](uint32_t) {
        fired.push_back("killer");
        EXPECT_TRUE(timers->RemoveEvent(victim));
    });
    victim = timers->AddTimeEvent(1, Note("victim"));
    timers->AddTimeEvent(1, Note("last"));
    timers->AddFramesEvent(1, [&](uint32_t id) {
        fired.push_back("frame");
        timers->RemoveEvent(id);
    });
    timers->AddFramesEvent(1, Note("frame2"));

    Frames(1, 2.0f);
    EXPECT_FALSE(selfRemoved);
    EXPECT_EQ(fired, (Labels{"first", "self", "neighbour", "killer", "last", "frame", "frame2"}));
    Frames(2, 2.0f);
    EXPECT_EQ(fired.size(), 7u);  // nothing runs twice
    EXPECT_EQ(timers->m_idHelper.GetCount(), 0);
}

// A timer added while a list fires waits for that list's next pass; the frame list runs after the
// seconds list in the same update, so a frame timer added by a seconds callback is already due.
TEST_F(TimersTest, TimersAddedWhileFiringWaitForTheNextPass) {
    timers->AddTimeEvent(1, [&](uint32_t) {
        fired.push_back("outer");
        timers->AddTimeEvent(0, Note("inner"));
        timers->AddFramesEvent(0, Note("innerFrame"));
    });
    timers->AddTimeEvent(1, Note("after"));
    timers->AddFramesEvent(0, [&](uint32_t) {
        fired.push_back("frameOuter");
        timers->AddFramesEvent(0, Note("frameInner"));
    });
    Frames(1, 1.5f);
    EXPECT_EQ(fired, (Labels{"outer", "after", "frameOuter", "innerFrame"}));
    Frames(1, 0.01f);
    EXPECT_EQ(fired, (Labels{"outer", "after", "frameOuter", "innerFrame", "inner", "frameInner"}));
}

TEST_F(TimersTest, AThrowingCallbackDoesNotHoldBackOtherTimers) {
    timers->AddTimeEvent(1, [](uint32_t) { throw std::runtime_error("boom"); });
    timers->AddTimeEvent(1, Note("next"));
    timers->AddTimeEvent(5, Note("later"));
    // With the driver off, the frame only moves real time to 2 s. The throw then comes out of the
    // direct Update call below, where it can be caught.
    driver->updating = false;
    FrameLoop::step(2, 2);
    driver->updating = true;
    EXPECT_THROW(timers->Update(0), std::runtime_error);  // reaches the caller (the frame hub)
    EXPECT_EQ(timers->m_idHelper.GetCount(), 2);          // its id is free again
    // No time passes between the two updates: "next" was already due and had only been held up by
    // the exception.
    timers->Update(0);
    EXPECT_EQ(fired, (Labels{"next"}));
    Frames(1, 5.0f);
    EXPECT_EQ(fired, (Labels{"next", "later"}));
}

TEST_F(TimersTest, NegativeEndTimeStillFires) {
    // Subtracting the current time makes the end time -1, the very value nextUpdateTime holds when
    // nothing is pending, so the two must not be confused.
    timers->AddTimeEvent(-1.0f - Time::realtimeSinceStartup(), Note("past"));
    Frames(1, 0.01f);
    EXPECT_EQ(fired, (Labels{"past"}));
}

TEST_F(TimersTest, AllIdsPendingRefusesWithALoggedError) {
    // These timers use up the ids, 32766 at once. The null callback is not called because no frame
    // runs in this test.
    for (int i = 0; i < 32766; ++i) ASSERT_NE(timers->AddFramesEvent(5, nullptr), 0u);
    LogCapture log;
    EXPECT_EQ(timers->AddTimeEvent(1, Note("none")), 0u);
    EXPECT_TRUE(log.contains(LogType::Error, "timer not scheduled"));
    EXPECT_EQ(timers->PendingCount(), 32766u);
}

class TimeManagerTest : public TimersTest {};

TEST_F(TimeManagerTest, GameClockFollowsRealTimeSinceStartUp) {
    TimeManager* tm = TimeManager::Instance();
    // Set after the manager exists; m_fStartTime below still equals it, so the start time is taken
    // from the frame stamp later than construction.
    Tool::m_startTimeMills = 1'000'000;
    driver->updating = false;
    FrameLoop::step(0.5f, 2.5f);  // start-up: 2.5 s of real time pass before the first update
    driver->updating = true;
    // The argument is 0, yet the delta is 2.5 s: it is measured from real time.
    tm->Update(0);
    EXPECT_FLOAT_EQ(tm->delta_second(), 2.5f);
    EXPECT_EQ(tm->elapsed_u32(), 2500u);
    EXPECT_DOUBLE_EQ(tm->m_fStartTime, 1'000'000.0);

    tm->g_bTimePaused = true;
    FrameLoop::step(0.1f, 1.0f);  // the driver's update is ignored while paused
    EXPECT_EQ(tm->elapsed_u32(), 2500u);
    EXPECT_FLOAT_EQ(tm->delta_second(), 2.5f);
    tm->g_bTimePaused = false;
    FrameLoop::step(0.1f, 0.5f);  // spans the paused second too
    // 1.0 s paused plus 0.5 s now gives 1.5 s, and 2500 ms plus 1500 ms gives 4000 ms.
    EXPECT_NEAR(tm->delta_second(), 1.5f, 1e-4f);
    EXPECT_EQ(tm->elapsed_u32(), 4000u);
    EXPECT_NEAR(tm->delta(), 1500.0, 0.1);
    EXPECT_NEAR(tm->elapsed(), 4000.0, 0.1);
}

TEST_F(TimeManagerTest, ServerTimeCalibration) {
    TimeManager* tm = TimeManager::Instance();
    Tool::m_startTimeMills = 1'000'500;
    EXPECT_EQ(tm->GetServerTimeMillis(), 0);
    EXPECT_EQ(tm->GetServerTimeMillisU32(), 0u);
    tm->SetServerTimeMillis(1'000'500);  // equal: offset 0, still "not calibrated"
    EXPECT_EQ(tm->GetServerTimeMillis(), 0);

    // The offset becomes 1,000,500 - 1,000,000 = 500 ms, so a stamp of 2,000,500 later reads as
    // 2,000,000.
    tm->SetServerTimeMillis(1'000'000);
    EXPECT_EQ(tm->GetServerTimeMillis(), 1'000'000);
    Tool::m_startTimeMills = 2'000'500;  // moves with the frame stamp only
    EXPECT_EQ(tm->GetServerTimeMillis(), 2'000'000);

    Tool::m_startTimeMills = 1'700'000'000'123;
    tm->SetServerTimeMillis(0x1'0000'0005ULL);
    EXPECT_EQ(tm->GetServerTimeMillis(), 0x1'0000'0005LL);
    // Only the low 32 bits are kept: 0x100000005 becomes 5.
    EXPECT_EQ(tm->GetServerTimeMillisU32(), 5u);

    const int now = TimeManager::GetTime1970();
    EXPECT_GT(now, 1'700'000'000);
}

}  // namespace
