#pragma once
// A pool of copies of one template object for the scripts: copies are parked, deactivated, under
// a pool parent and handed out again before new ones are made.
#include <deque>
#include <string>

#include "engine/Object.h"

class SceneObject;

class InstanceManager {
public:
    InstanceManager(std::string clonename, std::string poolname)
        : _clonename(std::move(clonename)), _poolname(std::move(poolname)) {}

    // A waiting copy, else a new copy of the template (found by name among the active objects),
    // activated; null when there is neither.
    SceneObject* GetInstance();
    // Parks the object under the pool parent, deactivated; its children are destroyed at once first
    // when asked.
    void DelInstance(SceneObject* object, bool deletechridren);

    size_t WaitingCount() const { return _instances.size(); }

    std::string _clonename;
    std::string _poolname;

private:
    std::deque<WeakRef<SceneObject>> _instances;
    WeakRef<SceneObject> _clone;
    WeakRef<SceneObject> _pool;
};
