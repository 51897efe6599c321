// How a particle system's particles would be drawn: the mode, alignment, stretch and pivot
// settings and the material (the renderer base's slot 0). Headless: nothing is drawn, and the
// bounds are the base's empty box (no particle has a position).
#pragma once

#include <cstdint>

#include "engine/Mesh.h"
#include "engine/Object.h"
#include "engine/Renderer.h"
#include "engine/Vector3.h"

enum class ParticleRenderMode : uint8_t {
    Billboard = 0,
    Stretch = 1,
    HorizontalBillboard = 2,
    VerticalBillboard = 3,
    Mesh = 4,
};
enum class ParticleRenderSpace : uint8_t { View = 0, World = 1, Local = 2, Facing = 3, Velocity = 4 };

class ParticleSystemRenderer : public Renderer {
    ENGINE_COMPONENT(ParticleSystemRenderer)
    ENGINE_CLONEABLE(ParticleSystemRenderer)
public:
    ParticleSystemRenderer() = default;
    ParticleSystemRenderer(const ParticleSystemRenderer& other) = default;

    ParticleRenderMode renderMode = ParticleRenderMode::Billboard;
    ParticleRenderSpace alignment = ParticleRenderSpace::View;
    // Stretched particles: length along the motion per size, and per speed.
    float lengthScale = 2.0f;
    float velocityScale = 0.0f;
    // Offset of each particle's centre, in particle sizes.
    Vector3 pivot;
    // Per axis 0..1: the share of particles drawn mirrored.
    Vector3 flip;
    // Largest and smallest particle on screen, as a share of the view's height.
    float maxParticleSize = 0.5f;
    float minParticleSize = 0.0f;

    // The mesh drawn per particle in Mesh mode; held weakly.
    ::Mesh* mesh() const { return mesh_.get(); }
    void setMesh(::Mesh* m) { mesh_.reset(m); }

private:
    WeakRef<::Mesh> mesh_;
};
