// The move joystick driving a transform of its own: turn-and-move (the horizontal axis's driven
// transform faces the stick and walks forward, through its character controller when it has
// one), the axes' direct actions (each axis moves its driven transform along its world axis) and
// the camera following the joystick's target.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/CharacterController.h"
#include "engine/Engine.h"
#include "engine/Time.h"
#include "tests/battle/JoystickTestKit.h"

namespace {

class JoystickDriveTest : public ::testing::Test {
protected:
    void SetUp() override {
        Engine::reset();
        s.Build(JoystickType::Static);
        hero = SceneObject::create("Hero");
        Input::beginTouch(0, JoystickScreen::Screen(rest.x, rest.y));
        s.Frame();
    }
    void TearDown() override { Engine::reset(); }
    void Push(float dx, float dy) {
        Input::moveTouch(0, JoystickScreen::Screen(rest.x + dx, rest.y + dy));
        s.Frame();
    }
    Vector3 At() const { return hero->transform()->position(); }
    JoystickScreen s;
    SceneObject* hero = nullptr;
    const Vector2 rest{250 - 960, 310 - 540};
};

TEST_F(JoystickDriveTest, TurnAndMoveFacesTheStickAndWalksForward) {
    s.joy->isTurnAndMove = true;
    s.joy->tmSpeed = 5;
    s.joy->tmAdditionnalRotation = 10;
    s.joy->axisX.directTransform.reset(hero->transform());
    s.joy->axisY.directTransform.reset(hero->transform());  // ignored by turn-and-move
    Push(100, 0);  // full right: value (1, 0), the curve's end gives the whole speed
    const float dt = Time::deltaTime();
    ASSERT_GT(dt, 0);
    EXPECT_NEAR(hero->transform()->eulerAngles().y, 100, 1e-3);  // 90 + the extra 10
    const float yaw = 100 * 0.017453292f;
    EXPECT_NEAR(At().x, std::sin(yaw) * 5 * dt, 1e-4);
    EXPECT_NEAR(At().z, std::cos(yaw) * 5 * dt, 1e-4);

    // Half way up: the ease-in-out curve at the stick's length scales the speed.
    const Vector3 before = At();
    Push(0, 30);
    const float v = s.Axes().y;
    ASSERT_GT(v, 0);
    ASSERT_LT(v, 1);
    const float speed = s.joy->tmMoveCurve.evaluate(v) * 5;
    EXPECT_LT(speed, 5 * v);  // eased in below the straight line
    const Vector3 step = At() - before;
    EXPECT_NEAR(std::sqrt(step.x * step.x + step.z * step.z), speed * dt, 1e-4);

    // Released: nothing moves any more.
    Input::endTouch(0);
    s.Frame();
    const Vector3 rested = At();
    s.Frame();
    EXPECT_EQ(At().x, rested.x);
    EXPECT_EQ(At().z, rested.z);
}

TEST_F(JoystickDriveTest, TurnAndMoveWalksThroughACharacterControllerAndKeepsItsMoveInTheAir) {
    auto* cc = hero->add<CharacterController>();
    s.joy->isTurnAndMove = true;
    s.joy->tmSpeed = 4;
    s.joy->axisX.directTransform.reset(hero->transform());
    Push(0, 100);  // full up: faces +z; without the lock flag the controller walks in the air too
    const float dt = Time::deltaTime();
    EXPECT_NEAR(At().z, 4 * dt, 1e-4);
    EXPECT_EQ(cc->lastMotion().z, At().z);
    EXPECT_NEAR(s.joy->tmLastMove.z, 4, 1e-4);
    // Nothing under the controller: it is in the air, and with the lock flag the move it had
    // goes on after release.
    ASSERT_FALSE(cc->isGrounded());
    s.joy->isTmLockInJump = true;
    Input::endTouch(0);
    s.Frame();
    const float z = At().z;
    s.Frame();
    EXPECT_NEAR(At().z - z, 4 * Time::deltaTime(), 1e-4);
}

TEST_F(JoystickDriveTest, DirectActionsMoveEachAxissTransformByItsRules) {
    SceneObject* side = SceneObject::create("Side");
    s.joy->axisX.directTransform.reset(side->transform());
    s.joy->axisX.speed = 2;
    s.joy->axisY.directTransform.reset(hero->transform());
    s.joy->axisY.speed = 3;
    s.joy->axisY.actionOn = TouchAxisAction::Down;  // only in the frame the threshold is crossed
    Push(100, 0);
    const float dt = Time::deltaTime();
    // Horizontal, Press: every pushed frame along world x by value x speed x frame time.
    EXPECT_NEAR(side->transform()->position().x, 2 * dt, 1e-5);
    Push(100, 0);
    EXPECT_NEAR(side->transform()->position().x, 4 * dt, 1e-5);
    EXPECT_EQ(hero->transform()->position().z, 0);  // no vertical value

    // Vertical, Down: moves once, in the frame after the threshold was crossed (the action runs
    // before that frame's direction step marks the crossing), then no more while held.
    Push(0, 100);
    EXPECT_EQ(hero->transform()->position().z, 0);
    Push(0, 100);
    EXPECT_NEAR(hero->transform()->position().z, 3 * dt, 1e-5);
    Push(0, 100);
    EXPECT_NEAR(hero->transform()->position().z, 3 * dt, 1e-5);

    // Through a character controller in the air: with the lock flag the axis keeps its last move
    // after release.
    SceneObject* jumper = SceneObject::create("Jumper");
    jumper->add<CharacterController>();
    s.joy->axisX.directTransform.reset(jumper->transform());
    Push(100, 0);
    EXPECT_NEAR(jumper->transform()->position().x, 2 * dt, 1e-5);
    s.joy->axisX.isLockinJump = true;
    Input::endTouch(0);
    s.Frame();
    EXPECT_NEAR(jumper->transform()->position().x, 4 * dt, 1e-5);
    s.joy->axisX.directTransform.reset(side->transform());

    // A driven object that is gone drives nothing (and does not crash).
    Object::destroyImmediate(side);
    Input::beginTouch(0, JoystickScreen::Screen(rest.x, rest.y));
    s.Frame();
    Push(100, 0);
    EXPECT_EQ(s.joy->axisX.directTransform.get(), nullptr);
}

}  // namespace

