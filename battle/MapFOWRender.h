#pragma once
// The map's fog render: asks FOWLogic for the fog render object under the render root and places
// it over the map once it arrives.
#include <memory>

#include "engine/Object.h"

class SceneObject;
class Transform;

namespace Battle {

class MapFOWRender {
public:
    explicit MapFOWRender(Transform* root);
    // The placement of the arrived render object (nothing for none).
    static void Place(SceneObject* obj);
    // The object once it arrived and while it lives.
    SceneObject* Object() const { return m_obj->get(); }

private:
    // Shared with the pending completion, which may come after this holder was dropped.
    std::shared_ptr<WeakRef<SceneObject>> m_obj = std::make_shared<WeakRef<SceneObject>>();
};

}  // namespace Battle
