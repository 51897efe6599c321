/*
 * Samples the local position once at creation; each late frame then puts the locked axes back to
 * that sample, while the others keep whatever value movement gave them.
 */
#include "core/LockTransformLocalPosition.h"

#include "engine/Transform.h"

void LockTransformLocalPosition::onCreated() {
    _transform = transform();
    _originLocalPosition = _transform->localPosition();
}

void LockTransformLocalPosition::onLateFrame() {
    Transform* t = transform();  // the own transform; a clone must not keep the template's
    _transform = t;
    Vector3 p = t->localPosition();
    if (_lockX) p.x = _originLocalPosition.x;
    if (_lockY) p.y = _originLocalPosition.y;
    if (_lockZ) p.z = _originLocalPosition.z;
    _currentLocalPosition = p;
    t->setLocalPosition(p);
}
