#pragma once
// The first component of a type on an object active in the hierarchy, in the loaded scenes (in
// load order) and then among the objects kept across scene loads.
#include "engine/Scene.h"
#include "engine/SceneObject.h"

template <class T>
T* FindComponentInScenes() {
    T* found = nullptr;
    auto look = [&](const SceneObject* o) {
        if (!o->activeInHierarchy()) return true;
        found = o->get<T>();
        return found == nullptr;
    };
    for (Scene* s : Scene::loaded()) {
        s->visit(look);
        if (found) return found;
    }
    if (Scene* keep = Scene::keepScene()) keep->visit(look);
    return found;
}
