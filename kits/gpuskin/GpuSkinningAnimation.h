// The baked clip table a GPU-skinning player plays: per clip a name, a length, a frame rate and a
// wrap mode. A shared asset (an engine object; hold it by WeakRef), so template copies share it.
//
// Nothing is skinned here: the table keeps the timing of each baked clip and no pose data. A clip
// can be baked from an engine AnimationClip, of which only the name, length, frame rate and wrap
// mode are kept.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "engine/AnimationClip.h"
#include "engine/Object.h"

struct GpuSkinningClip {
    std::string name;
    float length = 0.0f;      // seconds
    float frameRate = 30.0f;  // baked frames per second
    // The mode a play of WrapMode::Default takes; Default here plays once.
    WrapMode wrapMode = WrapMode::Default;

    // Once for Default.
    WrapMode effectiveWrapMode() const { return wrapMode == WrapMode::Default ? WrapMode::Once : wrapMode; }
};

class GpuSkinningAnimation : public Object {
public:
    explicit GpuSkinningAnimation(std::string name = {});

    // Appends a clip. Refused with an error (false, the table unchanged) for an empty name, a name
    // already in the table, a length that is negative or not finite, or a frame rate that is not
    // finite and above 0.
    bool addClip(GpuSkinningClip clip);
    // Bakes the timing of an engine clip (its name, length, frame rate and wrap mode).
    bool addClip(const AnimationClip& clip);
    void clearClips() { clips_.clear(); }

    // In the order added.
    const std::vector<GpuSkinningClip>& clips() const { return clips_; }
    // The clip of name (case-sensitive), or null.
    const GpuSkinningClip* find(std::string_view name) const;

private:
    std::vector<GpuSkinningClip> clips_;
};
