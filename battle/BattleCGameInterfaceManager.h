#pragma once
// The battle camera rig's manager. Its per-frame hook is the base's empty one; the late step
// (audio listener and camera controller) comes with the battle control subsystem.
#include "core/SignleBase.h"

namespace Saroq {

class BattleCGameInterfaceManager : public SignleBase<BattleCGameInterfaceManager> {
public:
    void OnLateUpdate(float deltatime) override {}

private:
    friend class SignleBase<BattleCGameInterfaceManager>;
    BattleCGameInterfaceManager() = default;
};

}  // namespace Saroq
