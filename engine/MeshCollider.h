// A collider shaped by a mesh's triangles (every sub-mesh), in the object's local space, hit from
// both sides. Queries read the mesh's vertices and triangles as they are at the call (a mesh
// re-baked in place is seen at once); the box around the vertices, which lets queries skip the
// triangles, is worked out at each query too.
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
    void setSharedMesh(Mesh* m) { mesh_.reset(m); }

    Bounds bounds() const override;
    bool intersectRay(const Ray& ray, float maxDistance, RaycastHit& hit) const override;
    bool overlapsSphere(const Vector3& center, float radius) const override;

private:
    static Bounds localBounds(const Mesh& m);
    WeakRef<Mesh> mesh_;
};
