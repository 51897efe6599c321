// The move joystick driven by injected touches through the event system: static and dynamic
// capture, the thumb's travel and the axis values, the dead zone, bounds, release paths and the
// touch queries.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/Engine.h"
#include "engine/EngineLog.h"
#include "kits/touch/TouchControl.h"
#include "tests/battle/JoystickTestKit.h"

namespace {

class TouchJoystickTest : public ::testing::Test {
protected:
    void SetUp() override { Engine::reset(); }
    void TearDown() override { Engine::reset(); }
    JoystickScreen s;
    LogCapture log;
    // The rest position: 250 and 310 canvas units from the left and bottom edges.
    const Vector2 rest{250 - 960, 310 - 540};
};

TEST_F(TouchJoystickTest, AStaticJoystickFollowsAFingerThatBeganOnItsThumb) {
    s.Build(JoystickType::Static);
    ASSERT_FLOAT_EQ(s.joy->resetPosition.x, rest.x);
    ASSERT_FLOAT_EQ(s.joy->resetPosition.y, rest.y);
    EXPECT_FLOAT_EQ(s.joy->GetRadius(), 61);  // (200 - 80) / 2 + 1

    Input::beginTouch(3, JoystickScreen::Screen(rest.x, rest.y));
    s.Frame();
    EXPECT_EQ(s.joy->fingerId, 3);
    EXPECT_EQ(s.joy->pointId, 3);
    EXPECT_TRUE(s.joy->beginOnDrag);
    EXPECT_EQ(s.Events(), "touchStart");

    // 100 units to the right: clamped to the radius, a full horizontal push.
    Input::moveTouch(3, JoystickScreen::Screen(rest.x + 100, rest.y));
    s.Frame();
    EXPECT_FLOAT_EQ(s.thumb->anchoredPosition().x, 61);
    EXPECT_FLOAT_EQ(s.thumb->anchoredPosition().y, 0);
    EXPECT_FLOAT_EQ(s.joy->tmpAxis.x, 1);
    EXPECT_FLOAT_EQ(s.Axes().x, 1);
    EXPECT_FLOAT_EQ(s.Axes().y, 0);
    EXPECT_TRUE(s.joy->IsInJoystickCtrl());
    EXPECT_EQ(s.Events(), "moveStart");

    // Diagonal, part way: floored offsets, dead value 0.1 taken out.
    Input::moveTouch(3, JoystickScreen::Screen(rest.x + 30.7f, rest.y - 20.2f));
    s.Frame();
    EXPECT_FLOAT_EQ(s.thumb->anchoredPosition().x, 30);
    EXPECT_FLOAT_EQ(s.thumb->anchoredPosition().y, -21);
    EXPECT_NEAR(s.Axes().x, (30.0f / 61 - 0.1f) / 0.9f, 1e-5);
    EXPECT_NEAR(s.Axes().y, -(21.0f / 61 - 0.1f) / 0.9f, 1e-5);

    // Lifted over the joystick: the pointer-up comes while the finger is still listed, so the
    // release happens at the poll; move end and touch up fire once.
    Input::endTouch(3);
    s.Frame();
    EXPECT_EQ(s.Events(), "moveEnd touchUp");
    EXPECT_FALSE(s.joy->IsInJoystickCtrl());
    EXPECT_FLOAT_EQ(s.thumb->anchoredPosition().x, 0);
    EXPECT_EQ(s.joy->fingerId, TouchControl::kNoId);
    s.Frame();
    s.Frame();
    EXPECT_EQ(s.Events(), "");
}

TEST_F(TouchJoystickTest, AStaticJoystickIgnoresATouchThatBeganOutsideItsThumbRectAndArea) {
    s.Build(JoystickType::Static, /*withArea=*/false);
    // Inside the activation area (full screen) but over nothing of the joystick.
    Input::beginTouch(1, JoystickScreen::Screen(300, 200));
    s.Frame();
    // Dragged over the joystick afterwards: still not its finger.
    Input::moveTouch(1, JoystickScreen::Screen(rest.x + 40, rest.y));
    s.Frame();
    Input::moveTouch(1, JoystickScreen::Screen(rest.x + 50, rest.y));
    s.Frame();
    EXPECT_FALSE(s.joy->IsInJoystickCtrl());
    EXPECT_FLOAT_EQ(s.thumb->anchoredPosition().x, 0);
    EXPECT_EQ(s.Events().find("moveStart"), std::string::npos);
    // A second finger on the thumb while the first is held is ignored as well.
    Input::beginTouch(2, JoystickScreen::Screen(rest.x, rest.y));
    s.Frame();
    Input::moveTouch(2, JoystickScreen::Screen(rest.x, rest.y + 50));
    s.Frame();
    EXPECT_FALSE(s.joy->IsInJoystickCtrl());
    Input::endTouch(1);
    Input::endTouch(2);
    s.Frame();
    s.Frame();
    // Once both are gone a touch on the thumb is taken again.
    Input::beginTouch(4, JoystickScreen::Screen(rest.x, rest.y));
    s.Frame();
    Input::moveTouch(4, JoystickScreen::Screen(rest.x, rest.y + 50));
    s.Frame();
    EXPECT_GT(s.Axes().y, 0.5f);
}

TEST_F(TouchJoystickTest, AStaticJoystickIsDrivenFromItsTouchArea) {
    s.Build(JoystickType::Static);
    // Began on the area, 300 units right of the joystick: the thumb points at the finger.
    Input::beginTouch(0, JoystickScreen::Screen(rest.x + 300, rest.y));
    s.Frame();
    EXPECT_TRUE(s.joy->isStaticDownAreaMove);
    EXPECT_FALSE(s.joy->isStaticDownMove);
    Input::moveTouch(0, JoystickScreen::Screen(rest.x + 300, rest.y + 1));
    s.Frame();
    EXPECT_NEAR(s.thumb->anchoredPosition().x, 61, 1e-3);
    EXPECT_NEAR(s.Axes().x, 1, 1e-4);
    // Cancelled by the system: released like a lift.
    Input::cancelTouch(0);
    s.Frame();
    EXPECT_FALSE(s.joy->IsInJoystickCtrl());
    EXPECT_NE(s.Events().find("touchUp"), std::string::npos);
}

TEST_F(TouchJoystickTest, TheDeadValueOfTheNamedAxesShapesTheValues) {
    s.Build(JoystickType::Static);
    TouchAxis* h = TouchControl::FindAxis("Horizontal");
    ASSERT_EQ(h, &s.joy->axisX);
    EXPECT_EQ(TouchControl::FindAxis("Vertical"), &s.joy->axisY);
    EXPECT_EQ(TouchControl::FindAxis("Jump"), nullptr);
    ASSERT_TRUE(h->SetDeadValue(0.5f));
    // Refused: the value keeps 0.5.
    for (float bad : {1.0f, 1.5f, -0.1f, NAN}) EXPECT_FALSE(h->SetDeadValue(bad));
    EXPECT_FLOAT_EQ(h->DeadValue(), 0.5f);

    struct Case {
        float dx;
        float value;
    } cases[] = {
        {20, 0}, {30, 0}, {45, (45.0f / 61 - 0.5f) / 0.5f}, {-45, -(45.0f / 61 - 0.5f) / 0.5f}, {200, 1}};
    Input::beginTouch(0, JoystickScreen::Screen(rest.x, rest.y));
    s.Frame();
    for (const Case& c : cases) {
        Input::moveTouch(0, JoystickScreen::Screen(rest.x + c.dx, rest.y));
        s.Frame();
        EXPECT_NEAR(s.Axes().x, c.value, 1e-5) << c.dx;
        EXPECT_EQ(s.joy->IsInJoystickCtrl(), c.value != 0) << c.dx;
    }
}

TEST_F(TouchJoystickTest, ADynamicJoystickMovesUnderTheFingerWithinItsBounds) {
    s.Build(JoystickType::Dynamic);
    s.joy->SetBoundPositionX(20);
    s.joy->SetBoundPositionY(20);
    // Within the bounds: the joystick goes to the finger.
    Input::beginTouch(0, JoystickScreen::Screen(-700, -400));
    s.Frame();
    EXPECT_TRUE(s.joy->isDynamicDown);
    EXPECT_FALSE(s.joy->islimit);
    EXPECT_FLOAT_EQ(s.joy->cachedRectTransform()->anchoredPosition().x, -700);
    EXPECT_FLOAT_EQ(s.joy->cachedRectTransform()->anchoredPosition().y, -400);
    Input::moveTouch(0, JoystickScreen::Screen(-700, -360));
    s.Frame();
    EXPECT_FLOAT_EQ(s.thumb->anchoredPosition().y, 40);
    EXPECT_NEAR(s.Axes().y, (40.0f / 61 - 0.1f) / 0.9f, 1e-5);
    // Released: back to the rest position.
    Input::endTouch(0);
    s.Frame();
    s.Frame();
    EXPECT_FALSE(s.joy->isDynamicDown);
    EXPECT_FLOAT_EQ(s.joy->cachedRectTransform()->anchoredPosition().x, rest.x);
    EXPECT_FALSE(s.joy->IsInJoystickCtrl());
    EXPECT_EQ(s.Events(), "touchStart moveStart moveEnd touchUp");

    // Beyond the bounds (left and below): the joystick stays, the thumb points at the finger.
    Input::beginTouch(1, JoystickScreen::Screen(-950, -530));
    s.Frame();
    EXPECT_TRUE(s.joy->islimit);
    EXPECT_FLOAT_EQ(s.joy->cachedRectTransform()->anchoredPosition().x, rest.x);
    Input::moveTouch(1, JoystickScreen::Screen(-949, -530));
    s.Frame();
    const Vector2 t = s.thumb->anchoredPosition();
    EXPECT_NEAR(std::sqrt(t.x * t.x + t.y * t.y), 61, 1e-3);
    EXPECT_LT(t.x, 0);
    EXPECT_LT(t.y, 0);
    // A finger resting exactly on the canvas centre gives no position: the thumb stays.
    Input::moveTouch(1, JoystickScreen::Screen(0, 0));
    s.Frame();
    EXPECT_FLOAT_EQ(s.thumb->anchoredPosition().x, t.x);
    Input::endTouch(1);
    s.Frame();
    s.Frame();
    EXPECT_FALSE(s.joy->islimit);
    EXPECT_FLOAT_EQ(s.thumb->anchoredPosition().x, 0);
}

TEST_F(TouchJoystickTest, HidingDeactivatingOrDisablingReleasesTheStick) {
    s.Build(JoystickType::Static);
    auto push = [&](int finger) {
        Input::beginTouch(finger, JoystickScreen::Screen(rest.x, rest.y));
        s.Frame();
        Input::moveTouch(finger, JoystickScreen::Screen(rest.x + 60, rest.y));
        s.Frame();
        ASSERT_TRUE(s.joy->IsInJoystickCtrl());
        s.Events();
    };
    push(0);
    s.joy->setActivated(false);
    EXPECT_FALSE(s.joy->IsInJoystickCtrl());
    EXPECT_EQ(s.Events(), "");  // not a real release: no listeners
    Input::endTouch(0);
    s.Frame();
    s.Frame();
    s.joy->setActivated(true);

    push(1);
    s.joy->setEnabled(false);
    EXPECT_FALSE(s.joy->IsInJoystickCtrl());
    EXPECT_EQ(s.Events(), "moveEnd touchUp");
    EXPECT_EQ(s.joy->fingerId, TouchControl::kNoId);
}

TEST_F(TouchJoystickTest, NoReturnThumbStaysWhileTheValuesReturn) {
    s.Build(JoystickType::Static);
    s.joy->SetIsNoReturnThumb(true);
    Input::beginTouch(0, JoystickScreen::Screen(rest.x, rest.y));
    s.Frame();
    Input::moveTouch(0, JoystickScreen::Screen(rest.x - 30, rest.y));
    s.Frame();
    Input::endTouch(0);
    s.Frame();
    s.Frame();
    EXPECT_FLOAT_EQ(s.thumb->anchoredPosition().x, -30);
    EXPECT_FLOAT_EQ(s.Axes().x, 0);
    EXPECT_FLOAT_EQ(s.joy->noReturnOffset.x, -30);
}

TEST_F(TouchJoystickTest, KeySimulationPushesTheThumbFromTheNamedInputAxes) {
    s.Build(JoystickType::Static);
    Input::setAxis("Vertical", -1);
    s.Frame();
    EXPECT_FLOAT_EQ(s.thumb->anchoredPosition().y, -61);
    EXPECT_FLOAT_EQ(s.Axes().y, -1);
    Input::setAxis("Vertical", 0);
    s.Frame();
    EXPECT_FALSE(s.joy->IsInJoystickCtrl());
    EXPECT_EQ(s.Events(), "moveStart moveEnd");
}

TEST_F(TouchJoystickTest, DirectionEventsFireWhenAnAxisCrossesItsThreshold) {
    s.Build(JoystickType::Static);
    int downRight = 0, pressRight = 0, downUp = 0;
    s.joy->OnDownRight.addListener([&] { ++downRight; });
    s.joy->OnPressRight.addListener([&] { ++pressRight; });
    s.joy->OnDownUp.addListener([&] { ++downUp; });
    Input::beginTouch(0, JoystickScreen::Screen(rest.x, rest.y));
    s.Frame();
    Input::moveTouch(0, JoystickScreen::Screen(rest.x + 61, rest.y));
    s.Frame();
    EXPECT_EQ(downRight, 1);
    EXPECT_EQ(s.joy->axisX.axisState, static_cast<int>(JoystickAxisState::DownRight));
    Input::moveTouch(0, JoystickScreen::Screen(rest.x + 60, rest.y));
    s.Frame();
    EXPECT_EQ(pressRight, 1);
    EXPECT_EQ(s.joy->axisX.axisState, static_cast<int>(JoystickAxisState::PressRight));
    EXPECT_EQ(downUp, 0);
}

TEST_F(TouchJoystickTest, TouchQueriesAndTapCounts) {
    s.Build(JoystickType::Static);
    EXPECT_FALSE(s.joy->IsTapCount(-11));
    EXPECT_FALSE(s.joy->IsTapCount(-1));  // no touch at all
    s.joy->SetTapCount(0);
    EXPECT_EQ(s.joy->tapIdx, 0);
    Input::beginTouch(7, Vector2{100, 100});
    s.Frame();
    EXPECT_TRUE(s.joy->IsTapCount(-1));
    EXPECT_TRUE(s.joy->IsTapCount(-2));
    s.joy->SetTapCount(0);
    EXPECT_EQ(s.joy->tapIdx, 1);
    EXPECT_TRUE(s.joy->IsTapCount(0));
    // Indexes past the list read nothing.
    s.joy->SetTapCount(5);
    EXPECT_EQ(s.joy->tapIdx, 0);
    EXPECT_FALSE(s.joy->IsTapCount(5));
    EXPECT_EQ(TouchJoystick::GetTouchCount(), 1);
    EXPECT_TRUE(TouchJoystick::IsTouchID(7));
    EXPECT_FALSE(TouchJoystick::IsTouchIdStateEnd(7));
    Touch t;
    EXPECT_FALSE(s.joy->GetTouchByFingerID(8, t));
    EXPECT_EQ(t.fingerId, TouchControl::kNoId);
    EXPECT_TRUE(s.joy->GetTouchByFingerID(7, t));
    EXPECT_EQ(t.fingerId, 7);
}

TEST_F(TouchJoystickTest, RestPositionAndRadiusRules) {
    s.Build(JoystickType::Static);
    s.joy->SetResetPositionX(15);
    s.joy->SetResetPositionY(-5);
    EXPECT_FLOAT_EQ(s.joy->cachedRectTransform()->anchoredPosition().x, rest.x + 15);
    EXPECT_FLOAT_EQ(s.joy->cachedRectTransform()->anchoredPosition().y, rest.y - 5);
    s.joy->radiusBase = RadiusBase::Height;
    EXPECT_FLOAT_EQ(s.joy->GetRadius(), 61);
    EXPECT_FLOAT_EQ(s.joy->GetRadius1(), 100);
    s.joy->radiusBase = RadiusBase::UserDefined;
    s.joy->radiusBaseValue = 0;  // no travel: the stick reads centred, never a division by zero
    Input::beginTouch(0, JoystickScreen::Screen(rest.x + 15, rest.y - 5));
    s.Frame();
    Input::moveTouch(0, JoystickScreen::Screen(rest.x + 80, rest.y));
    s.Frame();
    EXPECT_FALSE(s.joy->IsInJoystickCtrl());
    EXPECT_TRUE(std::isfinite(s.joy->tmpAxis.x));
}

}  // namespace
