#pragma once
// Shows the mid- and high-quality parts of a model that the game quality allows: mid-quality parts
// above quality 1, high-quality parts above quality 2. Applied when the component is enabled, and
// only when the quality changed since the last time.
#include <cstdint>
#include <vector>

#include "engine/Component.h"

class SceneObject;

class ModelQualityConfig : public Behaviour {
    ENGINE_COMPONENT(ModelQualityConfig)
    ENGINE_CLONEABLE(ModelQualityConfig)

public:
    std::vector<WeakRef<SceneObject>> highQualityObjs;
    std::vector<WeakRef<SceneObject>> middleQualityObjs;
    int32_t qualityType = 0;  // the quality last applied

    void InitGameQuality();

    void onEnabled() override { InitGameQuality(); }
    void remapReferences(const CloneMap& map) override;
};
