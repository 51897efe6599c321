/*
 * Asks FOWLogic for the fog render object and, once it arrives, positions it and stores it in a
 * slot the callback holds weakly, so a late arrival does not extend the slot's life.
 */
#include "battle/MapFOWRender.h"

#include "battle/FOWLogic.h"
#include "engine/SceneObject.h"
#include "engine/Transform.h"
#include "kits/fow/FogOfWarSystem.h"

namespace Battle {

MapFOWRender::MapFOWRender(Transform* root) {
    std::weak_ptr<WeakRef<SceneObject>> slot = m_obj;
    FOWLogic::Instance()->CreateRender(root, [slot](SceneObject* obj) {
        Place(obj);
        if (auto s = slot.lock()) s->reset(obj);
    });
}

void MapFOWRender::Place(SceneObject* obj) {
    if (!obj) return;
    Transform* t = obj->transform();
    t->setPosition(Vector3(256, 0, 256));
    t->setEulerAngles(Vector3(-90, 180, 0));
    // A world size of 512 gives 512 / 128 * 2.56 = 10.24.
    const float s = FogOfWarSystem::Instance()->WorldSize() * 0.0078125f * 2.56f;
    t->setLocalScale(Vector3(s, s, 1));
}

}  // namespace Battle
