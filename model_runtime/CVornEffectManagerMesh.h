#pragma once
// The track owner of a built mesh or billboard: its frame-keyed tracks (each may be absent) and the
// frame from which colour, scroll and dissolve keys apply. The importer fills it; the frame pass
// that applies the tracks comes with the model runtime.
#include <cstdint>
#include <optional>

#include "engine/Component.h"
#include "model_runtime/CVornEffectMeshTracks.h"

class CVornEffectManagerMesh : public Component {
    ENGINE_COMPONENT(CVornEffectManagerMesh)
    ENGINE_CLONEABLE(CVornEffectManagerMesh)

public:
    std::optional<XVornEffectManager::CVornEffectMeshFrameByFrame> _frame;
    std::optional<XVornEffectManager::CVornEffectMeshVisible> _visible;
    std::optional<XVornEffectManager::CVornEffectMeshColor> _color;
    std::optional<XVornEffectManager::CVornEffectMeshUV> _uv;
    std::optional<XVornEffectManager::CVornEffectMeshDissolve> _dissolve;
    int32_t StartFrame = 0;
    // Passed into the frame pass by the model component.
    bool _isvisable = true;
    // Set while a bone-dye tint holds the colour.
    bool bSkipChangeColor = false;
};
