/*
 * Answers box, ray and sphere queries against a mesh's triangles, placed by the object's
 * transform. The ray query moves the ray into local space once and tests the untouched vertices
 * there, then turns only the winning hit back to world terms. The sphere query works the other way
 * and moves triangles into world space. Both try a box first, built from the local box that is
 * recomputed from the vertices, and walk the triangles only if that passes.
 */
#include "engine/MeshCollider.h"

#include <algorithm>
#include <cmath>

#include "engine/Transform.h"

Bounds MeshCollider::localBounds(const Mesh& m) {
    const auto& v = m.vertices();
    // Starting from the first vertex rather than zero keeps the origin out of the box: x values 3
    // and 5 give 3..5, not 0..5.
    if (v.empty()) return Bounds();
    // Plain comparisons: vertices are finite (the mesh refuses others), so no NaN rule is needed.
    Vector3 lo = v[0], hi = v[0];
    for (const Vector3& p : v) {
        lo.x = p.x < lo.x ? p.x : lo.x;
        lo.y = p.y < lo.y ? p.y : lo.y;
        lo.z = p.z < lo.z ? p.z : lo.z;
        hi.x = p.x > hi.x ? p.x : hi.x;
        hi.y = p.y > hi.y ? p.y : hi.y;
        hi.z = p.z > hi.z ? p.z : hi.z;
    }
    Bounds b;
    b.setMinMax(lo, hi);
    return b;
}

Bounds MeshCollider::bounds() const {
    const Mesh* m = mesh_.get();
    const Transform* t = transform();
    if (!m) return Bounds(t ? t->position() : Vector3::zero(), Vector3::zero());
    const Bounds b = localBounds(*m);
    if (!t) return b;
    const Matrix4x4& w = t->localToWorldMatrix();
    // The box around the eight moved corners.
    const Vector3 c = w.multiplyPoint3x4(b.center);
    // Each world half-size takes absolute values because some corner has the signs that make all
    // three terms add up. Half-sizes of 1 turned 45 degrees about z give 0.707 + 0.707 = 1.414
    // along x.
    Vector3 e;
    for (int j = 0; j < 3; ++j)
        e[j] = std::fabs(w(j, 0)) * b.extents.x + std::fabs(w(j, 1)) * b.extents.y +
               std::fabs(w(j, 2)) * b.extents.z;
    return Bounds(c, e * 2.0f);
}

bool MeshCollider::intersectRay(const Ray& ray, float maxDistance, RaycastHit& hit) const {
    const Mesh* m = mesh_.get();
    if (!m || m->vertexCount() == 0) return false;
    const Transform* t = transform();
    // In local space the direction is not unit length, but the distance along it is the world one
    // (the map is affine), so the triangle test's t is the world distance.
    Vector3 o = ray.origin, d = ray.direction;
    if (t) {
        const Matrix4x4& inv = t->worldToLocalMatrix();
        o = inv.multiplyPoint3x4(ray.origin);
        // The direction must stay unnormalised. At scale 2 a unit direction shrinks to 0.5, and a
        // surface 10 away in the world is 5 away locally: 5 / 0.5 = 10.
        d = inv.multiplyVector(ray.direction);
    }
    // The box around the vertices, in local space where it is tight, rules most rays out.
    {
        const Bounds box = localBounds(*m);
        const Vector3 lo = box.min(), hi = box.max();
        // The stretch of the ray inside the box, narrowed axis by axis; once it is empty the ray
        // misses.
        float tEnter = 0.0f, tExit = maxDistance;
        for (int i = 0; i < 3; ++i) {
            // A ray parallel to this pair of faces never crosses them, so the division is avoided
            // and the origin alone decides.
            if (std::fabs(d[i]) < 1e-20f) {
                if (o[i] < lo[i] || o[i] > hi[i]) return false;
                continue;
            }
            float t0 = (lo[i] - o[i]) / d[i], t1 = (hi[i] - o[i]) / d[i];
            // A negative direction meets the high face first: origin 5, direction -1 and box 0..1
            // give 5 and 4, swapped to 4 and 5.
            if (t0 > t1) std::swap(t0, t1);
            tEnter = std::max(tEnter, t0);
            tExit = std::min(tExit, t1);
            if (tEnter > tExit) return false;
        }
    }
    const auto& v = m->vertices();
    float best = maxDistance;
    int bestTriangle = -1;
    Vector3 bestNormal;
    // Triangles in earlier sub-meshes, so the reported index runs across the whole mesh: triangle
    // 2 after a sub-mesh of 10 reports 12.
    int base = 0;
    for (int s = 0; s < m->subMeshCount(); ++s) {
        const auto& tris = m->triangles(s);
        for (size_t i = 0; i + 2 < tris.size(); i += 3) {
            const Vector3& a = v[static_cast<size_t>(tris[i])];
            const Vector3& b = v[static_cast<size_t>(tris[i + 1])];
            const Vector3& c = v[static_cast<size_t>(tris[i + 2])];
            float dist;
            // best starts at maxDistance, so <= lets a hit at exactly that distance count.
            if (ShapeQuery::rayTriangle(o, d, a, b, c, dist) && dist <= best) {
                if (bestTriangle >= 0 && dist == best) continue;  // the first of equals
                best = dist;
                bestTriangle = base + static_cast<int>(i / 3);
                bestNormal = Vector3::cross(b - a, c - a);
            }
        }
        base += static_cast<int>(tris.size() / 3);
    }
    if (bestTriangle < 0) return false;
    // Normals move by the inverse transpose; then face the ray.
    Vector3 n = bestNormal;
    if (t) {
        const Matrix4x4& inv = t->worldToLocalMatrix();
        // Reading inv by columns is the transpose. With scale (2, 1, 1) the normal (1, 1, 0)
        // becomes (0.5, 1, 0), still at right angles to the stretched edge (2, -1, 0).
        n = {inv(0, 0) * n.x + inv(1, 0) * n.y + inv(2, 0) * n.z,
             inv(0, 1) * n.x + inv(1, 1) * n.y + inv(2, 1) * n.z,
             inv(0, 2) * n.x + inv(1, 2) * n.y + inv(2, 2) * n.z};
    }
    n = n.normalized();
    if (Vector3::dot(n, ray.direction) > 0.0f) n = -n;
    // hit is written only from here on, so a miss leaves the caller's value alone.
    hit.distance = best;
    hit.point = ray.getPoint(best);
    hit.normal = n;
    hit.triangleIndex = bestTriangle;
    return true;
}

bool MeshCollider::overlapsSphere(const Vector3& center, float radius) const {
    const Mesh* m = mesh_.get();
    if (!m) return false;
    if (bounds().sqrDistance(center) > radius * radius) return false;
    const Transform* t = transform();
    const auto& v = m->vertices();
    const float r2 = radius * radius;
    auto world = [&](int32_t i) {
        const Vector3& p = v[static_cast<size_t>(i)];
        return t ? t->localToWorldMatrix().multiplyPoint3x4(p) : p;
    };
    for (int s = 0; s < m->subMeshCount(); ++s) {
        const auto& tris = m->triangles(s);
        for (size_t i = 0; i + 2 < tris.size(); i += 3) {
            // Corners go to world space because radius is a world length; under uneven scale the
            // sphere would not be a sphere locally. Touching counts, but a sphere inside a closed
            // mesh that reaches no triangle does not.
            const Vector3 a = world(tris[i]), b = world(tris[i + 1]), c = world(tris[i + 2]);
            if ((ShapeQuery::closestOnTriangle(center, a, b, c) - center).sqrMagnitude() <= r2) return true;
        }
    }
    return false;
}
