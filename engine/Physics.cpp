/*
 * Answers ray and sphere queries by testing the listed colliders one after another, so the cost
 * grows with their number. list() and unlist() maintain one shared list of plain pointers, and
 * each collider stores its own index in it. A ray query first passes prepare(), which rejects
 * unusable input and makes the direction unit length, then eachHit(), whose callback decides which
 * hits to keep.
 */
#include "engine/Physics.h"

#include <algorithm>
#include <cmath>

#include "engine/SceneObject.h"

namespace {

std::vector<Collider*>& live() {
    static std::vector<Collider*> l;
    return l;
}

// The range check comes first because shifting a 32-bit value by 32 or more is undefined. Mask 5
// has bits 0 and 2, so layer 2 passes and layer 1 does not.
bool onMask(const Collider* c, int32_t mask) {
    const int layer = c->layer();
    return layer >= 0 && layer < 32 && (static_cast<uint32_t>(mask) >> layer & 1u) != 0;
}

// A usable query ray (unit direction) or false; distances must be non-negative numbers.
bool prepare(const Ray& in, float maxDistance, Ray& out) {
    if (!(maxDistance >= 0.0f)) return false;
    const Vector3& d = in.direction;
    if (!std::isfinite(d.x) || !std::isfinite(d.y) || !std::isfinite(d.z)) return false;
    if (!std::isfinite(in.origin.x) || !std::isfinite(in.origin.y) || !std::isfinite(in.origin.z))
        return false;
    const float len = d.magnitude();
    // Dividing by a length near zero would give no usable direction, and finite components can
    // still overflow to an infinite length.
    if (!(len > 1e-12f) || !std::isfinite(len)) return false;
    out.origin = in.origin;
    out.direction = d / len;
    return true;
}

// Visits every hit of the ray on the masked layers.
template <class F>
void eachHit(const Ray& ray, float maxDistance, int32_t layerMask, F&& f) {
    for (Collider* c : live()) {
        if (!onMask(c, layerMask)) continue;
        // Each shape rules itself out as cheaply as it can (meshes test their box first).
        RaycastHit h;
        if (!c->intersectRay(ray, maxDistance, h)) continue;
        h.collider = c;
        f(h);
    }
}

}  // namespace

void Physics::list(Collider* c) {
    if (c->listIndex_ != Collider::kNotListed) return;
    c->listIndex_ = live().size();
    live().push_back(c);
}

void Physics::unlist(Collider* c) {
    const size_t i = c->listIndex_;
    if (i == Collider::kNotListed) return;
    auto& l = live();
    // Keeps the order of the others (ties in distance follow it).
    l.erase(l.begin() + static_cast<std::ptrdiff_t>(i));
    // The colliders behind the gap moved down by one, so their stored indices must follow:
    // removing index 1 of four renumbers the last two to 1 and 2.
    for (size_t k = i; k < l.size(); ++k) l[k]->listIndex_ = k;
    c->listIndex_ = Collider::kNotListed;
}

const std::vector<Collider*>& Physics::colliders() {
    return live();
}

bool Physics::raycast(const Ray& in, RaycastHit& hit, float maxDistance, int32_t layerMask) {
    Ray ray;
    if (!prepare(in, maxDistance, ray)) return false;
    bool found = false;
    eachHit(ray, maxDistance, layerMask, [&](const RaycastHit& h) {
        // The caller's hit is not read before something is found, as it may hold old values. The
        // strict comparison keeps the earlier collider on a tie.
        if (!found || h.distance < hit.distance) {
            hit = h;
            found = true;
        }
    });
    return found;
}

bool Physics::raycast(const Ray& ray, float maxDistance, int32_t layerMask) {
    RaycastHit h;
    return raycast(ray, h, maxDistance, layerMask);
}

size_t Physics::raycastNonAlloc(const Ray& in, std::span<RaycastHit> results, float maxDistance,
                                int32_t layerMask) {
    Ray ray;
    if (results.empty() || !prepare(in, maxDistance, ray)) return 0;
    size_t n = 0;
    eachHit(ray, maxDistance, layerMask, [&](const RaycastHit& h) {
        // Insertion into the sorted buffer; a full buffer drops its farthest hit. Equal distances
        // keep the order the colliders became live.
        size_t at = n;
        while (at > 0 && results[at - 1].distance > h.distance) --at;
        if (at >= results.size()) return;
        // A full buffer of distances 2, 5, 9 that receives 4 has at 1 and last 2: 5 moves over 9
        // and 4 takes its place, giving 2, 4, 5.
        const size_t last = n < results.size() ? n : results.size() - 1;
        for (size_t k = last; k > at; --k) results[k] = results[k - 1];
        results[at] = h;
        if (n < results.size()) ++n;
    });
    return n;
}

std::vector<RaycastHit> Physics::raycastAll(const Ray& in, float maxDistance, int32_t layerMask,
                                            size_t maxHits) {
    std::vector<RaycastHit> out;
    Ray ray;
    if (maxHits == 0 || !prepare(in, maxDistance, ray)) return out;
    eachHit(ray, maxDistance, layerMask, [&](const RaycastHit& h) { out.push_back(h); });
    std::stable_sort(out.begin(), out.end(),
                     [](const RaycastHit& a, const RaycastHit& b) { return a.distance < b.distance; });
    // Cutting after the sort is what makes the kept hits the nearest ones.
    if (out.size() > maxHits) out.resize(maxHits);
    return out;
}

bool Physics::checkSphere(const Vector3& center, float radius, int32_t layerMask) {
    if (!(radius >= 0.0f) || !std::isfinite(center.x) || !std::isfinite(center.y) || !std::isfinite(center.z))
        return false;
    // The mask is tested before the shape, and the first overlap ends the search.
    for (Collider* c : live()) {
        if (onMask(c, layerMask) && c->overlapsSphere(center, radius)) return true;
    }
    return false;
}
