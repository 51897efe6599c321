#pragma once
// Afterimages of a battle unit: while switched on, the unit's skinned meshes are frozen into a
// static copy at a fixed interval; each copy (ModelGhost) fades out over its lifetime and is then
// destroyed. Every unit owns one generator and steps it in its post-update. Plain objects on the
// main thread.
#include <cstdint>
#include <list>
#include <memory>
#include <vector>

#include "engine/Object.h"
#include "units/UnitRef.h"

class ClientCharacter;
class Material;
class Mesh;
class MeshRenderer;
class SceneObject;

class ModelGhost {
public:
    ModelGhost() = default;
    ModelGhost(const ModelGhost&) = delete;
    ModelGhost& operator=(const ModelGhost&) = delete;
    // An afterimage still standing is destroyed with its record.
    ~ModelGhost();

    WeakRef<SceneObject> _gameobject;  // "Ghost", under "Client/GameUnit/Scene"
    WeakRef<SceneObject> _model;       // its child "Model"
    std::vector<WeakRef<MeshRenderer>> _renders;
    int32_t _lifetimesmax = 1000;  // ms
    int32_t _lifetimes = 1000;     // ms left

    // Bakes the unit's current pose; makes nothing (no root object) when the unit has no model
    // object or the model has no skinned mesh renderer.
    void GenerateGhost(ClientCharacter* _character, int32_t _lifetimes);
    // One frame of fading; false once the lifetime is used up.
    bool Update();
    // Destroys the afterimage at once (its baked meshes and materials with it).
    void Release();

private:
    // What this afterimage made: they belong to it alone.
    std::vector<WeakRef<Mesh>> m_meshes;
    std::vector<WeakRef<Material>> m_materials;
};

class ModelGhostSystem {
public:
    ModelGhostSystem() = default;
    ModelGhostSystem(const ModelGhostSystem&) = delete;
    ModelGhostSystem& operator=(const ModelGhostSystem&) = delete;

    std::list<std::unique_ptr<ModelGhost>> _modelghosts;  // oldest first
    std::vector<ModelGhost*> _modelghostcomplates;        // scratch of one update
    bool _enable = false;
    int32_t _generateintervaltimes = 1000;  // ms
    int32_t _lifetimes = 1000;              // ms
    int64_t _lastgeneratetime = 0;          // frame stamp, ms since 1970

    void SetCharacter(ClientCharacter* unit) { _clientcharacter = UnitRef(unit); }
    ClientCharacter* clientcharacter() const { return _clientcharacter.get(); }

    // Builds one afterimage of the unit now; nothing is kept when none could be made.
    void GenerateModelGhost();
    // The per-frame step: a new afterimage when the interval has passed, then fading; finished
    // afterimages are destroyed.
    void Update();
    // Destroys every afterimage at once (the owner is gone).
    void Clear();

private:
    UnitRef _clientcharacter;
};
