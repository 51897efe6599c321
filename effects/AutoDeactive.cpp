/*
 * Accumulates frame time in m_timer; a DestroyDelay of 0 destroys the object on its first frame.
 */
#include "effects/AutoDeactive.h"

#include "engine/SceneObject.h"
#include "engine/Time.h"

void AutoDeactive::onFrame() {
    m_timer += Time::deltaTime();
    if (m_timer >= DestroyDelay) Object::destroy(sceneObject());
}
