#pragma once
// The visibility switch of a built ribbon trail: per frame of the model's timeline whether the
// ribbon shows. The importer fills it; switching the renderer by frame comes with the model
// runtime.
#include <cstdint>
#include <optional>
#include <vector>

#include "engine/CloneMap.h"
#include "engine/Component.h"
#include "model_runtime/RibbonTrail.h"

namespace XVornEffectManager {

struct CVornEffectRibbonVisible {
    std::vector<bool> bVisible;
    bool bActive = false;
    WeakRef<RibbonTrail> _Trail;  // the trail on the same object
};

}  // namespace XVornEffectManager

class CVornEffectManagerRibbon : public Component {
    ENGINE_COMPONENT(CVornEffectManagerRibbon)
    ENGINE_CLONEABLE(CVornEffectManagerRibbon)

public:
    std::optional<XVornEffectManager::CVornEffectRibbonVisible> _visible;
    int32_t StartFrame = 0;

    // A copy's track points at the copy's trail.
    void remapReferences(const CloneMap& map) override {
        if (_visible) _visible->_Trail = map.remap(_visible->_Trail);
    }
};
