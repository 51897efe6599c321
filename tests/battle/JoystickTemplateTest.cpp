// The move joystick as templates carry it: packed from a JSON source, read back from the bundle,
// copied as the asset manager copies templates, and pushed by injected touches on the copy.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "battle/BattleComponentTypes.h"
#include "battle/TouchJoystick.h"
#include "battle/TouchJoystickArea.h"
#include "engine/AssetBundle.h"
#include "engine/Engine.h"
#include "engine/EngineLog.h"
#include "engine/FrameLoop.h"
#include "engine/Input.h"
#include "engine/RectTransform.h"
#include "engine/SceneObject.h"
#include "engine/Screen.h"
#include "tests/fixtures/PackedSource.h"

namespace fs = std::filesystem;

namespace {

// A 1920 x 1080 battle screen: an event system, a touch area over the left half, a static
// joystick that drives "Hero" by turn-and-move, and a second joystick with broken values.
const char* kScreen = R"({
  "name": "Screen",
  "children": [
    {"name": "EventSystem", "components": [{"type": "EventSystem"}, {"type": "PointerInputModule"}]},
    {"name": "Hero"},
    {"name": "Camera"},
    {"name": "Canvas", "components": [
        {"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [0, 0],
         "anchoredPosition": [960, 540], "sizeDelta": [1920, 1080]},
        {"type": "Canvas"}],
     "children": [
        {"name": "Area", "components": [
            {"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [0.5, 1], "sizeDelta": [0, 0]},
            {"type": "Image"},
            {"type": "TouchJoystickArea", "joystick": {"ref": "Canvas/Joystick"}}]},
        {"name": "Joystick", "components": [
            {"type": "RectTransform", "anchorMin": [0.5, 0.5], "anchorMax": [0.5, 0.5],
             "sizeDelta": [200, 200]},
            {"type": "Image"},
            {"type": "CanvasGroup"},
            {"type": "TouchJoystick", "joystickType": 1, "thumb": {"ref": "Canvas/Joystick/thumb"},
             "radiusBase": 2, "radiusBaseValue": 50, "isTurnAndMove": true, "tmSpeed": 6,
             "horizontalDirectAction": {"ref": "Hero"}, "horizontalDeadValue": 0.2,
             "verticalThreshold": 0.3, "verticalInverted": true, "verticalActionOn": 0,
             "enableCamera": true, "camera": {"ref": "Camera"}, "cameraTargetMode": 2,
             "followDistance": 8, "followHeight": 3}],
         "children": [
            {"name": "thumb", "components": [
                {"type": "RectTransform", "anchorMin": [0.5, 0.5], "anchorMax": [0.5, 0.5],
                 "sizeDelta": [80, 80]},
                {"type": "Image"}]}]},
        {"name": "Broken", "active": false, "components": [
            {"type": "RectTransform"},
            {"type": "TouchJoystick", "joystickType": 7, "radiusBase": -1, "horizontalDeadValue": 1,
             "tmSpeed": "fast", "thumb": {"ref": "Hero"}, "wobble": true}]}]}]
})";

// Runs a screen through the whole template path: the JSON in kScreen is written as a prefab
// source, Template() gives the tree read from the bundle, and the tests examine either that tree
// or a copy of it. Object names, paths and numbers in the tests come from kScreen, so the two must
// change together.
class JoystickTemplateTest : public ::testing::Test {
protected:
    // The component types are registered before Template() is called, because the JSON names
    // components by string. The screen size matches the canvas, 1920 x 1080, so one canvas unit is
    // one touch pixel.
    void SetUp() override {
        Engine::reset();
        BattleComponentTypes::Register();
        Screen::setSize(1920, 1080);
        src.OneBundle("ui", "GameResources/ui/");
        src.Write("GameResources/ui/screen.prefab", kScreen);
    }
    void TearDown() override {
        AssetBundle::unloadAll();
        Engine::reset();
    }
    SceneObject* Template() { return src.Template("ui", "GameResources/ui/screen.prefab"); }
    // Paths start below o and leave out its own name: "Canvas/Joystick" is looked up from the
    // "Screen" root. An unknown path gives null, which the tests dereference unchecked, so a
    // renamed object in kScreen must be renamed here too.
    static SceneObject* Child(SceneObject* o, const std::string& path) {
        Transform* t = o->transform()->find(path);
        return t ? t->sceneObject() : nullptr;
    }
    PackedSource src{"joystick_template"};
    // As a member it exists before SetUp runs, so it also catches what is logged while the
    // template is read.
    LogCapture log;
};

