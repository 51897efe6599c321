// A particle system: its module values (engine/ParticleModules.h) as data, and its playback
// state over frames: play, pause, stop, clear, emit and simulate, with is-playing, is-stopped and
// is-emitting following duration, loop, start delay and simulation speed.
//
// Headless and coarse: no particle is simulated (positions, sizes, colours are never worked out).
// The count of live particles is kept per emission step: each step's particles live for the
// start lifetime's largest value at that moment and die together; the count never exceeds the
// maximum. Emission counts follow the rate over time (fractions carried over) and the bursts.
//
// Timing: a system runs on each frame while its object is active, by the frame time times the
// simulation speed. After play it waits out the start delay, then emits through its cycles; a
// looping system starts a new cycle at each duration, a one-shot one stops emitting at the end
// of its duration and is stopped once its particles are gone. stop() stops at once (the
// particles left die on as usual unless cleared).
#pragma once

#include <cstdint>
#include <vector>

#include "engine/Component.h"
#include "engine/ParticleModules.h"

enum class ParticlePlayState : uint8_t { Stopped = 0, Playing = 1, Paused = 2 };

class ParticleSystem : public Component {
    ENGINE_COMPONENT(ParticleSystem)
    ENGINE_CLONEABLE(ParticleSystem)
public:
    ParticleSystem() = default;
    // A copy takes the module values, not the playback state: it starts stopped and empty.
    ParticleSystem(const ParticleSystem& other);

    ParticleMainModule& main() { return main_; }
    const ParticleMainModule& main() const { return main_; }
    ParticleEmissionModule& emission() { return emission_; }
    const ParticleEmissionModule& emission() const { return emission_; }
    ParticleShapeModule& shape() { return shape_; }
    const ParticleShapeModule& shape() const { return shape_; }
    ParticleTextureSheetModule& textureSheetAnimation() { return textureSheet_; }
    const ParticleTextureSheetModule& textureSheetAnimation() const { return textureSheet_; }
    ParticleRotationModule& rotationOverLifetime() { return rotation_; }
    const ParticleRotationModule& rotationOverLifetime() const { return rotation_; }
    ParticleSizeModule& sizeOverLifetime() { return size_; }
    const ParticleSizeModule& sizeOverLifetime() const { return size_; }
    ParticleForceModule& forceOverLifetime() { return force_; }
    const ParticleForceModule& forceOverLifetime() const { return force_; }
    ParticleColorModule& colorOverLifetime() { return color_; }
    const ParticleColorModule& colorOverLifetime() const { return color_; }

    // From stopped: starts a new run (start delay, cycle time 0); paused: resumes; playing: nothing.
    void play();
    // Stops emitting at once; with clear the live particles go too.
    void stop(bool clearParticles = false);
    void pause();
    // Removes the live particles; the play state stays.
    void clear();
    // Adds count particles now (up to the maximum), whatever the play state.
    void emit(int count);
    // Runs the system forward by seconds of its own time at once (from a new run when restart,
    // else from where it is) and leaves it paused, or stopped when a one-shot run ended.
    // Non-finite or negative times are refused with an error.
    void simulate(float seconds, bool restart = true);

    ParticlePlayState state() const { return state_; }
    bool isPlaying() const { return state_ == ParticlePlayState::Playing; }
    bool isStopped() const { return state_ == ParticlePlayState::Stopped; }
    bool isPaused() const { return state_ == ParticlePlayState::Paused; }
    // Playing, past the start delay, and within a cycle (false once a one-shot run ended).
    bool isEmitting() const { return isPlaying() && emitting_ && delayLeft_ <= 0.0f; }
    // Emitting or with live particles.
    bool isAlive() const { return (isPlaying() && emitting_) || particleCount() > 0; }
    int particleCount() const;
    // Seconds into the current cycle.
    float time() const { return time_; }
    // Start delay seconds still to wait.
    float delayRemaining() const { return delayLeft_; }

    void onEnabled() override;
    void onFrame() override;

private:
    struct Cohort {
        int count;
        float lifeLeft;
    };
    // Runs forward by seconds of system time.
    void advance(float seconds);
    // Emission for the cycle time span [from, to).
    void emitSpan(float from, float to);
    void addParticles(int count);
    float lifetimeNow() const;
    // The system's own random numbers in [0, 1), so particles never draw from the engine's
    // shared sequence that game code may rely on.
    float random();

    ParticleMainModule main_;
    ParticleEmissionModule emission_;
    ParticleShapeModule shape_;
    ParticleTextureSheetModule textureSheet_;
    ParticleRotationModule rotation_;
    ParticleSizeModule size_;
    ParticleForceModule force_;
    ParticleColorModule color_;

    ParticlePlayState state_ = ParticlePlayState::Stopped;
    bool emitting_ = false;
    float time_ = 0.0f;
    float delayLeft_ = 0.0f;
    double rateCarry_ = 0.0;
    std::vector<Cohort> cohorts_;
    uint32_t randomState_ = 0;
};
