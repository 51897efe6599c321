/*
 * Keeps a table of baked clip timings and checks what enters it. The engine-clip overload copies
 * the four timing values into a GpuSkinningClip and hands it to the checking overload, so both
 * kinds of clip pass the same tests.
 */
#include "kits/gpuskin/GpuSkinningAnimation.h"

#include <cmath>

#include "engine/EngineLog.h"

GpuSkinningAnimation::GpuSkinningAnimation(std::string name) : Object(std::move(name)) {}

bool GpuSkinningAnimation::addClip(GpuSkinningClip clip) {
    auto refuse = [&](const std::string& why) {
        EngineLog::error("GpuSkinningAnimation \"" + name() + "\": clip \"" + clip.name +
                         "\" refused: " + why);
        return false;
    };
    if (clip.name.empty()) return refuse("it has no name");
    // Needed because find returns the first match: a second clip of the same name could never be
    // reached.
    if (find(clip.name)) return refuse("the table already has a clip of that name");
    if (!std::isfinite(clip.length) || clip.length < 0.0f)
        return refuse("length " + std::to_string(clip.length) + " is not a finite length of 0 or more");
    if (!std::isfinite(clip.frameRate) || clip.frameRate <= 0.0f)
        return refuse("frame rate " + std::to_string(clip.frameRate) + " is not finite and above 0");
    clips_.push_back(std::move(clip));
    return true;
}

bool GpuSkinningAnimation::addClip(const AnimationClip& clip) {
    return addClip(GpuSkinningClip{clip.name(), clip.length(), clip.frameRate(), clip.wrapMode()});
}

// The pointer leads into the vector's storage, so a later addClip or clearClips can leave it
// dangling; copy what has to last.
const GpuSkinningClip* GpuSkinningAnimation::find(std::string_view name) const {
    for (const GpuSkinningClip& c : clips_)
        if (c.name == name) return &c;
    return nullptr;
}
