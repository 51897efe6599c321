#pragma once
// Pulses two values of its material at random: after each gap the distortion amplitude (and, on its
// own clock, the colour scatter strength) takes a new random value every frame for a play time,
// then drops to 0 and the gap starts again. Times in seconds.
#include "engine/Component.h"
#include "engine/Material.h"
#include "engine/MeshRenderer.h"

class SetTVDistortion_update : public Behaviour {
    ENGINE_COMPONENT(SetTVDistortion_update)
    ENGINE_CLONEABLE(SetTVDistortion_update)

public:
    float gapTimeDistortionAmplitude = 5;
    float playTimeDistortionAmplitude = 2;
    float minDistortionAmplitude = 0;
    float maxDistortionAmplitude = 1;
    float gapTimeColorScatterStrength = 5;
    float playTimeColorScatterStrength = 2;
    float minColorScatterStrength = -0.1f;
    float maxColorScatterStrength = 0.1f;
    float curTime1 = 0;
    float curTime2 = 0;
    WeakRef<MeshRenderer> mRender;
    WeakRef<Material> mat;

    // Takes the interface graphic's material, else the mesh renderer's own; with neither the
    // component stays idle.
    void onStarted() override;
    void onFrame() override;
    // A copy finds its own material when it first runs.
    void remapReferences(const CloneMap& map) override {
        mRender = {};
        mat = {};
    }

private:
    static void Pulse(Material& m, const char* property, float& time, float gap, float play, float lo,
                      float hi);
};
