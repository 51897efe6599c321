// Draws the mesh of its object's mesh holder with its materials (one per sub-mesh). Headless:
// nothing is drawn; the bounds follow the held mesh.
#pragma once

#include "engine/Renderer.h"

class MeshRenderer : public Renderer {
    ENGINE_COMPONENT(MeshRenderer)
    ENGINE_CLONEABLE(MeshRenderer)
public:
    MeshRenderer() = default;
    MeshRenderer(const MeshRenderer& other) = default;

    // The held mesh's bounds (empty without a holder or mesh).
    Bounds localBounds() const override;
};
