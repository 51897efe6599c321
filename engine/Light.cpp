/*
 * Nothing is cached, so turning the object changes the next result.
 */
#include "engine/Light.h"

#include "engine/Transform.h"

Vector3 Light::direction() const {
    const Transform* t = transform();
    return t ? t->forward() : Vector3::forward();
}
