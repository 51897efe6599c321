/*
 * Hands out parked copies oldest first and clones the template when the queue yields nothing; the
 * template and the pool parent are looked up by name on first need and then kept as weak
 * references.
 */
#include "core/InstanceManager.h"

#include "core/Tool.h"
#include "engine/SceneObject.h"
#include "engine/Transform.h"

SceneObject* InstanceManager::GetInstance() {
    SceneObject* obj = nullptr;
    if (!_instances.empty()) {
        obj = _instances.front().get();
        _instances.pop_front();
    }
    // Also reached when the front entry's object is gone: that entry is dropped and a new copy
    // made, even if others still wait.
    if (!obj) {
        if (!_clone) _clone = SceneObject::find(_clonename);
        SceneObject* tmpl = _clone.get();
        if (!tmpl) return nullptr;
        obj = SceneObject::copy(tmpl);
    }
    obj->setActive(true);
    return obj;
}

void InstanceManager::DelInstance(SceneObject* object, bool deletechridren) {
    if (!_pool) _pool = SceneObject::find(_poolname);
    if (!object) return;
    if (deletechridren) Tool::DestroyChildren(object->transform());
    SceneObject* pool = _pool.get();
    object->transform()->setParent(pool ? pool->transform() : nullptr);
    object->setActive(false);
    _instances.emplace_back(object);
}
