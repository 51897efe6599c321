#pragma once
// Mesh colliders shaped like a battle unit's current pose: the unit's "Collider" child gets one
// mesh collider per skinned mesh of the model (effect shaders left out), and a build bakes the
// pose into them and opens the collider object; ray casts then hit the pose of that build. Every
// unit owns one. A plain object on the main thread.
#include <vector>

#include "engine/Object.h"

class ClientCharacter;
class Mesh;
class MeshCollider;
class SceneObject;
class SkinnedMeshRenderer;

class ModelCollider {
public:
    ModelCollider() = default;
    ModelCollider(const ModelCollider&) = delete;
    ModelCollider& operator=(const ModelCollider&) = delete;
    ~ModelCollider();

    WeakRef<SceneObject> _gameobject;  // the unit's "Collider" child; null without one
    std::vector<WeakRef<SkinnedMeshRenderer>> _renders;
    std::vector<WeakRef<MeshCollider>> _colliders;
    std::vector<bool> _enables;  // per renderer: it takes a collider

    // Finds the child "Collider" of the unit's root object.
    void Init(ClientCharacter* _character);
    // Prepares the collider object for the model: its placement, one mesh collider per renderer
    // that takes one, closed.
    void OpenCollider(SceneObject* _model);
    // Bakes the marked renderers' current pose (no mesh for a disabled renderer) and opens.
    void BuildCollider();
    void CloseColider();
    // Forgets the unit, the model and the baked meshes (the record is reused for another unit).
    void Reset();

private:
    // The baked meshes of the last build; replaced by the next one.
    std::vector<WeakRef<Mesh>> m_baked;
    void DropBaked();
};
