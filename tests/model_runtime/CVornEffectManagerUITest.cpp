// The model viewer's controls on a viewer scene holding an imported hero: the buttons found under
// the canvas are wired once the controls run, the camera button puts the main camera back, the
// restart button leaves the scene as it was.
#include "engine/Camera.h"
#include "engine/EventSystem.h"
#include "engine/PointerEventData.h"
#include "engine/Quaternion.h"
#include "engine/Selectable.h"
#include "model_runtime/CVornEffectManagerUI.h"
#include "tests/model_runtime/ModelFixture.h"

namespace {

class ModelViewerTest : public ModelRuntimeTest {
protected:
    // Root > hero copy; UICanvas > Button_ReCamera, Button_ReStart, an inactive panel holding a
    // second Button_ReCamera; a main camera off its viewing place; the controls.
    void BuildScene(bool withCanvas = true) {
        Import(Hero());
        root = SceneObject::create("Root");
        SceneObject* hero = SceneObject::copy(tpl, root->transform());
        hero->setActive(true);
        model = hero->get<CVornManager>();
        SceneObject* canvas = SceneObject::create(withCanvas ? "UICanvas" : "OtherCanvas");
        reCamera = SceneObject::create("Button_ReCamera", canvas->transform())->add<Button>();
        reStart = SceneObject::create("Button_ReStart", canvas->transform())->add<Button>();
        SceneObject* panel = SceneObject::create("Panel", canvas->transform());
        hiddenReCamera = SceneObject::create("Button_ReCamera", panel->transform())->add<Button>();
        panel->setActive(false);
        SceneObject* camObject = SceneObject::create("Main Camera");
        camera = camObject->add<Camera>();
        camera->setMain(true);
        camObject->transform()->setPosition({5, 6, 7});
        camObject->transform()->setRotation(Quaternion::euler({0, 90, 0}));
        ui = SceneObject::create("Viewer")->add<CVornEffectManagerUI>();
        Frames(2);
    }

    static void Click(Button* b) {
        PointerEventData data;
        b->onPointerClick(data);
    }

    static void ExpectNear(const Vector3& a, const Vector3& b) {
        EXPECT_NEAR(a.x, b.x, 1e-5f);
        EXPECT_NEAR(a.y, b.y, 1e-5f);
        EXPECT_NEAR(a.z, b.z, 1e-5f);
    }

    SceneObject* root = nullptr;
    CVornManager* model = nullptr;
    Button* reCamera = nullptr;
    Button* reStart = nullptr;
    Button* hiddenReCamera = nullptr;
    Camera* camera = nullptr;
    CVornEffectManagerUI* ui = nullptr;
};

TEST_F(ModelViewerTest, CameraButtonPutsTheMainCameraBackOnceAndForAll) {
    BuildScene();
    EXPECT_EQ(ui->goRoot.get(), root);
    ASSERT_NE(ui->UICanvas.get(), nullptr);
    EXPECT_EQ(reCamera->onClick().listenerCount(), 1u);
    EXPECT_EQ(reStart->onClick().listenerCount(), 1u);
    EXPECT_EQ(hiddenReCamera->onClick().listenerCount(), 0u);  // inactive when the buttons were wired

    const Quaternion want = Quaternion::euler({30, 0, 0});
    for (int press = 1; press <= 2; ++press) {
        SCOPED_TRACE(press);
        Click(reCamera);
        ExpectNear(camera->transform()->position(), {0, 2, -2});
        EXPECT_NEAR(std::abs(Quaternion::dot(camera->transform()->rotation(), want)), 1.0f, 1e-6f);
        ExpectNear(camera->transform()->forward(), want * Vector3{0, 0, 1});
        Frame();
    }
    // Wiring happens once: later frames add no listeners.
    EXPECT_EQ(reCamera->onClick().listenerCount(), 1u);
}

TEST_F(ModelViewerTest, RestartButtonLeavesTheModelsAndCameraAlone) {
    BuildScene();
    model->SetAnimImmediate("attack", 0, 0, 0, 1, nullptr);
    Frames(3);
    Transform* spine = model->GetBondTransByName("Bip001 Spine1");
    ASSERT_NE(spine, nullptr);
    const std::string action = model->GetCurAnim();
    const Quaternion pose = spine->localRotation();
    const Vector3 cameraAt = camera->transform()->position();
    Click(reStart);
    EXPECT_EQ(model->GetCurAnim(), action);
    EXPECT_EQ(spine->localRotation(), pose);
    EXPECT_EQ(camera->transform()->position(), cameraAt);
    // The model plays on as before.
    Frame();
    EXPECT_EQ(model->GetCurAnim(), action);
    EXPECT_NE(spine->localRotation(), pose);
}

TEST_F(ModelViewerTest, WithoutCanvasOrMainCameraNothingHappens) {
    BuildScene(/*withCanvas=*/false);
    EXPECT_EQ(ui->UICanvas.get(), nullptr);
    EXPECT_EQ(reCamera->onClick().listenerCount(), 0u);
    EXPECT_EQ(reStart->onClick().listenerCount(), 0u);

    // Pressed by hand with no main camera (the only marked one switched off): nothing moves.
    camera->setEnabled(false);
    ui->OnButtonResetCamera();
    ExpectNear(camera->transform()->position(), {5, 6, 7});
}

// A control destroyed while its buttons live on leaves harmless buttons.
TEST_F(ModelViewerTest, ButtonsOutliveTheControls) {
    BuildScene();
    Object::destroyImmediate(ui->sceneObject());
    Click(reCamera);
    Click(reStart);
    ExpectNear(camera->transform()->position(), {5, 6, 7});
}

}  // namespace
