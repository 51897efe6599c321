#pragma once
// The emit switch of a built particle system: per frame of the model's timeline whether the system
// emits. A burst emitter fires once per visible run of frames; a continuous emitter plays through a
// visible run and emits a single frame's worth of particles on a lone visible frame. The model
// component hands the owner the frame of the current action each step and restarts the switch on
// action changes and at start-up.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/CloneMap.h"
#include "engine/Component.h"
#include "engine/ParticleSystem.h"
#include "engine/SceneObject.h"
#include "engine/Vector3.h"
#include "model_runtime/CVornEffectMeshTracks.h"
#include "model_runtime/CVornManager.h"

namespace XVornEffectManager {

class CVornEffectParticleActivite : public IEffectInterface {
public:
    std::vector<bool> bVisible;  // emit or not, per frame
    int32_t FrameStart = 0;
    bool Squirt = false;  // a burst emitter: fires once per visible run
    bool SquirtBursted = false;
    int32_t EmissionRate = 0;  // particles per second
    Vector3 BaseScale{1, 1, 1};
    int32_t CurKey = -1;  // the last frame handed in; -1 before the first
    WeakRef<SceneObject> rootObj;
    WeakRef<ParticleSystem> _particle;
    bool _xulie = false;

    // changeani with a key at which the system emits: it keeps playing across the action change;
    // anything else stops it and clears the burst flag.
    void Start(bool changeani, int32_t key) override;
    // Always true. A frame with no key data at 0 is reported as an error.
    bool Update(int32_t key, int32_t startFrame, bool _visiable) override;
    bool SetObjectMain(SceneObject* obj) override;
    void EffectStop() override;
    void EffectConinue() override;
    // When the owner is enabled: plays again when the last frame handed in emits (nothing before
    // the first frame, so a fresh copy stays stopped until the model hands it one).
    void OnEnable();

    // Particles a lone visible frame emits: one frame (1/30 s) of the rate, at least one.
    int32_t LoneFrameCount() const;
    // The model root's layer, or the units' render layer without a root.
    int32_t GetRenderLayer() const;
};

}  // namespace XVornEffectManager

class CVornEffectManagerParticle : public Component, public IVornModelTrack {
    ENGINE_COMPONENT(CVornEffectManagerParticle)
    ENGINE_CLONEABLE(CVornEffectManagerParticle)

public:
    std::optional<XVornEffectManager::CVornEffectParticleActivite> _activite;
    WeakRef<ParticleSystem> _particle;
    std::string lastAniName;
    WeakRef<SceneObject> rootObj;

    // Takes the object's particle system (start delay 0), hands it to the track and stops it.
    // Without a system or a track the owner stays incomplete and its frames do nothing.
    void Init();
    void FrameUpdate(int32_t key, const std::string& aniName);
    void SetRootObj(SceneObject* obj);
    bool complete() const { return _complate; }

    // What the model component calls.
    TrackKind VornTrackKind() const override { return kParticleTrack; }
    void VornSetRoot(SceneObject* root) override { SetRootObj(root); }
    void VornModelStarted() override {
        if (_activite) _activite->Start(false, -1);
    }
    void VornActionBegin(int32_t key) override {
        if (_activite) _activite->Start(true, key);
    }
    void VornFrame(int32_t frame, const std::string& action) override { FrameUpdate(frame, action); }

    void onCreated() override { Init(); }
    void onEnabled() override;
    void remapReferences(const CloneMap& map) override;

private:
    bool _complate = false;
};