TEST_F(JoystickTemplateTest, ACopiedScreenCarriesAWorkingJoystickWithItsSettings) {
    SceneObject* tpl = Template();
    ASSERT_TRUE(tpl);
    SceneObject* copy = SceneObject::copy(tpl);
    ASSERT_TRUE(copy);
    // Neither message may appear: each would mean that a component was lost on the way from the
    // JSON to the copy.
    EXPECT_FALSE(log.contains(LogType::Warning, "cannot be copied"));
    EXPECT_FALSE(log.contains(LogType::Warning, "is not registered"));

    auto* joy = Child(copy, "Canvas/Joystick")->get<TouchJoystick>();
    ASSERT_TRUE(joy);
    SceneObject* hero = Child(copy, "Hero");
    // References point into the copy, not into the template.
    EXPECT_EQ(joy->thumb.get(), Child(copy, "Canvas/Joystick/thumb")->transform());
    EXPECT_EQ(joy->axisX.directTransform.get(), hero->transform());
    EXPECT_EQ(Child(copy, "Canvas/Area")->get<TouchJoystickArea>()->joystick.get(), joy);
    // The enum fields travel as plain numbers: joystickType 1 is Static, radiusBase 2 is
    // UserDefined and verticalActionOn 0 is Down. Reordering those enums would change what
    // existing sources mean.
    EXPECT_EQ(joy->joystickType, JoystickType::Static);
    EXPECT_EQ(joy->radiusBase, RadiusBase::UserDefined);
    // With a user-defined base the radius is radiusBaseValue, 50, and doesn't follow from the 200
    // x 200 rect.
    EXPECT_FLOAT_EQ(joy->GetRadius(), 50);
    EXPECT_FLOAT_EQ(joy->axisX.DeadValue(), 0.2f);
    // The source sets no vertical dead value, so this is the default; the horizontal 0.2 must not
    // leak into the other axis.
    EXPECT_FLOAT_EQ(joy->axisY.DeadValue(), 0.1f);
    EXPECT_FLOAT_EQ(joy->axisY.axisThreshold, 0.3f);
    EXPECT_TRUE(joy->axisY.invertedAxis);
    EXPECT_EQ(joy->axisY.actionOn, TouchAxisAction::Down);
    EXPECT_EQ(joy->axisX.actionOn, TouchAxisAction::Press);

    // Started, the joystick places the copy's camera behind and above the copy's hero.
    FrameLoop::step(0.02f);
    // The source names no look-at target, only cameraTargetMode 2, so the hero is found during
    // this step.
    EXPECT_EQ(joy->cameraLookAt.get(), hero->transform());
    const Vector3 cam = Child(copy, "Camera")->transform()->position();
    // The hero still stands at the origin facing +z: followHeight 3 gives y = 3, and
    // followDistance 8 behind it gives z = 0 - 8 = -8.
    EXPECT_NEAR(cam.y, 3, 1e-4);
    EXPECT_NEAR(cam.z, -8, 1e-4);

    // A finger on the stick (at rest 250 x 310 pixels from the bottom left) pushed to the right:
    // the copy's stick reads it and turns the copy's hero.
    const Vector2 start{250, 310};
    Input::beginTouch(0, start);
    // The press gets a frame of its own, so the finger lands on the resting stick first and the
    // next frame sees it dragged away.
    FrameLoop::step(0.02f);
    Input::moveTouch(0, Vector2{start.x + 120, start.y});
    FrameLoop::step(0.02f);
    // The finger moved 120 pixels against a radius of 50, so the value is capped at 1 instead of
    // reaching 120 / 50 = 2.4.
    EXPECT_FLOAT_EQ(joy->axisX.axisValue, 1);
    EXPECT_FLOAT_EQ(joy->axisY.axisValue, 0);
    // Stick to the right means a yaw of 90 degrees, so walking forward moves the hero along +x,
    // which the next check confirms by sign only.
    EXPECT_NEAR(hero->transform()->eulerAngles().y, 90, 1e-3);
    EXPECT_GT(hero->transform()->position().x, 0);
    // The template's hero rests.
    EXPECT_EQ(Child(tpl, "Hero")->transform()->position().x, 0);
    Input::endTouch(0);
    FrameLoop::step(0.02f);
    EXPECT_FALSE(joy->IsInJoystickCtrl());
}

// Reads the "Broken" joystick straight from the template, with no copy and no frame step: the
// values are already rejected when the source is read. That object is inactive in the source.
TEST_F(JoystickTemplateTest, BadValuesKeepTheDefaultsWithAWarningEach) {
    SceneObject* tpl = Template();
    ASSERT_TRUE(tpl);
    auto* broken = Child(tpl, "Canvas/Broken")->get<TouchJoystick>();
    ASSERT_TRUE(broken);
    // An out-of-range 7 falls back to the default, Static, which is number 1, so it isn't clamped
    // to the nearest valid entry.
    EXPECT_EQ(broken->joystickType, JoystickType::Static);
    EXPECT_EQ(broken->radiusBase, RadiusBase::Width);
    EXPECT_FLOAT_EQ(broken->axisX.DeadValue(), 0.1f);
    EXPECT_FLOAT_EQ(broken->tmSpeed, 10);
    EXPECT_EQ(broken->thumb.get(), nullptr);  // "Hero" is no rect transform
    // Each text names the component, the property and, for numbers, the rejected value, so a
    // reworded message must be changed here as well.
    for (const char* text :
         {"TouchJoystick joystickType 7 is out of range", "TouchJoystick radiusBase -1 is out of range",
          "TouchJoystick has no property \"wobble\"", "TouchJoystick thumb names an object without one"})
        EXPECT_TRUE(log.contains(LogType::Warning, text)) << text;
    // The dead value is refused by the axis itself, which logs an error under its own name,
    // "Horizontal", where the checks above expect warnings.
    EXPECT_TRUE(log.contains(LogType::Error, "touch axis \"Horizontal\": dead value 1.000000 refused"));
}

}  // namespace
