/*
 * Moves the camera rig with the mouse wheel and keeps the view's framing when the screen width
 * changes. MouseInput reads the lock and the speed from CameraController's statics and writes the
 * height it reaches back to them. CameraScale stores its camera and base angle once, then
 * recomputes from them whenever the width differs from the one it last used.
 */
#include "battle/MouseInput.h"

#include <cmath>

#include "battle/CameraController.h"
#include "engine/Camera.h"
#include "engine/EngineLog.h"
#include "engine/EventSystem.h"
#include "engine/Input.h"
#include "engine/SceneObject.h"
#include "engine/Screen.h"
#include "engine/Time.h"
#include "engine/Transform.h"

namespace Saroq {

void MouseInput::onFrame() {
    if (CameraController::_locky) return;
    const float w = Input::getAxis("Mouse ScrollWheel");
    Transform* t = transform();
    const float y = t->position().y;
    const float speed = CameraController::_speed;
    const float dt = Time::deltaTime();
    // Just the sign of the wheel counts; the distance comes from speed and frame time. With speed
    // 10 and dt 0.02 the step is -0.8, and at height 17.5 under a limit of 18 it is cut to -0.5.
    if (w < 0 && y < fMaxLimitY) {
        float step = -4 * speed * dt;
        if (y - step > fMaxLimitY) step = y - fMaxLimitY;
        t->translate({0, 0, step}, Space::Self);
        CameraController::__heighttarget = t->position().y;
    } else if (w > 0 && y > fMinLimitY) {
        float step = 4 * speed * dt;
        if (y - step < fMinLimitY) step = y - fMinLimitY;
        t->translate({0, 0, step}, Space::Self);
        CameraController::__heighttarget = t->position().y;
    }
}

bool KeyboardCheck::IsFocusOnInputText() {
    EventSystem* es = EventSystem::current();
    if (es == nullptr) return false;
    SceneObject* selected = es->selected();
    return selected != nullptr && selected->getByTypeName("InputField") != nullptr;
}

void CameraScale::onCreated() {
    Camera* cam = sceneObject()->get<Camera>();
    _camera = cam;  // a copy's reference would still name the template's camera
    if (cam == nullptr) {
        EngineLog::error("CameraScale on \"" + sceneObject()->name() + "\" needs a camera on its object");
        return;
    }
    // Kept unscaled, because MakeScale multiplies it anew each time and a scaled base would
    // compound.
    fieldOfView = cam->fieldOfView();
    MakeScale();
}

void CameraScale::MakeScale() {
    Camera* cam = _camera.get();
    if (cam == nullptr) return;
    const int w = Screen::width();
    const int h = Screen::height();
    ScreenWidth = w;
    // On a 1024 x 768 screen this becomes 1440, so a base angle of 60 turns into 80; wider shapes
    // keep 1080 and the angle unchanged.
    float scaled = static_cast<float>(ManualHeight);
    // Narrower than the design shape: keep the design width by showing more height.
    if (static_cast<float>(h) / static_cast<float>(w) >
        static_cast<float>(ManualHeight) / static_cast<float>(ManualWidth))
        scaled =
            std::nearbyint(static_cast<float>(ManualWidth) / static_cast<float>(w) * static_cast<float>(h));
    cam->setFieldOfView(fieldOfView * scaled / static_cast<float>(ManualHeight));
}

void CameraScale::onFrame() {
    if (Screen::width() != ScreenWidth) MakeScale();
}

void CameraTextureRenderMode::onStarted() {
    if (Camera* cam = sceneObject()->get<Camera>()) cam->setDepthTextureMode(DepthTextureMode::Depth);
}

}  // namespace Saroq
