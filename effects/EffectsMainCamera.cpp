/*
 * Looks the camera up afresh on each call, keeping no pointer, and yields null when neither source
 * has one.
 */
#include "effects/EffectsMainCamera.h"

#include "battle/BattleCGameInterfaceManager.h"
#include "engine/Camera.h"
#include "engine/SceneObject.h"

Camera* EffectsMainCamera::Find() {
    if (Camera* rig = Saroq::BattleCGameInterfaceManager::_maincamera.get()) return rig;
    SceneObject* o = SceneObject::find("Main Camera");
    return o ? o->get<Camera>() : nullptr;
}
