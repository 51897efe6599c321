/*
 * Reaches the box through scene object, holder and mesh at each call, so a swapped mesh shows at
 * once.
 */
#include "engine/MeshRenderer.h"

#include "engine/Mesh.h"
#include "engine/MeshHolder.h"
#include "engine/SceneObject.h"

Bounds MeshRenderer::localBounds() const {
    const SceneObject* o = sceneObject();
    const MeshHolder* h = o ? o->get<MeshHolder>() : nullptr;
    const Mesh* m = h ? h->sharedMesh() : nullptr;
    return m ? m->bounds() : Bounds();
}
