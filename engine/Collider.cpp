/*
 * Turns the local settings of box, sphere and capsule colliders into world-space shapes and
 * answers bounds, ray and sphere-overlap queries on them. Each query rebuilds its world shape from
 * the transform, so a moved object needs no refresh call. The ray methods pass that shape to the
 * ShapeQuery functions, which fill in distance, point, normal and triangleIndex but leave
 * hit.collider to the caller. Enabling a collider lists it with Physics; disabling or destroying
 * it takes it off again.
 */
#include "engine/Collider.h"

#include <algorithm>
#include <cmath>

#include "engine/Physics.h"
#include "engine/SceneObject.h"
#include "engine/Transform.h"

namespace {

Vector3 absolute(const Vector3& v) {
    return {std::fabs(v.x), std::fabs(v.y), std::fabs(v.z)};
}

float largest(const Vector3& v) {
    return std::max(std::fabs(v.x), std::max(std::fabs(v.y), std::fabs(v.z)));
}

// Bounds takes a full size rather than half extents, hence 2 * r: a radius of 0.5 gives a box of
// side 1.
Bounds boundsOfSphere(const Vector3& c, float r) {
    return Bounds(c, Vector3(2 * r, 2 * r, 2 * r));
}

}  // namespace

Transform* RaycastHit::transform() const {
    return collider ? collider->transform() : nullptr;
}

// After a normal disable this is a second unlist, so Physics::unlist has to accept a collider that
// is no longer listed.
Collider::~Collider() {
    // A collider destroyed without its disabled hook (for example by a reset) still leaves the list.
    Physics::unlist(this);
}

int Collider::layer() const {
    SceneObject* o = sceneObject();
    return o ? o->layer() : 0;
}

void Collider::onEnabled() {
    Physics::list(this);
}

void Collider::onDisabled() {
    Physics::unlist(this);
}

// ---- Box ----

BoxCollider::WorldBox BoxCollider::worldBox() const {
    WorldBox b;
    const Transform* t = transform();
    // With no transform the local values serve as world values: unrotated axes and a scale of one.
    if (!t) {
        b.center = center_;
        b.axis[0] = Vector3::right();
        b.axis[1] = Vector3::up();
        b.axis[2] = Vector3::forward();
        b.half = absolute(size_) * 0.5f;
        return b;
    }
    const Vector3 scale = t->lossyScale();
    const Quaternion& r = t->rotation();
    b.center = t->transformPoint(center_);
    b.axis[0] = r * Vector3::right();
    b.axis[1] = r * Vector3::up();
    b.axis[2] = r * Vector3::forward();
    // The magnitude keeps half sizes from going negative, which the clamp in overlapsSphere and
    // the slab test in rayBox rely on. A size of 2 under a scale of -3 gives a half size of 3.
    b.half = absolute(Vector3::scale(size_, scale)) * 0.5f;
    return b;
}

Bounds BoxCollider::bounds() const {
    const WorldBox b = worldBox();
    Vector3 e;
    for (int j = 0; j < 3; ++j) {
        // The reach of a turned box along a world axis is the sum of its half sizes, each weighted
        // by how far its own axis leans that way. A cube with half sizes of 1, turned 45 degrees
        // about y, reaches about 1.41 along x and z and 1 along y.
        e[j] = std::fabs(b.axis[0][j]) * b.half.x + std::fabs(b.axis[1][j]) * b.half.y +
               std::fabs(b.axis[2][j]) * b.half.z;
    }
    return Bounds(b.center, e * 2.0f);
}

bool BoxCollider::intersectRay(const Ray& ray, float maxDistance, RaycastHit& hit) const {
    return ShapeQuery::rayBox(ray, worldBox(), maxDistance, hit);
}

bool BoxCollider::overlapsSphere(const Vector3& c, float radius) const {
    const WorldBox b = worldBox();
    const Vector3 d = c - b.center;
    Vector3 closest = b.center;
    // The box axes are perpendicular, so clamping the offset on each one separately gives the
    // nearest point of the box, or c itself when c is inside. With a half size of 1 and an offset
    // of 3 along an axis, closest stops at 1 and a gap of 2 remains.
    for (int i = 0; i < 3; ++i) {
        const float along = MathUtil::clamp(Vector3::dot(d, b.axis[i]), -b.half[i], b.half[i]);
        closest += b.axis[i] * along;
    }
    return (closest - c).sqrMagnitude() <= radius * radius;
}

