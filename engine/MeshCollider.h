// A collider shaped by a mesh's triangles (every sub-mesh), in the object's local space, hit from
// both sides. Queries read the mesh's vertices and triangles as they are at the call. The box
// around the vertices (which lets queries skip the triangles) is worked out when the mesh is set and
// again whenever its vertex array looks replaced (another array, count, first or last vertex);
// refresh() works it out regardless.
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
    mutable Vector3 seenFirst_;
    mutable Vector3 seenLast_;
    mutable bool seen_ = false;
};
