// Holds the mesh a mesh renderer draws. Like a renderer's materials: sharedMesh() is the mesh as
// given (an asset, possibly shared), mesh() replaces it once by a copy of this holder's own; the
// copies die with the holder.
#pragma once

#include <vector>

#include "engine/Component.h"

class Mesh;

class MeshHolder : public Component {
    ENGINE_COMPONENT(MeshHolder)
    ENGINE_CLONEABLE(MeshHolder)
public:
    MeshHolder() = default;
    // Shares the mesh; a mesh that is the source's own copy is copied at once (it dies with the
    // source).
    MeshHolder(const MeshHolder& other);
    ~MeshHolder() override;

    Mesh* sharedMesh() const { return shared_.get(); }
    void setSharedMesh(Mesh* m) { shared_ = m; }
    // This holder's own copy of the shared mesh, made on first ask (null without a mesh).
    Mesh* mesh();
    // The same as setSharedMesh.
    void setMesh(Mesh* m) { shared_ = m; }

private:
    WeakRef<Mesh> shared_;
    std::vector<WeakRef<Mesh>> copies_;  // made by this holder; they die with it
};