// ---- Sphere ----

Vector3 SphereCollider::worldCenter() const {
    const Transform* t = transform();
    return t ? t->transformPoint(center_) : center_;
}

float SphereCollider::worldRadius() const {
    const Transform* t = transform();
    return std::fabs(radius_) * (t ? largest(t->lossyScale()) : 1.0f);
}

Bounds SphereCollider::bounds() const {
    return boundsOfSphere(worldCenter(), worldRadius());
}

bool SphereCollider::intersectRay(const Ray& ray, float maxDistance, RaycastHit& hit) const {
    return ShapeQuery::raySphere(ray, worldCenter(), worldRadius(), maxDistance, hit);
}

bool SphereCollider::overlapsSphere(const Vector3& c, float radius) const {
    const float reach = worldRadius() + radius;
    return (worldCenter() - c).sqrMagnitude() <= reach * reach;
}

// ---- Capsule ----

void CapsuleCollider::worldSegment(Vector3& a, Vector3& b, float& radius) const {
    const int axis = static_cast<int>(direction_);
    const Transform* t = transform();
    const Vector3 scale = t ? absolute(t->lossyScale()) : Vector3::one();
    float across = 0.0f;
    for (int i = 0; i < 3; ++i)
        if (i != axis) across = std::max(across, scale[i]);
    radius = std::fabs(radius_) * across;
    // The height includes both caps, so raising it to two radii keeps reach from going negative.
    // The default radius 0.5 and height 2 give a reach of 0.5; under a scale of (3, 1, 1) the
    // radius becomes 1.5, the height 3 and the reach 0, which leaves a sphere with a equal to b.
    const float height = std::max(std::fabs(height_) * scale[axis], 2.0f * radius);
    Vector3 localAxis;
    localAxis[axis] = 1.0f;
    const Vector3 worldAxis = t ? t->rotation() * localAxis : localAxis;
    const Vector3 c = t ? t->transformPoint(center_) : center_;
    const float reach = height * 0.5f - radius;
    a = c - worldAxis * reach;
    b = c + worldAxis * reach;
}

Bounds SegmentCollider::bounds() const {
    Vector3 a, b;
    float r;
    worldSegment(a, b, r);
    Bounds out = boundsOfSphere(a, r);
    // The swept shape lies between its two end spheres, so a box around both of them encloses it
    // all.
    out.encapsulate(boundsOfSphere(b, r));
    return out;
}

bool SegmentCollider::intersectRay(const Ray& ray, float maxDistance, RaycastHit& hit) const {
    Vector3 a, b;
    float r;
    worldSegment(a, b, r);
    return ShapeQuery::rayCapsule(ray, a, b, r, maxDistance, hit);
}

bool SegmentCollider::overlapsSphere(const Vector3& c, float radius) const {
    Vector3 a, b;
    float r;
    worldSegment(a, b, r);
    const float reach = r + radius;
    return (ShapeQuery::closestOnSegment(c, a, b) - c).sqrMagnitude() <= reach * reach;
}

// ---- Shape queries ----

