// Draws submitted straight to the GPU (not through renderers), kept as records, and the GPU form
// of a projection matrix. Headless: nothing is drawn; the records are what the submitting code
// can be checked against.
#pragma once

#include <cstdint>
#include <deque>

#include "engine/Bounds.h"
#include "engine/Matrix4x4.h"
#include "engine/Object.h"
#include "engine/Renderer.h"

class ComputeBuffer;
class Material;
class Mesh;

struct IndirectDraw {
    WeakRef<Mesh> mesh;
    int subMesh = 0;
    WeakRef<Material> material;
    Bounds bounds;
    WeakRef<ComputeBuffer> arguments;
    size_t argumentsOffset = 0;
    // The five draw arguments read from the buffer when the draw was submitted: indices per
    // instance, instance count, first index, base vertex, first instance.
    uint32_t args[5] = {0, 0, 0, 0, 0};
    ShadowCastingMode shadowCasting = ShadowCastingMode::On;
    bool receiveShadows = true;
};

class GpuDraws {
public:
    // At most this many draws are kept (the oldest go first); the engine reset empties the list.
    static constexpr size_t kKept = 256;

    // An instanced draw whose arguments live in a buffer. Refused with an error without a mesh, a
    // material or arguments, or when the five arguments do not fit at the offset.
    static bool drawMeshInstancedIndirect(Mesh* mesh, int subMesh, Material* material, const Bounds& bounds,
                                          ComputeBuffer* arguments, size_t argumentsOffset = 0,
                                          ShadowCastingMode shadowCasting = ShadowCastingMode::On,
                                          bool receiveShadows = true);
    static const std::deque<IndirectDraw>& draws();
    static void clear();

    // The projection as the GPU takes it: clip depth from [-1, 1] to [0, 1], and upside down when
    // drawing into a texture (our convention for texture rows).
    static Matrix4x4 gpuProjectionMatrix(const Matrix4x4& projection, bool renderIntoTexture);
};
