#pragma once
// The battle camera rig's manager. Its per-frame hook is the base's empty one; the late step
// (audio listener and camera controller) comes with the battle control subsystem.
#include "core/SignleBase.h"
#include "engine/Object.h"

class SceneObject;

namespace Saroq {

class BattleCGameInterfaceManager : public SignleBase<BattleCGameInterfaceManager> {
public:
    void OnLateUpdate(float deltatime) override {}

    // Root of the battle camera rig: set when the battle camera is created, cleared when it is
    // destroyed. Null while no battle camera exists (nothing creates it yet).
    static inline WeakRef<SceneObject> cameraParentObj;

private:
    friend class SignleBase<BattleCGameInterfaceManager>;
    BattleCGameInterfaceManager() = default;
};

}  // namespace Saroq
