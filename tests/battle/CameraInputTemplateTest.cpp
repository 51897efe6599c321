// The camera helpers as scenes and templates carry them: packed from a JSON source by the packer,
// read back from the bundle and copied as the asset manager copies templates.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "battle/BattleComponentTypes.h"
#include "battle/CameraRoadBezierDrawLine.h"
#include "battle/MouseInput.h"
#include "engine/AssetBundle.h"
#include "engine/Camera.h"
#include "engine/ComponentTypes.h"
#include "engine/Engine.h"
#include "engine/EngineLog.h"
#include "engine/FrameLoop.h"
#include "engine/SceneObject.h"
#include "engine/Screen.h"
#include "engine/Transform.h"
#include "tests/fixtures/PackedSource.h"

namespace fs = std::filesystem;

namespace {

// A battle camera at 30 degrees keeping the 1920 x 1080 framing and rendering depth; a child
// camera designed for 4:3; one with a broken design size; a (resting) camera road.
const char* kBattleCamera = R"({
  "name": "BattleCamera",
  "components": [
    {"type": "Camera", "fieldOfView": 30},
    {"type": "CameraScale"},
    {"type": "CameraTextureRenderMode"}],
  "children": [
    {"name": "Tablet", "components": [
        {"type": "Camera", "fieldOfView": 30},
        {"type": "CameraScale", "ManualWidth": 1024, "ManualHeight": 768}]},
    {"name": "Broken", "components": [
        {"type": "Camera", "fieldOfView": 30},
        {"type": "CameraScale", "ManualHeight": 0, "fieldOfView": 50}]},
    {"name": "Road", "active": false, "components": [
        {"type": "BezierDrawLine", "points": {"ref": "Road"}, "targetTransform": {"ref": "Tablet"},
         "shakePointNum": 2, "timeRestart": 1.5}]}]
})";

class CameraInputTemplateTest : public ::testing::Test {
protected:
    void SetUp() override {
        Engine::reset();
        BattleComponentTypes::Register();
        src.OneBundle("camera", "GameResources/camera/");
        src.Write("GameResources/camera/battlecamera.prefab", kBattleCamera);
    }
    void TearDown() override {
        AssetBundle::unloadAll();
        Engine::reset();
    }
    SceneObject* Template() { return src.Template("camera", "GameResources/camera/battlecamera.prefab"); }
    PackedSource src{"camera_template"};
    LogCapture log;
};

TEST_F(CameraInputTemplateTest, ATabletScreenWidensTheCopiedCameraAndItRendersDepth) {
    Screen::setSize(1024, 768);
    SceneObject* tpl = Template();
    ASSERT_TRUE(tpl);
    EXPECT_FALSE(log.contains(LogType::Warning, "is not registered"));
    EXPECT_TRUE(log.contains(LogType::Warning, "CameraScale ManualHeight must be above 0"));
    EXPECT_TRUE(log.contains(LogType::Warning, "CameraScale has no property \"fieldOfView\""));
    // The template rests: nothing is adjusted in it.
    EXPECT_FLOAT_EQ(tpl->get<Camera>()->fieldOfView(), 30);

    SceneObject* copy = SceneObject::copy(tpl);
    ASSERT_TRUE(copy);
    EXPECT_FALSE(log.contains(LogType::Warning, "cannot be copied"));
    auto* scale = copy->get<Saroq::CameraScale>();
    ASSERT_TRUE(scale);
    EXPECT_EQ(scale->_camera.get(), copy->get<Camera>());
    EXPECT_EQ(scale->ScreenWidth, 1024);
    // 4:3 is narrower than 16:9: h = 1440, so the view is 4/3 as tall and the sides stay in view.
    EXPECT_NEAR(copy->get<Camera>()->fieldOfView(), 40, 1e-4f);
    SceneObject* tablet = copy->transform()->childByName("Tablet")->sceneObject();
    EXPECT_NEAR(tablet->get<Camera>()->fieldOfView(), 30, 1e-4f);  // its own design shape
    SceneObject* broken = copy->transform()->childByName("Broken")->sceneObject();
    EXPECT_EQ(broken->get<Saroq::CameraScale>()->ManualHeight, 1080);
    EXPECT_NEAR(broken->get<Camera>()->fieldOfView(), 40, 1e-4f);

    // The road builder comes along, its references inside the copy.
    SceneObject* road = copy->transform()->childByName("Road")->sceneObject();
    auto* line = road->get<Saroq::BezierDrawLine>();
    ASSERT_TRUE(line);
    EXPECT_EQ(line->points.get(), road->transform());
    EXPECT_EQ(line->targetTransform.get(), tablet->transform());
    EXPECT_EQ(line->shakePointNum, 2);
    EXPECT_FLOAT_EQ(line->timeRestart, 1.5f);

    ASSERT_TRUE(copy->get<Saroq::CameraTextureRenderMode>());
    FrameLoop::step(0.02f);
    EXPECT_EQ(copy->get<Camera>()->depthTextureMode(), DepthTextureMode::Depth);
    EXPECT_EQ(tablet->get<Camera>()->depthTextureMode(), 0);

    // Turning to a 16:9 screen narrows the copy back to the stored view in the next frame.
    Screen::setSize(1920, 1080);
    FrameLoop::step(0.02f);
    EXPECT_NEAR(copy->get<Camera>()->fieldOfView(), 30, 1e-4f);
}

}  // namespace
