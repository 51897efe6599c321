// A collider shaped by a mesh's triangles (every sub-mesh), in the object's local space, hit from
// both sides. Queries read the mesh's vertices and triangles as they are at the call; the box
// around the vertices is worked out when the mesh is set and again whenever the mesh's arrays were
// replaced (call refresh() after editing a mesh in place to be sure).
#pragma once

#include <cstddef>

#include "engine/Collider.h"
#include "engine/Mesh.h"
#include "engine/Object.h"

class MeshCollider : public Collider {
    ENGINE_COMPONENT(MeshCollider)
    ENGINE_CLONEABLE(MeshCollider)
public:
    // Held weakly: a destroyed mesh reads null and the collider is hit by nothing.
    Mesh* sharedMesh() const { return mesh_.get(); }
    void setSharedMesh(Mesh* m);
    void refresh() const;

    Bounds bounds() const override;
    bool intersectRay(const Ray& ray, float maxDistance, RaycastHit& hit) const override;
    bool overlapsSphere(const Vector3& center, float radius) const override;

private:
    // The local box, worked out again when the mesh's vertex array changed.
    const Bounds& localBounds(const Mesh& m) const;
    WeakRef<Mesh> mesh_;
    mutable Bounds local_;
    mutable const void* seenVertices_ = nullptr;
    mutable size_t seenCount_ = 0;
    mutable bool seen_ = false;
};
