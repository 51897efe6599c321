#pragma once
// Culling grid of a battle map. So far only the frame hub's update (also called with 0 on paused
// frames) and the quit hook of the base; the grid comes with the effects and rendering subsystem.
#include "core/SignleBase.h"

namespace Saroq {

class DynamicCullingSystem : public SignleBase<DynamicCullingSystem> {
public:
    void OnUpdate(float deltatime) override {}

private:
    friend class SignleBase<DynamicCullingSystem>;
    DynamicCullingSystem() = default;
};

}  // namespace Saroq
