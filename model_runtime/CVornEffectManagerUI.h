#pragma once
// The model viewer scene's controls: a root object ("Root") holding models and an interface canvas
// ("UICanvas") with two buttons, one putting the main camera back to its viewing place, one for
// restarting the scene.
#include "engine/Component.h"
#include "engine/Object.h"
#include "engine/Routine.h"
#include "engine/SceneObject.h"

class CVornEffectManagerUI : public Behaviour {
    ENGINE_COMPONENT(CVornEffectManagerUI)
    ENGINE_CLONEABLE(CVornEffectManagerUI)
public:
    CVornEffectManagerUI() = default;
    // A copy finds its scene objects again when it starts.
    CVornEffectManagerUI(const CVornEffectManagerUI& other) : Behaviour(other) {}

    // The main camera to (0, 2, -2), turned by the Euler angles (30, 0, 0); nothing without one.
    void OnButtonResetCamera();
    // Changes nothing: the viewer's restart has no built-in body (a replacement script may give
    // it one); the button is wired so that pressing it is harmless.
    void OnButtonRestartScene();

    void onStarted() override;

    WeakRef<SceneObject> goRoot;
    WeakRef<SceneObject> UICanvas;

private:
    Routine WireButtons();
};
