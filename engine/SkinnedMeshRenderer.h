// A renderer whose mesh is posed by bones: each vertex follows up to four bone transforms by its
// weights (linear blend skinning: the weighted sum of bone world matrix x bind pose). Headless:
// nothing is drawn, but bakeMesh really poses the mesh, for the code that reads poses back
// (afterimages, colliders baked from the pose).
#pragma once

#include <cstdint>
#include <vector>

#include "engine/Renderer.h"
#include "engine/Vector3.h"

class Mesh;
class Transform;

// Bones per vertex when skinning. Auto uses all four influences.
enum class SkinQuality : uint8_t { Auto = 0, Bone1 = 1, Bone2 = 2, Bone4 = 4 };

class SkinnedMeshRenderer : public Renderer {
    ENGINE_COMPONENT(SkinnedMeshRenderer)
    ENGINE_CLONEABLE(SkinnedMeshRenderer)
public:
    SkinnedMeshRenderer() = default;
    SkinnedMeshRenderer(const SkinnedMeshRenderer& other) = default;

    Mesh* sharedMesh() const { return mesh_.get(); }
    void setSharedMesh(Mesh* m) { mesh_ = m; }
    // Bone i moves the vertices whose weights name index i. Destroyed bones read null.
    std::vector<Transform*> bones() const;
    void setBones(const std::vector<Transform*>& bones);
    size_t boneCount() const { return bones_.size(); }
    // The transform the bounds move with (the renderer's own when none).
    Transform* rootBone() const { return rootBone_.get(); }
    void setRootBone(Transform* t) { rootBone_ = t; }

    SkinQuality quality() const { return quality_; }
    void setQuality(SkinQuality q) { quality_ = q; }
    bool updateWhenOffscreen() const { return updateWhenOffscreen_; }
    void setUpdateWhenOffscreen(bool on) { updateWhenOffscreen_ = on; }

    // The bounds set, else the shared mesh's, in the root bone's space.
    Bounds localBounds() const override;
    void setLocalBounds(const Bounds& b);
    // localBounds() moved by the root bone (or the renderer's own transform).
    Bounds bounds() const override;

    // Poses the shared mesh by the bones' current world transforms, bind poses and weights, and
    // writes the result into out: positions and normals posed, relative to the renderer's world
    // position and rotation (its scale and the bones' scales stay in the result, so the baked mesh
    // has the size seen in the world); UVs, colours and triangles copied; no bone weights or bind
    // poses (the result is a plain mesh); bounds recalculated. Normals are turned by the blended
    // matrix and renormalised (exact for uniform scale). Answers false with an error, leaving out
    // unchanged, without a shared mesh, when the weights name a bone past the bone list or the bind
    // poses, when a bone they name is gone, or when the pose is not finite.
    bool bakeMesh(Mesh& out) const;

    void remapReferences(const CloneMap& map) override;

private:
    WeakRef<Mesh> mesh_;
    std::vector<WeakRef<Transform>> bones_;
    WeakRef<Transform> rootBone_;
    SkinQuality quality_ = SkinQuality::Auto;
    bool updateWhenOffscreen_ = false;
    bool hasLocalBounds_ = false;
    Bounds localBounds_;
    // Scratch of the bake: per bone, bind space to the result's space, after the renderer's own
    // matrix at index 0 (for unskinned vertices).
    mutable std::vector<Matrix4x4> skinMatrices_;
    mutable std::vector<Vector3> posScratch_;
    mutable std::vector<Vector3> normalScratch_;
};
