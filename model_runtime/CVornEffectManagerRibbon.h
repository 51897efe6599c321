#pragma once
// The visibility switch of a built ribbon trail: per frame of the model's timeline whether the
// ribbon shows. The owner switches the trail's mesh renderer to match, together with the part's
// display switch; the model component hands it the frame each step.
#include <cstdint>
#include <optional>
#include <vector>

#include "engine/CloneMap.h"
#include "engine/Component.h"
#include "engine/MeshRenderer.h"
#include "model_runtime/CVornEffectMeshTracks.h"
#include "model_runtime/CVornManager.h"
#include "model_runtime/DisplayPart.h"
#include "model_runtime/RibbonTrail.h"

namespace XVornEffectManager {

class CVornEffectRibbonVisible : public IEffectInterface {
public:
    std::vector<bool> bVisible;
    WeakRef<RibbonTrail> _Trail;  // the trail on the same object
    WeakRef<MeshRenderer> _renderer;

    void Start(bool, int32_t) override {}
    // The entry at key; true when _visiable is false, without data or for a key outside the keys.
    bool Update(int32_t key, int32_t StartFrame, bool _visiable) override;
    // Needs a mesh renderer and a trail on the object.
    bool SetObjectMain(SceneObject* obj) override;
};

}  // namespace XVornEffectManager

class CVornEffectManagerRibbon : public Component, public IVornModelTrack {
    ENGINE_COMPONENT(CVornEffectManagerRibbon)
    ENGINE_CLONEABLE(CVornEffectManagerRibbon)

public:
    std::optional<XVornEffectManager::CVornEffectRibbonVisible> _visible;
    int32_t StartFrame = 0;
    WeakRef<MeshRenderer> _renderer;
    WeakRef<DisplayPart> _displaypart;

    // Shows or hides the renderer for frame key (and the display switch).
    void FrameUpdate(int32_t key);
    bool complete() const { return _complate; }

    // What the model component calls.
    TrackKind VornTrackKind() const override { return kRibbonTrack; }
    void VornFrame(int32_t frame, const std::string&) override { FrameUpdate(frame); }

    // Finds the renderer and marker, then applies frame 0.
    void onCreated() override;
    // A copy's track points at the copy's trail and renderer.
    void remapReferences(const CloneMap& map) override;

private:
    bool _complate = false;
};
