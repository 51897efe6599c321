#pragma once
// A ribbon trail: a strip of quads that follows its attach point, one cross-section per sampled
// position, each section `height` tall along the attach point's up axis and living `desiredTime`
// seconds, coloured from `startColor` to `endColor` along the strip or by colour key frames. The
// importer gives one to each ribbon emitter of a model, on its own object with a mesh holder and a
// mesh renderer. Every fixed step, while the renderer is enabled, it samples the attach point,
// drops the sections that aged out or exceed the cap, and rebuilds the strip mesh in the
// component's local space. Main thread only.
#include <cstdint>
#include <vector>

#include "engine/Color.h"
#include "engine/Component.h"
#include "engine/Matrix4x4.h"
#include "engine/Vector2.h"
#include "engine/Vector3.h"
#include "engine/Vector4.h"
#include "model_format/ZivuRRibbonEmitters.h"
#include "model_runtime/TronTrailSection.h"

class Material;
class Mesh;
class MeshRenderer;
class Transform;

class RibbonTrail : public Component {
    ENGINE_COMPONENT(RibbonTrail)
    ENGINE_CLONEABLE(RibbonTrail)

public:
    // Settings (the importer's).
    // Visible runs of the ribbon: (first frame, end frame) each; not read here.
    std::vector<Vector2> keyInfos;
    // Colour key frames along the strip (0 the head, 1 the tail).
    std::vector<XFILE::Reader::XRIBBONKEYFRAMEDATA> lstKeyFrames;
    int32_t CurKey = 0;  // not used
    float height = 0.3f;
    float _time = 1.0f;
    float desiredTime = 1.0f;      // seconds a section lives
    int32_t nMaxElementCount = 0;  // cap on sections; 0 means 32 (from the first run on)
    float minDistance = 0.1f;
    float timeTransitionSpeed = 1.0f;
    Color startColor{1, 1, 1, 1};
    Color endColor{1, 1, 1, 0};

    // State of the last sample and mesh build.
    Vector3 position;  // the attach point's last sampled world position
    float now = 0;     // engine time of the last sample
    TronTrailSection* currentSection = nullptr;
    Matrix4x4 localSpaceTransform;  // world-to-local at the last build
    Matrix4x4 SpaceTransform;       // local-to-world at the last build
    WeakRef<Mesh> mesh;
    // The arrays of the last build (2 vertices per section). They are kept and refilled, so a
    // trail in steady use allocates nothing.
    std::vector<Vector3> vertices;
    std::vector<Color> colors;
    std::vector<Vector2> uv;
    std::vector<int32_t> triangles;
    WeakRef<MeshRenderer> meshRenderer;
    WeakRef<Material> trailMaterial;
    // The sections, newest first; owned (returned to their pool) by the trail.
    std::vector<TronTrailSection*> sections;
    int32_t Count = 0;  // sections after the last update
    // The attach point; the trail's own transform when not set.
    WeakRef<Transform> _Aim;
    bool useKeyInfo = false;

    RibbonTrail() = default;
    // A copy takes the settings and the attach point; sections, mesh and renderer are its own.
    RibbonTrail(const RibbonTrail& other);
    ~RibbonTrail() override;

    // One fixed step's work: sample at the engine time, then prune and mesh.
    void Robbinframeupdate();
    // Samples the attach point at itterateTime (engine seconds). Non-finite times are refused.
    void Itterate(float itterateTime);
    // Drops aged and excess sections and rebuilds the mesh; deltaTime is not used.
    void UpdateTrail(float currentTime, float deltaTime);
    Color GetKeyFramesColor(float progress) const;
    void ClearSection();
    void ClearTrail();
    // Non-finite arguments are refused (logged); nothing changes.
    void SetTime(float trailTime, float timeToTweenTo, float tweenSpeed);
    void StartTrail(float timeToTweenTo, float fadeInTime);
    void FadeOut(float fadeTime);
    void SetTrailColor(const Color&) {}
    static Vector4 GetVector4(const Vector3& v) { return {v.x, v.y, v.z, 1}; }
    static Vector3 GetVector3(const Vector4& v) { return {v.x, v.y, v.z}; }

    void onStarted() override;
    void onEnabled() override;
    void onFixedStep() override;
    void remapReferences(const CloneMap& map) override;

private:
    void ClearMesh();
    bool m_started = false;
    WeakRef<Mesh> m_ownMesh;  // made when the holder had none; destroyed with the trail
};
