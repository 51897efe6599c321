// Holds the mesh a mesh renderer draws. Like a renderer's materials: sharedMesh() is the mesh as
// given (an asset, possibly shared), mesh() replaces it once by a copy of this holder's own, which
// dies with the holder. A copy of the holder shares the mesh, not the copy.
#pragma once

#include "engine/Component.h"

class Mesh;

class MeshHolder : public Component {
    ENGINE_COMPONENT(MeshHolder)
    ENGINE_CLONEABLE(MeshHolder)
public:
    MeshHolder() = default;
    MeshHolder(const MeshHolder& other) : Component(other), shared_(other.shared_) {}
    ~MeshHolder() override;

    Mesh* sharedMesh() const { return shared_.get(); }
    void setSharedMesh(Mesh* m) { shared_ = m; }
    // This holder's own copy of the shared mesh, made on first ask (null without a mesh).
    Mesh* mesh();
    // The same as setSharedMesh.
    void setMesh(Mesh* m) { shared_ = m; }

private:
    WeakRef<Mesh> shared_;
    WeakRef<Mesh> copy_;
};
