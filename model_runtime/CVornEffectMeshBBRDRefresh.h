#pragma once
// Keeps a billboard's size property in step with the billboard's world scale. The importer sets
// the renderer and the property name; following the scale each frame comes with the model runtime.
#include <string>

#include "engine/CloneMap.h"
#include "engine/Component.h"
#include "engine/Renderer.h"
#include "engine/Vector3.h"
#include "engine/Vector4.h"

class CVornEffectMeshBBRDRefresh : public Component {
    ENGINE_COMPONENT(CVornEffectMeshBBRDRefresh)
    ENGINE_CLONEABLE(CVornEffectMeshBBRDRefresh)

public:
    WeakRef<Renderer> _Render;
    std::string _name;  // the vector property holding the billboard size
    std::string _Textureame;
    Vector3 RecordScale{1, 1, 1};
    Vector4 scale{1, 1, 1, 1};

    // A copy refreshes the copy's renderer.
    void remapReferences(const CloneMap& map) override { _Render = map.remap(_Render); }
};
