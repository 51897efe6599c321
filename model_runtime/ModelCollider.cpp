/*
 * Keeps a hit shape for a unit's model on a separate holder object. Init finds the holder,
 * OpenCollider lists the model's renderers and adds colliders for those marked in _enables, and
 * BuildCollider bakes the pose into them. _renders and _enables share one index, while _colliders
 * has no entry for an unmarked renderer and is counted on its own. BuildCollider does nothing
 * until OpenCollider has filled _renders.
 */
#include "model_runtime/ModelCollider.h"

#include "engine/Material.h"
#include "engine/Mesh.h"
#include "engine/MeshCollider.h"
#include "engine/SceneObject.h"
#include "engine/SkinnedMeshRenderer.h"
#include "engine/Transform.h"
#include "units/ClientCharacter.h"

ModelCollider::~ModelCollider() {
    DropBaked();
}

void ModelCollider::Init(ClientCharacter* _character) {
    // A null unit, root or child leaves the holder null, and the later open, build and close calls
    // then do nothing.
    SceneObject* root = _character ? _character->gameobject.get() : nullptr;
    Transform* child = root ? root->transform()->find("Collider") : nullptr;
    _gameobject = child ? child->sceneObject() : nullptr;
}

void ModelCollider::OpenCollider(SceneObject* _model) {
    SceneObject* holder = _gameobject.get();
    if (!_model || !holder) return;
    Transform* t = holder->transform();
    t->setLocalScale(Vector3::one());
    t->setLocalPosition(_model->transform()->localPosition());
    t->setLocalRotation(_model->transform()->localRotation());
    _renders.clear();
    _enables.clear();
    for (SkinnedMeshRenderer* r : _model->getAllInChildren<SkinnedMeshRenderer>(true))
        _renders.emplace_back(r);
    if (!_renders.empty()) {
        for (auto& w : _renders) {
            // Effect meshes (the "Kor" shaders) take no collider.
            const Material* m = w->sharedMaterial();
            const bool effect = m && m->shader() && m->shader()->name().find("Kor") != std::string::npos;
            _enables.push_back(!effect);
            if (!effect) holder->add<MeshCollider>();
        }
        _colliders.clear();
        for (MeshCollider* c : holder->getAll<MeshCollider>()) _colliders.emplace_back(c);
    }
    holder->setActive(false);
}

void ModelCollider::BuildCollider() {
    SceneObject* holder = _gameobject.get();
    if (_renders.empty() || !holder) return;
    std::vector<WeakRef<Mesh>> baked;
    size_t n = 0;
    for (size_t i = 0; i < _renders.size(); ++i) {
        if (!_enables[i]) continue;
        // Counts marked renderers only: with marks true, false, true the third renderer uses
        // collider 1. A disabled renderer still takes its slot, so the ones after it keep theirs.
        const size_t slot = n++;
        SkinnedMeshRenderer* r = _renders[i].get();
        Mesh* mesh = nullptr;
        if (r && r->enabled()) {
            mesh = new Mesh(r->sceneObject()->name() + " (Collider)");
            if (!r->bakeMesh(*mesh)) mesh->clear();  // a pose that cannot be baked is hit by nothing
            baked.emplace_back(mesh);
        }
        if (slot < _colliders.size())
            if (MeshCollider* c = _colliders[slot].get()) c->setSharedMesh(mesh);
    }
    // The previous meshes go only after the loop has handed the colliders their new ones; dropped
    // earlier, they would still be in use.
    DropBaked();
    m_baked = std::move(baked);
    holder->setActive(true);
}

void ModelCollider::CloseColider() {
    if (SceneObject* holder = _gameobject.get()) holder->setActive(false);
}

void ModelCollider::DropBaked() {
    for (auto& w : m_baked)
        if (Mesh* m = w.get()) Object::destroyImmediate(m);
    m_baked.clear();
}

void ModelCollider::Reset() {
    DropBaked();
    _gameobject = nullptr;
    _renders.clear();
    _colliders.clear();
    _enables.clear();
}
