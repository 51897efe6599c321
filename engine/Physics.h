// Physics queries over the live colliders (engine/Collider.h): ray casts and a sphere overlap
// test. Layer masks have bit n for layer n; the default finds every layer. Queries read each
// collider's shape from its transform as it is at the call, so moving objects need no update
// step. Main thread only. Headless: no bodies move and no contacts are reported.
//
// Picking through a camera: Physics::raycast(camera->screenPointToRay(point), hit, distance, mask).
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "engine/Collider.h"
#include "engine/MathUtil.h"
#include "engine/Ray.h"

class Physics {
public:
    static constexpr int32_t kAllLayers = -1;

    // The nearest hit within maxDistance on the masked layers. A ray whose direction is zero or
    // not finite, a NaN or negative distance: nothing is hit. Directions need not be unit length
    // (they are normalised; distances are in world units).
    static bool raycast(const Ray& ray, RaycastHit& hit, float maxDistance = MathUtil::kInfinity,
                        int32_t layerMask = kAllLayers);
    static bool raycast(const Ray& ray, float maxDistance = MathUtil::kInfinity,
                        int32_t layerMask = kAllLayers);
    // Every hit (one per collider), nearest first, at most maxHits of them (the nearest ones).
    static std::vector<RaycastHit> raycastAll(const Ray& ray, float maxDistance = MathUtil::kInfinity,
                                              int32_t layerMask = kAllLayers, size_t maxHits = SIZE_MAX);
    // As raycastAll into the caller's buffer: the nearest results.size() hits, nearest first;
    // answers how many were written. Allocates nothing, so a reused buffer costs nothing per call.
    static size_t raycastNonAlloc(const Ray& ray, std::span<RaycastHit> results,
                                  float maxDistance = MathUtil::kInfinity, int32_t layerMask = kAllLayers);
    // Whether any collider on the masked layers touches the sphere. A NaN or negative radius: false.
    static bool checkSphere(const Vector3& center, float radius, int32_t layerMask = kAllLayers);

    // The live colliders, in the order they became live (ties in distance keep this order).
    static const std::vector<Collider*>& colliders();

private:
    friend class Collider;
    static void list(Collider* c);
    static void unlist(Collider* c);
};
