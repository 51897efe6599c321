// Injected input: per-frame edges of keys and buttons, touch phases and taps, the wheel, axes,
// the accelerometer and the screen facts, with bad injections refused.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <stdexcept>
#include <string>
#include <vector>

#include "EngineFixture.h"
#include "engine/FrameLoop.h"
#include "engine/Input.h"
#include "engine/Screen.h"

namespace {

// Injects input through the static setters of Input and steps the frame loop to see when each
// change shows. Held keys, axes and the mouse position change at once, while press and release
// edges, touches and the wheel wait for the next Frame(). Tests of refused calls clear the log
// first, so that their error counts cover only those calls, and then check that the earlier state
// survived. Input and Screen are shared by the whole engine, and Engine::reset() puts them back to
// their defaults.
class InputTest : public EngineTest {
protected:
    static void Frame() { FrameLoop::step(0.02f); }
    // "id:phase" for every touch of the frame.
    static std::vector<std::string> Phases() {
        // The phase is printed as its enum number, and the tests below rely on these: 0 began, 1
        // moved, 2 stationary, 3 ended, 4 cancelled.
        std::vector<std::string> out;
        for (const Touch& t : Input::touches())
            out.push_back(std::to_string(t.fingerId) + ":" + std::to_string(static_cast<int>(t.phase)));
        return out;
    }
    static constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
};

using V = std::vector<std::string>;

TEST_F(InputTest, KeyEdgesBelongToOneFrame) {
    Input::setKey(KeyCode::A, true);
    EXPECT_TRUE(Input::getKey(KeyCode::A));  // held at once
    EXPECT_FALSE(Input::getKeyDown(KeyCode::A));
    Frame();
    EXPECT_TRUE(Input::getKeyDown(KeyCode::A));
    EXPECT_FALSE(Input::getKeyUp(KeyCode::A));
    Frame();
    EXPECT_FALSE(Input::getKeyDown(KeyCode::A));
    EXPECT_TRUE(Input::getKey(KeyCode::A));
    Input::setKey(KeyCode::A, true);  // already held: no second press
    Frame();
    EXPECT_FALSE(Input::getKeyDown(KeyCode::A));
    Input::setKey(KeyCode::A, false);
    Frame();
    EXPECT_TRUE(Input::getKeyUp(KeyCode::A));
    EXPECT_FALSE(Input::getKey(KeyCode::A));
    Frame();
    EXPECT_FALSE(Input::getKeyUp(KeyCode::A));
    // A tap between two frames shows both edges in the next one.
    Input::setKey(KeyCode::Space, true);
    Input::setKey(KeyCode::Space, false);
    Frame();
    EXPECT_TRUE(Input::getKeyDown(KeyCode::Space));
    EXPECT_TRUE(Input::getKeyUp(KeyCode::Space));
    // Both edges are reported, but the held state follows the last injection, which was the
    // release.
    EXPECT_FALSE(Input::getKey(KeyCode::Space));
}

TEST_F(InputTest, KeyNames) {
    EXPECT_EQ(Input::keyFromName("a"), KeyCode::A);
    EXPECT_EQ(Input::keyFromName("z"), KeyCode::Z);
    EXPECT_EQ(Input::keyFromName("7"), KeyCode::Alpha7);
    EXPECT_EQ(Input::keyFromName("space"), KeyCode::Space);
    EXPECT_EQ(Input::keyFromName("left"), KeyCode::LeftArrow);
    // Matching is case-sensitive and takes the whole name, so a capital letter, a longer word and
    // an empty string all give None.
    EXPECT_EQ(Input::keyFromName("A"), KeyCode::None);
    EXPECT_EQ(Input::keyFromName("spacebar"), KeyCode::None);
    EXPECT_EQ(Input::keyFromName(""), KeyCode::None);
}

TEST_F(InputTest, MouseButtonsPositionAndWheel) {
    // The mouse counts as absent until something injects a position for it.
    EXPECT_FALSE(Input::mousePresent());
    EXPECT_TRUE(Input::setMousePosition(Vector2{10, 20}));
    EXPECT_TRUE(Input::mousePresent());
    EXPECT_TRUE(Input::mousePosition() == Vector3(10, 20, 0));
    EXPECT_TRUE(Input::setMouseButton(1, true));
    Frame();
    EXPECT_TRUE(Input::getMouseButtonDown(1));
    EXPECT_TRUE(Input::getMouseButton(1));
    EXPECT_FALSE(Input::getMouseButtonDown(0));
    Input::setMouseButton(1, false);
    Frame();
    EXPECT_TRUE(Input::getMouseButtonUp(1));
    EXPECT_FALSE(Input::getMouseButton(1));

    Input::scrollMouse(Vector2{0, 1});
    Input::scrollMouse(Vector2{0, 0.5f});
    Input::setAxis("Mouse ScrollWheel", 0.25f);
    EXPECT_FLOAT_EQ(Input::getAxis("Mouse ScrollWheel"), 0.25f);  // the wheel counts from the next frame
    Frame();
    // Scrolls within one frame add up, 1 + 0.5 = 1.5, and the axis adds its own set value, 1.5 +
    // 0.25 = 1.75. A frame later the wheel part is gone and only the 0.25 remains.
    EXPECT_FLOAT_EQ(Input::mouseScrollDelta().y, 1.5f);
    EXPECT_FLOAT_EQ(Input::getAxis("Mouse ScrollWheel"), 1.75f);
    Frame();
    EXPECT_FLOAT_EQ(Input::mouseScrollDelta().y, 0);
    EXPECT_FLOAT_EQ(Input::getAxis("Mouse ScrollWheel"), 0.25f);

    log.clear();
    EXPECT_FALSE(Input::setMouseButton(3, true));
    EXPECT_FALSE(Input::setMouseButton(-1, true));
    EXPECT_FALSE(Input::setMousePosition(Vector2{kNaN, 0}));
    EXPECT_FALSE(Input::scrollMouse(Vector2{0, INFINITY}));
    EXPECT_EQ(log.count(LogType::Error), 4u);
    EXPECT_TRUE(Input::mousePosition() == Vector3(10, 20, 0));
    // Reading a button outside the range simply gives false.
    EXPECT_FALSE(Input::getMouseButton(3));
}

TEST_F(InputTest, TouchPhasesAdvanceOnePerFrame) {
    ASSERT_TRUE(Input::beginTouch(3, Vector2{100, 100}));
    EXPECT_EQ(Input::touchCount(), 0);  // seen from the next frame on
    Frame();
    EXPECT_EQ(Phases(), (V{"3:0"}));
    EXPECT_TRUE(Input::getTouch(0).position == Vector2(100, 100));
    // Moves within one frame merge into one: the last position wins and the delta spans both, from
    // (100, 100) to (110, 104), which is (10, 4).
    Input::moveTouch(3, Vector2{105, 100});
    Input::moveTouch(3, Vector2{110, 104});
    Input::beginTouch(1, Vector2{500, 300});
    Frame();
    EXPECT_EQ(Phases(), (V{"3:1", "1:0"}));  // in the order they began
    EXPECT_TRUE(Input::getTouch(0).deltaPosition == Vector2(10, 4));
    // With nothing injected, both touches turn stationary and the delta falls back to zero.
    Frame();
    EXPECT_EQ(Phases(), (V{"3:2", "1:2"}));
    EXPECT_TRUE(Input::getTouch(0).deltaPosition == Vector2(0, 0));
    // A move and an end in the same frame show as a single Ended touch, so the last position must
    // be read from that one.
    Input::moveTouch(3, Vector2{120, 104});
    Input::endTouch(3);
    Input::cancelTouch(1);
    Frame();
    EXPECT_EQ(Phases(), (V{"3:3", "1:4"}));  // moved to the end point, then ended there
    EXPECT_TRUE(Input::getTouch(0).position == Vector2(120, 104));
    // Ended and cancelled touches are listed for one frame, then dropped.
    Frame();
    EXPECT_EQ(Input::touchCount(), 0);

    // Begun and ended between two frames: Began, then Ended.
    Input::beginTouch(0, Vector2{5, 5});
    Input::endTouch(0);
    Frame();
    EXPECT_EQ(Phases(), (V{"0:0"}));
    Frame();
    EXPECT_EQ(Phases(), (V{"0:3"}));
    // The same finger may begin again once ended, even before the end was seen.
    Input::beginTouch(0, Vector2{5, 5});
    EXPECT_TRUE(Input::endTouch(0));
    EXPECT_TRUE(Input::beginTouch(0, Vector2{6, 6}));
    // The second touch waits its turn: the frames show Began at (5, 5), then Ended, then Began at
    // (6, 6).
    Frame();
    Frame();
    Frame();
    EXPECT_EQ(Phases(), (V{"0:0"}));
    EXPECT_TRUE(Input::getTouch(0).position == Vector2(6, 6));
}

TEST_F(InputTest, BadTouchesAreRefused) {
    Input::beginTouch(2, Vector2{1, 1});
    log.clear();
    // A finger is down from the moment it is injected, even though no frame has run yet.
    EXPECT_FALSE(Input::beginTouch(2, Vector2{9, 9}));  // still down
    EXPECT_FALSE(Input::beginTouch(-1, Vector2{1, 1}));
    EXPECT_FALSE(Input::beginTouch(4, Vector2{kNaN, 1}));
    EXPECT_FALSE(Input::moveTouch(2, Vector2{1, kNaN}));
    EXPECT_FALSE(Input::moveTouch(7, Vector2{1, 1}));  // never began
    EXPECT_FALSE(Input::endTouch(7));
    EXPECT_FALSE(Input::cancelTouch(7));
    EXPECT_EQ(log.count(LogType::Error), 7u);
    EXPECT_TRUE(log.contains(LogType::Error, "finger 2 is already down"));
    Frame();
    // None of the refused calls may disturb the pending touch, which still begins at (1, 1).
    ASSERT_EQ(Input::touchCount(), 1);
    EXPECT_TRUE(Input::getTouch(0).position == Vector2(1, 1));
    // Valid indexes run from 0 to touchCount() - 1; others throw instead of returning an empty
    // touch.
    EXPECT_THROW(Input::getTouch(1), std::out_of_range);
    EXPECT_THROW(Input::getTouch(-1), std::out_of_range);
}

TEST_F(InputTest, QuickTapsNearbyCountUp) {
    struct Step {
        float waitBefore;  // seconds of frames before the touch begins
        Vector2 at;
        int wantTaps;
    };
    // The rows run in order and each is judged against the tap before it. A distance of 10 and one
    // of about 32, from (110, 100) to (100, 130), still count up; the jump to (300, 300) starts
    // over at 1, and so does a wait of a full second at the same spot.
    const Step steps[] = {
        {0, {100, 100}, 1},    {0.1f, {110, 100}, 2},  // soon and near
        {0.1f, {100, 130}, 3},                         //
        {0.1f, {300, 300}, 1},                         // far away
        {0.1f, {300, 300}, 2},                         //
        {1.0f, {300, 300}, 1},                         // too late
    };
    for (const Step& s : steps) {
        // The small margin keeps rounding in the float sum from adding an extra frame: a wait of
        // 0.1 runs two frames of 0.05, and a wait of 0 runs none.
        for (float t = 0; t < s.waitBefore - 1e-4f; t += 0.05f) FrameLoop::step(0.05f);
        Input::beginTouch(0, s.at);
        FrameLoop::step(0.01f);
        ASSERT_EQ(Input::touchCount(), 1);
        EXPECT_EQ(Input::getTouch(0).tapCount, s.wantTaps) << s.at.x << "," << s.at.y;
        Input::endTouch(0);
        // The end gets a frame of its own, so the finger's next touch is not queued behind it and
        // appears on the first frame after it begins.
        FrameLoop::step(0.01f);
        EXPECT_EQ(Input::getTouch(0).phase, TouchPhase::Ended);
    }
}

TEST_F(InputTest, AxesAndAccelerometer) {
    // An axis that was never set reads as 0 rather than failing.
    EXPECT_FLOAT_EQ(Input::getAxis("Horizontal"), 0);
    EXPECT_TRUE(Input::setAxis("Horizontal", -1));
    EXPECT_TRUE(Input::setAxis("Vertical", 0.5f));
    EXPECT_FLOAT_EQ(Input::getAxisRaw("Horizontal"), -1);
    EXPECT_FLOAT_EQ(Input::getAxis("Vertical"), 0.5f);
    EXPECT_FALSE(Input::setAxis("Vertical", kNaN));
    // The refused value leaves the earlier one in place.
    EXPECT_FLOAT_EQ(Input::getAxis("Vertical"), 0.5f);
    EXPECT_TRUE(Input::acceleration() == Vector3());
    EXPECT_TRUE(Input::setAcceleration(Vector3{0, -1, 0}));
    EXPECT_FALSE(Input::setAcceleration(Vector3{0, kNaN, 0}));
    EXPECT_TRUE(Input::acceleration() == Vector3(0, -1, 0));
    Engine::reset();
    EXPECT_TRUE(Input::acceleration() == Vector3());
    EXPECT_FLOAT_EQ(Input::getAxis("Horizontal"), 0);
}

TEST_F(InputTest, ScreenFacts) {
    EXPECT_EQ(Screen::orientation(), ScreenOrientation::LandscapeLeft);
    EXPECT_TRUE(Screen::safeArea().size() == Vector2(1280, 720));
    EXPECT_TRUE(Screen::setResolution(1920, 1080, true, 60));
    EXPECT_EQ(Screen::width(), 1920);
    EXPECT_TRUE(Screen::fullScreen());
    EXPECT_EQ(Screen::refreshRate(), 60);
    EXPECT_TRUE(Screen::safeArea().size() == Vector2(1920, 1080));  // follows the screen
    log.clear();
    EXPECT_FALSE(Screen::setResolution(0, 1080, false, 30));
    EXPECT_FALSE(Screen::setResolution(800, 600, false, -1));
    EXPECT_EQ(log.count(LogType::Error), 2u);
    // A refused call changes nothing at all: both calls passed false for full screen, yet the mode
    // and the width stay as they were.
    EXPECT_EQ(Screen::width(), 1920);
    EXPECT_TRUE(Screen::fullScreen());

    // This area ends at 80 + 1760 = 1840 and 1040, inside 1920 by 1080. The next one would end at
    // 80 + 1900 = 1980, so it is refused.
    EXPECT_TRUE(Screen::setSafeArea(Rect{80, 0, 1760, 1040}));
    EXPECT_FALSE(Screen::setSafeArea(Rect{80, 0, 1900, 1040}));  // past the right edge
    EXPECT_FALSE(Screen::setSafeArea(Rect{kNaN, 0, 10, 10}));
    Screen::setSize(1280, 720);  // a smaller screen cuts the set area
    // The set area reached 1840 by 1040 and is now cut to 1280 by 720. Its left edge stays at 80,
    // so the width shrinks to 1200.
    const Rect a = Screen::safeArea();
    EXPECT_FLOAT_EQ(a.x, 80);
    EXPECT_FLOAT_EQ(a.xMax(), 1280);
    EXPECT_FLOAT_EQ(a.yMax(), 720);
    Screen::resetSafeArea();
    EXPECT_FLOAT_EQ(Screen::safeArea().x, 0);

    Screen::setOrientation(ScreenOrientation::Portrait);
    EXPECT_EQ(Screen::orientation(), ScreenOrientation::Portrait);
    // A number outside the enum is ignored and the last valid orientation stays.
    Screen::setOrientation(static_cast<ScreenOrientation>(9));
    EXPECT_EQ(Screen::orientation(), ScreenOrientation::Portrait);
    Engine::reset();
    EXPECT_EQ(Screen::orientation(), ScreenOrientation::LandscapeLeft);
    EXPECT_FALSE(Screen::fullScreen());
}

}  // namespace
