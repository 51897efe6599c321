#pragma once
// Replaces the static mesh renderers under a root object by one GPU-driven draw: their geometry is
// packed into shared buffers cut into clusters of 36 indices, the clusters are culled against the
// main camera's frustum by the "Culling" compute kernel each frame, and the survivors are drawn by
// one indirect instanced draw that reads textures from texture arrays. Nothing calls Process(), so
// as the client stands the renderer stays idle and the mesh renderers keep drawing.
#include <cstdint>
#include <vector>

#include "engine/Bounds.h"
#include "engine/Component.h"
#include "engine/ComputeShader.h"
#include "engine/GpuData.h"
#include "engine/Material.h"
#include "engine/Mesh.h"
#include "engine/MeshRenderer.h"
#include "engine/SceneObject.h"

class MeshClusterRenderer : public Behaviour {
    ENGINE_COMPONENT(MeshClusterRenderer)

public:
    static constexpr int kClusterIndices = 36;
    static constexpr int kClustersPerGroup = 640;

    ~MeshClusterRenderer() override;

    WeakRef<ComputeBuffer> clusterparameter;
    WeakRef<ComputeBuffer> chunkparameter;
    WeakRef<ComputeBuffer> input;
    WeakRef<ComputeBuffer> output;
    Bounds bounds;
    int32_t totalclustercount = 0;
    WeakRef<ComputeBuffer> vertexbuffer;
    WeakRef<ComputeBuffer> indexbuffer;
    WeakRef<ComputeBuffer> argsBuffer;
    uint32_t args[5] = {0, 0, 0, 0, 0};
    bool render = true;
    int32_t diffusewidth = 1024;
    int32_t diffuseheight = 1024;
    TextureFormat diffuseformat = TextureFormat::BC7;
    WeakRef<Texture2DArray> diffusetexarray;
    int32_t occlusionwidth = 256;
    int32_t occlusionheight = 256;
    TextureFormat occlusionformat = TextureFormat::BC7;
    WeakRef<Texture2DArray> occlusiontexarray;
    WeakRef<SceneObject> root;       // set on the template
    WeakRef<Material> material;      // set on the template
    WeakRef<ComputeShader> compute;  // set on the template
    int32_t kernel = -1;
    WeakRef<Mesh> rendermesh;
    std::vector<WeakRef<MeshRenderer>> _meshrenderers;
    bool _complate = false;

    // Prepares the draw. Without a root, a material or a compute shader with the "Culling"
    // kernel it logs an error and the renderer stays idle.
    void Process();
    // Packs the meshes under the root into the GPU buffers and switches their renderers off.
    void InitializeBuffers();
    // The cull and draw step, once prepared and while `render` is set.
    void onFrame() override;
    void onDestroyed() override;
    // A copy takes the settings (root remapped into the copied tree); it packs nothing until its
    // own Process().
    std::unique_ptr<Component> clone() const override;
    void remapReferences(const CloneMap& map) override;

private:
    void ReleaseBuffers();
    // Everything this component made, destroyed with it.
    std::vector<WeakRef<Object>> m_owned;
    template <class T>
    T* Own(T* o) {
        m_owned.emplace_back(o);
        return o;
    }
};
