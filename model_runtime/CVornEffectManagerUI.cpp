/*
 * Connects two named canvas buttons to the viewer's handlers and resets the main camera on
 * request. Starting the component runs WireButtons as a routine, which finds the scene objects,
 * adds the click listeners in one walk over the canvas and then waits a frame.
 */
#include "model_runtime/CVornEffectManagerUI.h"

#include "engine/Camera.h"
#include "engine/Quaternion.h"
#include "engine/Selectable.h"
#include "engine/Transform.h"

void CVornEffectManagerUI::onStarted() {
    startRoutine(WireButtons());
}

Routine CVornEffectManagerUI::WireButtons() {
    goRoot.reset(SceneObject::find("Root"));
    UICanvas.reset(SceneObject::find("UICanvas"));
    if (SceneObject* canvas = UICanvas.get()) {
        // Only the active objects under the canvas are looked at, as the viewer shows them.
        WeakRef<CVornEffectManagerUI> self(this);
        canvas->visitPreOrder(false, [&](const SceneObject* o) {
            Button* button = o->get<Button>();
            if (!button) return true;
            if (o->name() == "Button_ReCamera")
                button->onClick().addListener([self] {
                    if (CVornEffectManagerUI* ui = self.get()) ui->OnButtonResetCamera();
                });
            else if (o->name() == "Button_ReStart")
                button->onClick().addListener([self] {
                    if (CVornEffectManagerUI* ui = self.get()) ui->OnButtonRestartScene();
                });
            // True on every path keeps the walk going, so several buttons of the same name are all
            // wired.
            return true;
        });
    }
    co_await Wait::nextFrame();
}

void CVornEffectManagerUI::OnButtonResetCamera() {
    // Looked up at each press, so the camera that is main at that moment is the one moved.
    Camera* cam = Camera::main();
    if (!cam) return;
    cam->transform()->setPosition(Vector3{0.0f, 2.0f, -2.0f});
    cam->transform()->setRotation(Quaternion::euler(Vector3{30.0f, 0.0f, 0.0f}));
}

void CVornEffectManagerUI::OnButtonRestartScene() {}