namespace {

class JoystickCameraTest : public JoystickDriveTest {
protected:
    void SetUp() override {
        JoystickDriveTest::SetUp();
        camera = SceneObject::create("Camera");
        s.joy->cameraTransform.reset(camera->transform());
        s.joy->isTurnAndMove = true;
        s.joy->axisX.directTransform.reset(hero->transform());
    }
    // The camera looks straight at the hero.
    void ExpectLooksAtHero() const {
        Vector3 to = hero->transform()->position() - camera->transform()->position();
        const float len = std::sqrt(to.x * to.x + to.y * to.y + to.z * to.z);
        const Vector3 f = camera->transform()->forward();
        EXPECT_NEAR(f.x, to.x / len, 1e-3);
        EXPECT_NEAR(f.y, to.y / len, 1e-3);
        EXPECT_NEAR(f.z, to.z / len, 1e-3);
    }
    SceneObject* camera = nullptr;
};

TEST_F(JoystickCameraTest, FollowKeepsTheOffsetFromTheDrivenTransform) {
    s.joy->enableCamera = true;
    s.joy->cameraMode = TouchCameraMode::Follow;
    s.joy->cameraTargetMode = TouchCameraTarget::FromDirectActionAxisY;  // turn-and-move: axis X's
    s.joy->followOffset = Vector3{0, 4, -6};
    // The late step finds the target and follows it; the stick drives the hero at the end of the
    // frame, so the camera catches up in the next late step.
    Push(100, 0);
    Input::endTouch(0);
    s.Frame();
    EXPECT_EQ(s.joy->cameraLookAt.get(), hero->transform());
    const Vector3 h = hero->transform()->position();
    ASSERT_GT(h.x, 0);
    const Vector3 c = camera->transform()->position();
    EXPECT_NEAR(c.x, h.x, 1e-4);
    EXPECT_NEAR(c.y, h.y + 4, 1e-4);
    EXPECT_NEAR(c.z, h.z - 6, 1e-4);
    ExpectLooksAtHero();
}

TEST_F(JoystickCameraTest, SmoothFollowEasesBehindTheTargetAndANamedTargetIsFoundAgain) {
    s.joy->enableCamera = true;
    s.joy->cameraMode = TouchCameraMode::SmoothFollow;
    s.joy->cameraTargetMode = TouchCameraTarget::LinkOnTag;
    s.joy->camTargetTag = "Hero";
    s.joy->followDistance = 8;
    s.joy->followHeight = 3;
    s.joy->followRotationDamping = 1000;  // turns with the target within a frame
    s.joy->followHeightDamping = 1000;
    Push(100, 0);  // the hero faces +x and walks
    Input::endTouch(0);
    s.Frame();
    const Vector3 h = hero->transform()->position();
    const Vector3 c = camera->transform()->position();
    EXPECT_NEAR(c.x, h.x - 8, 1e-3);  // behind it along its facing
    EXPECT_NEAR(c.y, 3, 1e-3);
    EXPECT_NEAR(c.z, h.z, 1e-3);
    ExpectLooksAtHero();

    // Slow damping: the height eases part of the way in one frame.
    s.joy->followHeightDamping = 5;
    hero->transform()->setPosition(Vector3{h.x, 10, h.z});
    s.Frame();
    const float y = camera->transform()->position().y;
    EXPECT_GT(y, 3);
    EXPECT_LT(y, 13);

    // The hero goes; a new object of that name becomes the target in the next late step.
    Object::destroyImmediate(hero);
    s.Frame();
    EXPECT_EQ(s.joy->cameraLookAt.get(), nullptr);
    SceneObject* other = SceneObject::create("Hero");
    other->transform()->setPosition(Vector3{50, 0, 50});
    s.Frame();
    EXPECT_EQ(s.joy->cameraLookAt.get(), other->transform());
    hero = other;
    ExpectLooksAtHero();
}

}  // namespace
