#pragma once
// Keeps a billboard's size property in step with the billboard's world scale: the property is the
// billboard's own size times the world scale, written only when the scale moved by 0.001 or more.
// The importer sets the renderer and the property name ("_bbrdScale").
#include <string>

#include "engine/CloneMap.h"
#include "engine/Component.h"
#include "engine/Material.h"
#include "engine/Renderer.h"
#include "engine/Vector3.h"
#include "engine/Vector4.h"

class CVornEffectMeshBBRDRefresh : public Component {
    ENGINE_COMPONENT(CVornEffectMeshBBRDRefresh)
    ENGINE_CLONEABLE(CVornEffectMeshBBRDRefresh)

public:
    WeakRef<Renderer> _Render;
    WeakRef<Material> _Mat;
    std::string _name;  // the vector property holding the billboard size
    std::string _Textureame;
    Vector3 RecordScale{1, 1, 1};
    Vector4 scale{1, 1, 1, 1};

    // Takes the renderer's own material and reads the size property once.
    void onStarted() override;
    // Follows the world scale.
    void onFrame() override;
    // A copy refreshes the copy's renderer and reads its own material.
    void remapReferences(const CloneMap& map) override {
        _Render = map.remap(_Render);
        _Mat = WeakRef<Material>();
    }
};
