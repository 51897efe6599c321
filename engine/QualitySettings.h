// The engine's rendering quality settings. Nothing is rendered here; the values are kept so that
// what the program applies can be read back.
#pragma once

enum class ShadowQuality { Disable = 0, HardOnly = 1, All = 2 };

class QualitySettings {
public:
    // Index of the active quality level, and whether its last change applied the expensive
    // changes (anti-aliasing and the like) at once.
    static int qualityLevel();
    static bool lastChangeAppliedExpensive();
    // Refused (with an error, level unchanged) when negative.
    static void setQualityLevel(int index, bool applyExpensiveChanges = true);

    static int pixelLightCount();
    static void setPixelLightCount(int count);  // refused when negative
    // Mip levels dropped from every texture.
    static int masterTextureLimit();
    static void setMasterTextureLimit(int limit);  // refused when negative
    static bool softParticles();
    static void setSoftParticles(bool on);
    // Billboards turn toward the camera position (on) or the camera plane (off).
    static bool billboardsFaceCameraPosition();
    static void setBillboardsFaceCameraPosition(bool on);
    static bool realtimeReflectionProbes();
    static void setRealtimeReflectionProbes(bool on);
    static ShadowQuality shadows();
    static void setShadows(ShadowQuality quality);
    // Vertical blanks to wait per frame; 0 does not wait.
    static int vSyncCount();
    static void setVSyncCount(int count);  // refused when negative
    // Multisample count; 0 is off.
    static int antiAliasing();
    static void setAntiAliasing(int samples);  // refused when negative

    // Back to the defaults: level 0, 4 pixel lights, full textures, no soft particles, billboards
    // facing the camera plane, reflection probes on, all shadows, vertical sync every blank, no
    // anti-aliasing (Engine::reset calls it).
    static void reset();
};
