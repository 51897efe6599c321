// Input helpers around the battle camera: the wheel zoom within its height limits and lock, the
// field of view kept for other screen shapes, the depth-texture switch and the text-focus query.
#include <gtest/gtest.h>

#include "battle/CameraController.h"
#include "battle/MouseInput.h"
#include "engine/Camera.h"
#include "engine/Engine.h"
#include "engine/EventSystem.h"
#include "engine/FrameLoop.h"
#include "engine/Input.h"
#include "engine/SceneObject.h"
#include "engine/Screen.h"
#include "engine/Transform.h"

namespace {

using Saroq::CameraController;
using Saroq::CameraScale;
using Saroq::MouseInput;

// The height lock, speed and height target are static members of CameraController, so a value left
// by one test would reach the next. SetUp therefore gives all three a known value, and TearDown
// drops the lock again.
class CameraInputTest : public ::testing::Test {
protected:
    void SetUp() override {
        Engine::reset();
        CameraController::_locky = false;
        CameraController::_speed = 10;
        CameraController::__heighttarget = 0;
    }
    void TearDown() override {
        CameraController::_locky = false;
        Engine::reset();
    }
    // A rig pitched down 45 degrees at the given height with a wheel zoom on it.
    Transform* Rig(float height) {
        // Pitched down 45 degrees, the rig's forward axis points down as well as ahead, so a step
        // forward lowers the rig and a step back raises it.
        SceneObject* rig = SceneObject::create("cameraParentObj");
        rig->transform()->setPosition({0, height, 0});
        rig->transform()->setEulerAngles({45, 0, 0});
        rig->add<MouseInput>();
        return rig->transform();
    }
};

TEST_F(CameraInputTest, WheelMovesTheRigAlongItsViewWithinTheLimits) {
    struct Case {
        const char* name;
        float height, wheel, dt;
        // Signed: positive is a zoom in, down the view, and negative a zoom out.
        float wantForwardStep;  // along the rig's forward axis
    };
    // Away from the limits the step is 40 x wheel x dt, so wheel 1 over 0.01 s gives 0.4. The
    // limits are heights 4 and 18, and the cap is the height still left, used as the length of the
    // step: from 17.9 a step of 4 is cut to 0.1, which at 45 degrees raises the rig by only about
    // 0.07.
    const Case cases[] = {
        {"zoom out", 10, -1, 0.01f, -0.4f},
        {"zoom out capped near the top", 17.9f, -1, 0.1f, -0.1f},
        {"at the top", 18, -1, 0.1f, 0},
        {"zoom in", 10, 1, 0.01f, 0.4f},
        {"zoom in capped near the bottom", 4.2f, 1, 0.1f, 0.2f},
        {"at the bottom", 4, 1, 0.1f, 0},
        {"no wheel", 10, 0, 0.1f, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Engine::reset();
        // No rig in the table can reach height -1, so finding it afterwards proves that the target
        // was not written.
        CameraController::__heighttarget = -1;
        Transform* t = Rig(c.height);
        const Vector3 start = t->position();
        const Vector3 f = t->forward();
        Input::setAxis("Mouse ScrollWheel", c.wheel);
        FrameLoop::step(c.dt);
        // The length and the projection on the forward axis must both match, which rules out
        // sideways drift as well as a wrong sign.
        EXPECT_NEAR((t->position() - start).magnitude(), std::abs(c.wantForwardStep), 1e-4f);
        EXPECT_NEAR(Vector3::dot(t->position() - start, f), c.wantForwardStep, 1e-4f);
        // A zoom that moves the rig also stores the new height as the target, while a wheel at
        // rest or a rig at its limit leaves the target alone.
        EXPECT_FLOAT_EQ(CameraController::__heighttarget, c.wantForwardStep == 0 ? -1 : t->position().y);
    }
}

TEST_F(CameraInputTest, LockedHeightIgnoresTheWheel) {
    Transform* t = Rig(10);
    CameraController::_locky = true;
    // The target differs from the rig's height of 10, so a write by the wheel code would show.
    // Without the lock this wheel turn would move the rig back by 4.
    CameraController::__heighttarget = 7;
    Input::setAxis("Mouse ScrollWheel", -1);
    FrameLoop::step(0.1f);
    EXPECT_TRUE(t->position() == Vector3(0, 10, 0));
    EXPECT_FLOAT_EQ(CameraController::__heighttarget, 7);
}

TEST_F(CameraInputTest, FieldOfViewWidensOnlyOnNarrowerScreens) {
    struct Case {
        int w, h;
        // The height is first scaled to a width of 1920, and the view widens by that height over
        // 1080 when it is larger. 1024 x 768 becomes 1440, so 30 x 1440 / 1080 = 40; 2400 x 1080
        // becomes 864 and keeps 30.
        float fov;  // from a stored 30
    };
    // 1080 x 1920: h = round(1920 / 1080 x 1920) = 3413.
    for (const Case& c : {Case{2400, 1080, 30}, Case{1024, 768, 40}, Case{1920, 1080, 30},
                          Case{1080, 1920, 30 * 3413.0f / 1080}}) {
        Engine::reset();
        Screen::setSize(c.w, c.h);
        SceneObject* o = SceneObject::create("cam");
        Camera* cam = o->add<Camera>();
        // This has to come before CameraScale is added: the result is read below without a frame
        // in between, so the component must already find the 30 it scales from.
        cam->setFieldOfView(30);
        auto* s = o->add<CameraScale>();
        EXPECT_EQ(s->ScreenWidth, c.w);
        EXPECT_NEAR(cam->fieldOfView(), c.fov, 1e-3f) << c.w << "x" << c.h;
    }
    // A width change is noticed in the next frame; a height change alone is not.
    Screen::setSize(1920, 1080);
    // The camera left over from the loop's last case stands at about 94.8 degrees. Coming back to
    // exactly 30 shows that the scaling starts from the stored angle and not from the current one.
    FrameLoop::step(0.02f);
    Camera* cam = SceneObject::find("cam")->get<Camera>();
    EXPECT_NEAR(cam->fieldOfView(), 30, 1e-4f);
    Screen::setSize(1920, 1440);
    FrameLoop::step(0.02f);
    // By the formula 1920 x 1440 would give 40, but the width is unchanged, so nothing is
    // recomputed.
    EXPECT_NEAR(cam->fieldOfView(), 30, 1e-4f);
    Screen::setSize(1024, 768);
    FrameLoop::step(0.02f);
    EXPECT_NEAR(cam->fieldOfView(), 40, 1e-4f);
}

TEST_F(CameraInputTest, DepthTextureModeIsSetWhenStarted) {
    SceneObject* o = SceneObject::create("cam");
    Camera* cam = o->add<Camera>();
    o->add<Saroq::CameraTextureRenderMode>();
    SceneObject::create("plain")->add<Saroq::CameraTextureRenderMode>();  // no camera: nothing
    FrameLoop::step(0.02f);
    EXPECT_EQ(cam->depthTextureMode(), DepthTextureMode::Depth);
}

TEST_F(CameraInputTest, TextFocusNeedsASelectedInputField) {
    // Three ways to have no text focus: no event system at all, an event system with nothing
    // selected, and a selected object that carries no input field.
    EXPECT_FALSE(Saroq::KeyboardCheck::IsFocusOnInputText());
    auto* es = SceneObject::create("EventSystem")->add<EventSystem>();
    EXPECT_FALSE(Saroq::KeyboardCheck::IsFocusOnInputText());
    es->setSelected(SceneObject::create("button"));
    EXPECT_FALSE(Saroq::KeyboardCheck::IsFocusOnInputText());
}

TEST_F(CameraInputTest, HeldKeysGiveTheFreeLookDirection) {
    EXPECT_TRUE(CameraController::GetInputTranslationDirection() == Vector3());
    Input::setKey(KeyCode::W, true);
    Input::setKey(KeyCode::D, true);
    Input::setKey(KeyCode::E, true);
    // D adds to x, E to y and W to z. The sum is not normalised, so three held keys give (1, 1,
    // 1).
    EXPECT_TRUE(CameraController::GetInputTranslationDirection() == Vector3(1, 1, 1));
    // D and E stay held from above. Q cancels E, which leaves y at 0, and S alone now drives z to
    // -1.
    Input::setKey(KeyCode::S, true);
    Input::setKey(KeyCode::W, false);
    Input::setKey(KeyCode::Q, true);
    EXPECT_TRUE(CameraController::GetInputTranslationDirection() == Vector3(1, 0, -1));
}

}  // namespace
