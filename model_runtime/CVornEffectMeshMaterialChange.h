#pragma once
// Swaps a skinned mesh between its material and a second material (the model component's
// ChangeMaterials drives it), and fades float properties of the material over game time. Templates
// carry the second material; the importer's steps never fill one.
#include <array>
#include <cstdint>
#include <list>
#include <string>

#include "engine/CloneMap.h"
#include "engine/Component.h"
#include "engine/Material.h"
#include "engine/Mesh.h"  // SkinnedMeshRenderer.h needs the full type
#include "engine/SkinnedMeshRenderer.h"
#include "model_runtime/CVornManager.h"

class CVornEffectMeshMaterialChange : public Component, public IVornMaterialChange {
    ENGINE_COMPONENT(CVornEffectMeshMaterialChange)
    ENGINE_CLONEABLE(CVornEffectMeshMaterialChange)

public:
    enum MaterialChangeModel : int32_t { eNormal = 0, StencilOut = 1, eMax = 2 };

    // One timed change of a float property, in game seconds.
    struct ChangeTask {
        std::string _name;
        float _begintime = 0.0f;
        float _endtime = 0.0f;
        float _begin = 0.0f;
        float _end = 0.0f;
    };

    std::array<WeakRef<Material>, 2> _Mats;  // 0: the mesh's material, 1: the second material
    std::list<ChangeTask> _changelist;
    int32_t _taskcount = 0;
    WeakRef<SkinnedMeshRenderer> _Render;

    // Puts material `index` (eNormal or StencilOut) on the skinned mesh, binds the mesh's listed
    // tracks to it and answers the renderer's own copy of it; none for another index, an empty
    // slot or an object without a skinned mesh.
    Material* ChangeMaterials(int32_t index);
    Material* VornChangeMaterials(int32_t index) override { return ChangeMaterials(index); }
    void pushTask(const ChangeTask& task);
    void clearTask();

    // Advances every task to the game time now (the engine's fixed step does this).
    void AdvanceTasks(float now);
    void onFixedStep() override;
    void remapReferences(const CloneMap& map) override { _Render = map.remap(_Render); }
};
