/*
 * Steps the load manager by moving the clock on 20 ms before its FixedUpdate, and destroys its
 * scene object only if the manager exists.
 */
#include "tests/battle/LoadManagerSteps.h"

#include "core/Tool.h"
#include "engine/Object.h"
#include "resources/LoadManager.h"

namespace LoadManagerSteps {
void Step() {
    Tool::m_startTimeMills += 20;
    Saroq::LoadManager::Instance()->FixedUpdate();
}
void Drop() {
    if (Saroq::LoadManager::isCreate())
        Object::destroyImmediate(Saroq::LoadManager::Instance()->sceneObject());
}
}  // namespace LoadManagerSteps
