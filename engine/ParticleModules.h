// The module values of a particle system (engine/ParticleSystem.h), held as data. The values
// that the system's timing reads (duration, simulation speed, maximum particles) are checked by
// their setters; everything else is plain data for whoever reads it.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/Gradient.h"
#include "engine/ParticleCurve.h"
#include "engine/Vector3.h"

enum class ParticleScalingMode : uint8_t { Hierarchy = 0, Local = 1, Shape = 2 };
enum class ParticleSimulationSpace : uint8_t { Local = 0, World = 1 };
enum class ParticleShapeType : uint8_t {
    Sphere = 0,
    Hemisphere = 1,
    Cone = 2,
    Box = 3,
    Circle = 4,
    Edge = 5,
    Rectangle = 6
};
enum class ParticleAnimationTimeMode : uint8_t { Lifetime = 0, Speed = 1, FPS = 2 };

class ParticleMainModule {
public:
    // Seconds of one cycle; clamped into [0.05, 100000]. NaN is refused with an error.
    float duration() const { return duration_; }
    void setDuration(float seconds);
    bool loop = true;
    // Seconds between play and the first emission (evaluated at each play).
    ParticleCurve startDelay{0.0f};
    float startDelayMultiplier() const { return startDelay.multiplier(); }
    void setStartDelayMultiplier(float m) { startDelay.setMultiplier(m); }
    ParticleCurve startLifetime{5.0f};
    ParticleCurve startSpeed{5.0f};
    // With startSize3D the three axes apply, else startSize.
    bool startSize3D = false;
    ParticleCurve startSize{1.0f};
    ParticleCurve startSizeX{1.0f};
    ParticleCurve startSizeY{1.0f};
    ParticleCurve startSizeZ{1.0f};
    // Radians. With startRotation3D the three axes apply, else startRotation (about z).
    bool startRotation3D = false;
    ParticleCurve startRotation{0.0f};
    ParticleCurve startRotationX{0.0f};
    ParticleCurve startRotationY{0.0f};
    ParticleCurve startRotationZ{0.0f};
    // At most this many particles live at once; negative values are refused with an error.
    int maxParticles() const { return maxParticles_; }
    void setMaxParticles(int n);
    bool playOnAwake = true;
    ParticleScalingMode scalingMode = ParticleScalingMode::Local;
    ParticleSimulationSpace simulationSpace = ParticleSimulationSpace::Local;
    // How fast the system's time runs against the frame time; negative or non-finite values are
    // refused with an error.
    float simulationSpeed() const { return simulationSpeed_; }
    void setSimulationSpeed(float s);

private:
    float duration_ = 5.0f;
    int maxParticles_ = 1000;
    float simulationSpeed_ = 1.0f;
};

// count particles at time (seconds into the cycle), then again every repeatInterval, cycleCount
// times in all (0: until the cycle ends).
struct ParticleBurst {
    float time = 0.0f;
    ParticleCurve count{30.0f};
    int cycleCount = 1;
    float repeatInterval = 0.01f;
};

struct ParticleEmissionModule {
    bool enabled = true;
    // Particles per second, evaluated over the cycle's normalised time.
    ParticleCurve rateOverTime{10.0f};
    std::vector<ParticleBurst> bursts;
};

struct ParticleShapeModule {
    bool enabled = true;
    ParticleShapeType shapeType = ParticleShapeType::Cone;
    // 0: along the shape's direction; 1: fully random.
    float randomDirectionAmount = 0.0f;
    Vector3 scale{1, 1, 1};
};

struct ParticleTextureSheetModule {
    bool enabled = false;
    int numTilesX = 1;
    int numTilesY = 1;
    ParticleAnimationTimeMode timeMode = ParticleAnimationTimeMode::Lifetime;
    int cycleCount = 1;
    // The tile (0 to tiles) over a particle's life.
    ParticleCurve frameOverTime = ParticleCurve::curve({{0.0f, 0.0f}, {1.0f, 1.0f}});
};

// Turning speeds in radians per second; without separate axes only z applies.
struct ParticleRotationModule {
    bool enabled = false;
    bool separateAxes = false;
    ParticleCurve x{0.0f};
    ParticleCurve y{0.0f};
    ParticleCurve z{0.7853982f};
};

struct ParticleSizeModule {
    bool enabled = false;
    bool separateAxes = false;
    ParticleCurve size = ParticleCurve::curve({{0.0f, 0.0f}, {1.0f, 1.0f}});
    ParticleCurve x = ParticleCurve::curve({{0.0f, 0.0f}, {1.0f, 1.0f}});
    ParticleCurve y = ParticleCurve::curve({{0.0f, 0.0f}, {1.0f, 1.0f}});
    ParticleCurve z = ParticleCurve::curve({{0.0f, 0.0f}, {1.0f, 1.0f}});
};

struct ParticleForceModule {
    bool enabled = false;
    ParticleSimulationSpace space = ParticleSimulationSpace::Local;
    ParticleCurve x{0.0f};
    ParticleCurve y{0.0f};
    ParticleCurve z{0.0f};
};

struct ParticleColorModule {
    bool enabled = false;
    Gradient color;
};
