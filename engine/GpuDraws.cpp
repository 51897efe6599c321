/*
 * Records indirect draws in one process-wide list and converts projection matrices. A submission
 * is checked, its arguments are copied out of the buffer, and the record joins the end of the list
 * that draws() exposes.
 */
#include "engine/GpuDraws.h"

#include "engine/Engine.h"
#include "engine/EngineLog.h"
#include "engine/GpuData.h"
#include "engine/Material.h"
#include "engine/Mesh.h"

namespace {
std::deque<IndirectDraw>& list() {
    static std::deque<IndirectDraw> l;
    // A static initialiser runs once, so the reset hook is registered on first use and not again
    // on later calls.
    static const bool hooked = [] {
        Engine::addResetHook([] { list().clear(); });
        return true;
    }();
    (void)hooked;
    return l;
}
}  // namespace

bool GpuDraws::drawMeshInstancedIndirect(Mesh* mesh, int subMesh, Material* material, const Bounds& bounds,
                                         ComputeBuffer* arguments, size_t offset,
                                         ShadowCastingMode shadowCasting, bool receiveShadows) {
    if (!mesh || !material || !arguments) {
        EngineLog::error("indirect draw needs a mesh, a material and an arguments buffer; nothing is drawn");
        return false;
    }
    IndirectDraw d;
    // The arguments are a snapshot, so later writes to the buffer don't alter the record. They
    // take 20 bytes: a 24-byte buffer accepts offset 4 but not 8.
    if (!arguments->getData(d.args, sizeof d.args, offset)) {
        EngineLog::error("indirect draw: buffer " + arguments->name() + " holds no five arguments at byte " +
                         std::to_string(offset) + "; nothing is drawn");
        return false;
    }
    d.mesh = mesh;
    d.subMesh = subMesh;
    d.material = material;
    d.bounds = bounds;
    d.arguments = arguments;
    d.argumentsOffset = offset;
    d.shadowCasting = shadowCasting;
    d.receiveShadows = receiveShadows;
    auto& l = list();
    // Dropping the front before adding keeps the size within kKept.
    if (l.size() >= kKept) l.pop_front();
    l.push_back(d);
    return true;
}

const std::deque<IndirectDraw>& GpuDraws::draws() {
    return list();
}

void GpuDraws::clear() {
    list().clear();
}

Matrix4x4 GpuDraws::gpuProjectionMatrix(const Matrix4x4& p, bool renderIntoTexture) {
    // Depth -w maps to 0 and depth w maps to w, which gives 0 to 1 after the divide by w.
    Matrix4x4 remap;  // z' = 0.5 z + 0.5 w
    remap(2, 2) = 0.5f;
    remap(2, 3) = 0.5f;
    if (renderIntoTexture) remap(1, 1) = -1.0f;
    return remap * p;
}