namespace ShapeQuery {

// Clips the ray against the box's three pairs of parallel faces. The ray is in the box from the
// latest entry to the earliest exit, and misses once entry passes exit. From -3 on an axis with
// half size 1, heading in the positive direction, t0 is 2 and t1 is 4, so it enters at 2.
bool rayBox(const Ray& ray, const BoxCollider::WorldBox& box, float maxDistance, RaycastHit& hit) {
    const Vector3 rel = ray.origin - box.center;
    float tEnter = -MathUtil::kInfinity;
    float tExit = MathUtil::kInfinity;
    int enterAxis = -1;
    float enterSign = 0.0f;
    bool inside = true;
    for (int i = 0; i < 3; ++i) {
        const float o = Vector3::dot(rel, box.axis[i]);
        const float d = Vector3::dot(ray.direction, box.axis[i]);
        const float h = box.half[i];
        if (o < -h || o > h) inside = false;
        // A ray parallel to this pair of faces never crosses them, and dividing by d would be
        // meaningless. It either misses outright or gets no limit from this axis.
        if (std::fabs(d) < 1e-12f) {
            if (o < -h || o > h) return false;
            continue;
        }
        float t0 = (-h - o) / d;
        float t1 = (h - o) / d;
        float sign = -1.0f;  // entering through the negative face
        // Heading against the axis, the ray meets the positive face first; the swap keeps t0 as
        // the entry and the sign makes the normal point out of that face.
        if (t0 > t1) {
            std::swap(t0, t1);
            sign = 1.0f;
        }
        if (t0 > tEnter) {
            tEnter = t0;
            enterAxis = i;
            enterSign = sign;
        }
        tExit = std::min(tExit, t1);
        if (tEnter > tExit) return false;
    }
    // An origin exactly on the surface still counts as inside. A negative tEnter here means the
    // box lies behind the ray, and enterAxis stays -1 when no axis gave an entry, as with a zero
    // direction.
    if (inside || enterAxis < 0 || tEnter < 0.0f || tEnter > maxDistance) return false;
    hit.distance = tEnter;
    hit.point = ray.getPoint(tEnter);
    hit.normal = box.axis[enterAxis] * enterSign;
    hit.triangleIndex = -1;
    return true;
}

bool raySphere(const Ray& ray, const Vector3& center, float radius, float maxDistance, RaycastHit& hit) {
    const Vector3 m = ray.origin - center;
    const float c = m.sqrMagnitude() - radius * radius;
    if (c < 0.0f) return false;  // starts inside
    const float b = Vector3::dot(m, ray.direction);
    if (b > 0.0f) return false;  // points away
    // Solves t * t + 2 * b * t + c = 0, whose leading factor is 1 only because the direction has
    // unit length. With the centre 5 ahead and radius 1, b is -5, c is 24, disc is 1 and the near
    // root is 4.
    const float disc = b * b - c;
    if (disc < 0.0f) return false;
    const float t = std::max(0.0f, -b - std::sqrt(disc));
    if (t > maxDistance) return false;
    hit.distance = t;
    hit.point = ray.getPoint(t);
    const Vector3 n = hit.point - center;
    // With a radius of zero the hit point can be the centre itself, which gives no direction to
    // normalize, so the normal faces back along the ray.
    hit.normal = n.sqrMagnitude() > 0.0f ? n.normalized() : -ray.direction;
    hit.triangleIndex = -1;
    return true;
}

Vector3 closestOnSegment(const Vector3& p, const Vector3& a, const Vector3& b) {
    const Vector3 ab = b - a;
    const float len2 = ab.sqrMagnitude();
    // Capsules shrunk to a sphere pass a equal to b, and the division below would then be by zero.
    if (len2 <= 0.0f) return a;
    return a + ab * MathUtil::clamp01(Vector3::dot(p - a, ab) / len2);
}

bool rayCapsule(const Ray& ray, const Vector3& a, const Vector3& b, float radius, float maxDistance,
                RaycastHit& hit) {
    // Checked for the whole capsule first, since each test below sees only one part: a ray
    // starting inside one cap could otherwise report the other.
    if ((closestOnSegment(ray.origin, a, b) - ray.origin).sqrMagnitude() < radius * radius) return false;
    float best = MathUtil::kInfinity;
    Vector3 axisPoint;
    // The side of the cylinder between the caps.
    const Vector3 ab = b - a;
    const float len2 = ab.sqrMagnitude();
    if (len2 > 0.0f) {
        const Vector3 axis = ab / std::sqrt(len2);
        const Vector3 m = ray.origin - a;
        // Dropping the components along the axis turns the side test into a ray against a circle.
        // When qa is almost zero the ray runs along the axis and only the caps can be hit.
        const Vector3 dPerp = ray.direction - axis * Vector3::dot(ray.direction, axis);
        const Vector3 mPerp = m - axis * Vector3::dot(m, axis);
        const float qa = dPerp.sqrMagnitude();
        const float qb = 2.0f * Vector3::dot(mPerp, dPerp);
        const float qc = mPerp.sqrMagnitude() - radius * radius;
        const float disc = qb * qb - 4.0f * qa * qc;
        if (qa > 1e-12f && disc >= 0.0f) {
            const float t = (-qb - std::sqrt(disc)) / (2.0f * qa);
            if (t >= 0.0f) {
                const float along = Vector3::dot(m + ray.direction * t, axis);
                // A side hit counts only between the two cap centres; past either end the surface
                // belongs to a cap.
                if (along >= 0.0f && along * along <= len2) {
                    best = t;
                    axisPoint = a + axis * along;
                }
            }
        }
    }
    // The two caps.
    for (const Vector3* cap : {&a, &b}) {
        RaycastHit h;
        if (raySphere(ray, *cap, radius, maxDistance, h) && h.distance < best) {
            best = h.distance;
            axisPoint = *cap;
        }
    }
    if (!(best <= maxDistance)) return false;
    hit.distance = best;
    hit.point = ray.getPoint(best);
    const Vector3 n = hit.point - axisPoint;
    hit.normal = n.sqrMagnitude() > 0.0f ? n.normalized() : -ray.direction;
    hit.triangleIndex = -1;
    return true;
}

// Projects p's offsets from the corners onto edges ab and ac, and the signs choose the region. For
// a (0,0,0), b (1,0,0), c (0,1,0) and p (0.25,0.25,1), va is 0.5 and vb and vc are 0.25, so the
// face case returns (0.25,0.25,0).
Vector3 closestOnTriangle(const Vector3& p, const Vector3& a, const Vector3& b, const Vector3& c) {
    // Voronoi regions of the triangle's corners, edges and face.
    const Vector3 ab = b - a, ac = c - a, ap = p - a;
    const float d1 = Vector3::dot(ab, ap), d2 = Vector3::dot(ac, ap);
    if (d1 <= 0.0f && d2 <= 0.0f) return a;
    const Vector3 bp = p - b;
    const float d3 = Vector3::dot(ab, bp), d4 = Vector3::dot(ac, bp);
    if (d3 >= 0.0f && d4 <= d3) return b;
    const float vc = d1 * d4 - d3 * d2;
    if (vc <= 0.0f && d1 >= 0.0f && d3 <= 0.0f) return a + ab * (d1 / (d1 - d3));
    const Vector3 cp = p - c;
    const float d5 = Vector3::dot(ab, cp), d6 = Vector3::dot(ac, cp);
    if (d6 >= 0.0f && d5 <= d6) return c;
    const float vb = d5 * d2 - d1 * d6;
    if (vb <= 0.0f && d2 >= 0.0f && d6 <= 0.0f) return a + ac * (d2 / (d2 - d6));
    const float va = d3 * d6 - d5 * d4;
    if (va <= 0.0f && (d4 - d3) >= 0.0f && (d5 - d6) >= 0.0f)
        return b + (c - b) * ((d4 - d3) / ((d4 - d3) + (d5 - d6)));
    const float denom = va + vb + vc;
    if (denom == 0.0f) return a;  // degenerate: a point or a line
    return a + ab * (vb / denom) + ac * (vc / denom);
}

// Solves origin + dir * t = a + e1 * u + e2 * v; the point is in the triangle when u and v are not
// negative and sum to at most 1. t is written before its sign is tested, so a false answer can
// leave a negative value in it.
bool rayTriangle(const Vector3& origin, const Vector3& dir, const Vector3& a, const Vector3& b,
                 const Vector3& c, float& t) {
    const Vector3 e1 = b - a, e2 = c - a;
    const Vector3 p = Vector3::cross(dir, e2);
    const float det = Vector3::dot(e1, p);
    if (std::fabs(det) < 1e-12f) return false;
    const float inv = 1.0f / det;
    const Vector3 s = origin - a;
    const float u = Vector3::dot(s, p) * inv;
    if (u < 0.0f || u > 1.0f) return false;
    const Vector3 q = Vector3::cross(s, e1);
    const float v = Vector3::dot(dir, q) * inv;
    if (v < 0.0f || u + v > 1.0f) return false;
    t = Vector3::dot(e2, q) * inv;
    return t >= 0.0f;
}

}  // namespace ShapeQuery
