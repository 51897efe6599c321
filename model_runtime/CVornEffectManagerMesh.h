#pragma once
// The track owner of a built mesh or billboard: its frame-keyed tracks (each may be absent) and the
// frame from which colour, scroll and dissolve keys apply. At its start it binds the tracks to the
// part object and lists them: the visibility and colour tracks decide whether the part shows
// (pre list), the scroll and dissolve tracks then apply with that answer (post list). The model
// component hands it the frame of the current action each step (FrameUpdateR) and runs its start
// again at each start-up.
#include <array>
#include <cstdint>
#include <optional>

#include "engine/CloneMap.h"
#include "engine/Component.h"
#include "engine/Renderer.h"
#include "model_runtime/CVornEffectMeshTracks.h"
#include "model_runtime/CVornManager.h"
#include "model_runtime/DisplayPart.h"

class CVornEffectManagerMesh : public Component, public IVornModelTrack {
    ENGINE_COMPONENT(CVornEffectManagerMesh)
    ENGINE_CLONEABLE(CVornEffectManagerMesh)

public:
    std::optional<XVornEffectManager::CVornEffectMeshFrameByFrame> _frame;
    std::optional<XVornEffectManager::CVornEffectMeshVisible> _visible;
    std::optional<XVornEffectManager::CVornEffectMeshColor> _color;
    std::optional<XVornEffectManager::CVornEffectMeshUV> _uv;
    std::optional<XVornEffectManager::CVornEffectMeshDissolve> _dissolve;
    int32_t StartFrame = 0;
    // Passed into the frame pass by the model component.
    bool _isvisable = true;
    // Set while a bone-dye tint holds the colour: the colour track is skipped.
    bool bSkipChangeColor = false;
    int32_t changeColorIndex = -1;

    // Binds and lists the tracks, finds the renderer and marker, then applies frame 0.
    void Start();
    // Applies frame key; nothing before the renderer and marker were found.
    void FrameUpdateR(int32_t key, bool _visiable);
    void FrameUpdate(int32_t key) { FrameUpdateR(key, _isvisable); }
    // Suspends (true) or resumes the colour track. On resuming, the next frame writes its key
    // colour again, whatever colour was written meanwhile.
    void SetCustomRenderColor(bool flag);
    // Binds every listed track again, to the material now on the renderer (after a swap).
    void RebindListedTracks();

    bool complete() const { return _complate; }
    int preEffectCount() const { return _preeffectcount; }
    int postEffectCount() const { return _posteffectcount; }
    Renderer* renderer() const { return _renderer.get(); }

    // What the model component calls.
    TrackKind VornTrackKind() const override { return kMeshTrack; }
    void VornModelStarted() override { Start(); }
    void VornFrame(int32_t frame, const std::string&) override { FrameUpdateR(frame, _isvisable); }

    void onStarted() override { Start(); }
    void remapReferences(const CloneMap& map) override;

private:
    // Which track a list slot holds; slots are kinds, not pointers, so copies stay sound.
    enum class Kind : uint8_t { Visible, Color, UV, Dissolve };
    XVornEffectManager::IEffectInterface* track(Kind k);

    std::array<Kind, 2> _preeffects{};
    int _preeffectcount = 0;
    std::array<Kind, 2> _posteffects{};
    int _posteffectcount = 0;
    WeakRef<Renderer> _renderer;
    WeakRef<DisplayPart> _displaypart;
    bool _complate = false;
    bool _colorchangeperframe = false;
};
