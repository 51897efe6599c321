/*
 * Turns a screen point into pointer results for the colliders under it. Being enabled registers
 * the component with the event system and being disabled removes it; raycast() then builds a ray
 * from the camera on the same object, queries Physics and appends the hits to the caller's list
 * without clearing it.
 */
#include "engine/PhysicsRaycaster.h"

#include <cmath>

#include "engine/Camera.h"
#include "engine/Collider.h"
#include "engine/EngineLog.h"
#include "engine/EventSystem.h"
#include "engine/Physics.h"
#include "engine/SceneObject.h"

void PhysicsRaycaster::setMaxHits(int n) {
    if (n < 1) {
        EngineLog::error("PhysicsRaycaster needs room for at least one hit");
        return;
    }
    // Staying at 1 or more also keeps the cast to size_t in raycast() from turning a negative
    // number into a huge limit.
    maxHits_ = n;
}

Camera* PhysicsRaycaster::eventCamera() const {
    return sceneObject() ? sceneObject()->get<Camera>() : nullptr;
}

void PhysicsRaycaster::onEnabled() {
    EventSystem::addRaycaster(this);
}

void PhysicsRaycaster::onDisabled() {
    EventSystem::removeRaycaster(this);
}

void PhysicsRaycaster::raycast(const Vector2& screenPoint, std::vector<RaycastResult>& out) {
    Camera* cam = eventCamera();
    if (!cam || !cam->isActiveAndEnabled()) return;
    if (!(screenPoint.x >= 0 && screenPoint.y >= 0 &&
          screenPoint.x <= static_cast<float>(cam->pixelWidth()) &&
          screenPoint.y <= static_cast<float>(cam->pixelHeight())))
        return;  // outside what the camera shows (NaN too)
    const Ray ray = cam->screenPointToRay(Vector3{screenPoint.x, screenPoint.y, 0.0f});
    // The ray starts on the near plane; along it the far plane is this far away at the centre.
    const float along = Vector3::dot(ray.direction, cam->transform()->forward());
    if (!(along > 0.0f)) return;
    // A slanted ray travels farther to reach the same depth: with planes at 1 and 101 and along
    // 0.8, the limit is 125.
    const float maxDistance = (cam->farClipPlane() - cam->nearClipPlane()) / along;
    const int32_t mask = eventMask_ & cam->cullingMask();
    for (const RaycastHit& h : Physics::raycastAll(ray, maxDistance, mask, static_cast<size_t>(maxHits_))) {
        if (!h.collider || !h.collider->sceneObject()) continue;
        RaycastResult r;
        r.object = h.collider->sceneObject();
        r.collider = h.collider;
        r.camera = cam;
        r.distance = h.distance;
        r.worldPosition = h.point;
        r.worldNormal = h.normal;
        r.screenPosition = screenPoint;
        r.overlay = false;
        out.push_back(r);
    }
}
