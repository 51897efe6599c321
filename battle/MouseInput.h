#pragma once
// Small components around the battle camera: the rig's wheel zoom (which also hosts the camera's
// timed routines), the rig's keyboard component, the text-focus query, the field-of-view keeper
// for other screen shapes and the depth-texture switch.
#include <cstdint>

#include "engine/Component.h"
#include "engine/Object.h"

class Camera;

namespace Saroq {

class MouseInput : public Behaviour {
public:
    ENGINE_COMPONENT(MouseInput)

    float fMaxLimitY = 18;  // highest rig height the zoom reaches
    float fMinLimitY = 4;   // lowest

public:
    void onFrame() override;
};

// Carried by the rig beside MouseInput; it has no behaviour of its own.
class KeyboardInput : public Behaviour {
public:
    ENGINE_COMPONENT(KeyboardInput)
};

class KeyboardCheck {
public:
    // True when the interface's selected object carries a text input field.
    static bool IsFocusOnInputText();
};

// Keeps a 1920 x 1080 design framing on other screen shapes by widening the field of view.
class CameraScale : public Behaviour {
public:
    ENGINE_COMPONENT(CameraScale)
    ENGINE_CLONEABLE(CameraScale)

    int32_t ManualWidth = 1920;
    int32_t ManualHeight = 1080;
    int32_t ScreenWidth = 0;
    float fieldOfView = 0;
    WeakRef<Camera> _camera;

    void MakeScale();

public:
    void onCreated() override;
    void onFrame() override;
};

// Makes the camera on its object render a depth texture.
class CameraTextureRenderMode : public Behaviour {
public:
    ENGINE_COMPONENT(CameraTextureRenderMode)
    ENGINE_CLONEABLE(CameraTextureRenderMode)

public:
    void onStarted() override;
};

}  // namespace Saroq
