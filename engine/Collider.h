// Colliders: shapes on scene objects that ray casts and overlap tests find (engine/Physics.h).
// A collider takes part while it is enabled and its object is active in the hierarchy; it is on
// its object's layer and follows its object's transform (position, rotation and world scale) at
// the moment of each query. Headless: nothing is simulated, no contacts or triggers are reported.
#pragma once

#include <cstddef>
#include <cstdint>

#include "engine/Bounds.h"
#include "engine/Component.h"
#include "engine/Ray.h"
#include "engine/Vector3.h"

class Collider;
class Transform;

// One ray cast hit. The collider pointer stays valid until that collider is destroyed.
struct RaycastHit {
    Collider* collider = nullptr;
    Vector3 point;
    // Unit surface normal at the point, facing the ray's side.
    Vector3 normal;
    // Along the ray from its origin, in world units.
    float distance = 0.0f;
    // The mesh triangle hit (index of its first corner / 3), -1 for other shapes.
    int triangleIndex = -1;

    Transform* transform() const;
};

class Collider : public Behaviour {
    ENGINE_COMPONENT(Collider)
public:
    ~Collider() override;

    // Its object's layer (0 for a collider on no object).
    int layer() const;
    // The world axis-aligned box around the shape as it stands now.
    virtual Bounds bounds() const = 0;
    // Where a ray with a unit direction first enters the shape within maxDistance. A ray that
    // starts inside a box, sphere or capsule does not hit it (mesh surfaces are hit from both
    // sides). hit.collider is set by the caller.
    virtual bool intersectRay(const Ray& ray, float maxDistance, RaycastHit& hit) const = 0;
    // Whether the shape and the sphere share a point (touching counts).
    virtual bool overlapsSphere(const Vector3& center, float radius) const = 0;

    // Collider registry bookkeeping (Physics keeps the live colliders).
    void onEnabled() final;
    void onDisabled() final;

protected:
    Collider() = default;
    Collider(const Collider& other) : Behaviour(other) {}

private:
    friend class Physics;
    static constexpr size_t kNotListed = static_cast<size_t>(-1);
    size_t listIndex_ = kNotListed;
};

// Which local axis a capsule's height runs along.
enum class CapsuleDirection : uint8_t { X = 0, Y = 1, Z = 2 };

// A box given by its centre and size in the object's local space.
class BoxCollider : public Collider {
    ENGINE_COMPONENT(BoxCollider)
    ENGINE_CLONEABLE(BoxCollider)
public:
    const Vector3& center() const { return center_; }
    void setCenter(const Vector3& c) { center_ = c; }
    const Vector3& size() const { return size_; }
    // Negative sizes are taken by magnitude when the shape is built.
    void setSize(const Vector3& s) { size_ = s; }

    Bounds bounds() const override;
    bool intersectRay(const Ray& ray, float maxDistance, RaycastHit& hit) const override;
    bool overlapsSphere(const Vector3& center, float radius) const override;

    // The box in world space: centre, unit axes and half sizes along them.
    struct WorldBox {
        Vector3 center;
        Vector3 axis[3];
        Vector3 half;
    };
    WorldBox worldBox() const;

private:
    Vector3 center_;
    Vector3 size_{1, 1, 1};
};

// A sphere; its world radius is the radius times the largest of the world scale's magnitudes.
class SphereCollider : public Collider {
    ENGINE_COMPONENT(SphereCollider)
    ENGINE_CLONEABLE(SphereCollider)
public:
    const Vector3& center() const { return center_; }
    void setCenter(const Vector3& c) { center_ = c; }
    float radius() const { return radius_; }
    void setRadius(float r) { radius_ = r; }

    Vector3 worldCenter() const;
    float worldRadius() const;
    Bounds bounds() const override;
    bool intersectRay(const Ray& ray, float maxDistance, RaycastHit& hit) const override;
    bool overlapsSphere(const Vector3& center, float radius) const override;

private:
    Vector3 center_;
    float radius_ = 0.5f;
};

// A collider whose shape is a world segment swept by a radius (capsules, character
// controllers): bounds, ray casts and sphere tests all follow from worldSegment.
class SegmentCollider : public Collider {
public:
    // The world segment between the two cap centres and the world radius.
    virtual void worldSegment(Vector3& a, Vector3& b, float& radius) const = 0;
    Bounds bounds() const override;
    bool intersectRay(const Ray& ray, float maxDistance, RaycastHit& hit) const override;
    bool overlapsSphere(const Vector3& center, float radius) const override;

protected:
    SegmentCollider() = default;
    SegmentCollider(const SegmentCollider& other) : Collider(other) {}
};

// A capsule: a segment along one local axis swept by a radius. Its world height scales with that
// axis, its radius with the larger of the other two; the height is never below two radii.
class CapsuleCollider : public SegmentCollider {
    ENGINE_COMPONENT(CapsuleCollider)
    ENGINE_CLONEABLE(CapsuleCollider)
public:
    const Vector3& center() const { return center_; }
    void setCenter(const Vector3& c) { center_ = c; }
    float radius() const { return radius_; }
    void setRadius(float r) { radius_ = r; }
    float height() const { return height_; }
    void setHeight(float h) { height_ = h; }
    CapsuleDirection direction() const { return direction_; }
    void setDirection(CapsuleDirection d) { direction_ = d; }

    void worldSegment(Vector3& a, Vector3& b, float& radius) const override;

private:
    Vector3 center_;
    float radius_ = 0.5f;
    float height_ = 2.0f;
    CapsuleDirection direction_ = CapsuleDirection::Y;
};

// Shape helpers shared by the colliders (world-space, unit ray directions).
namespace ShapeQuery {
bool rayBox(const Ray& ray, const BoxCollider::WorldBox& box, float maxDistance, RaycastHit& hit);
bool raySphere(const Ray& ray, const Vector3& center, float radius, float maxDistance, RaycastHit& hit);
bool rayCapsule(const Ray& ray, const Vector3& a, const Vector3& b, float radius, float maxDistance,
                RaycastHit& hit);
Vector3 closestOnSegment(const Vector3& p, const Vector3& a, const Vector3& b);
Vector3 closestOnTriangle(const Vector3& p, const Vector3& a, const Vector3& b, const Vector3& c);
// Both sides; t is along the ray's direction as given (it need not be unit).
bool rayTriangle(const Vector3& origin, const Vector3& dir, const Vector3& a, const Vector3& b,
                 const Vector3& c, float& t);
}  // namespace ShapeQuery
