// Any bytes given to the skeleton reader either are refused with a reason or give data whose
// every animation plays through an animation state without fault.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "engine/EngineLog.h"
#include "kits/skeleton/Skeleton.h"
#include "kits/skeleton/SkeletonAnimationState.h"
#include "kits/skeleton/SkeletonData.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    EngineLog::setEnabled(false);
    std::string error;
    auto d = SkeletonData::parse(std::string_view(reinterpret_cast<const char*>(data), size), "fuzz", &error);
    if (!d) {
        if (error.empty()) __builtin_trap();  // a refusal always says why
        return 0;
    }
    Skeleton skeleton(d);
    for (const SkeletonSkin& s : d->skins()) skeleton.setSkin(s.name);
    SkeletonAnimationState state(d);
    int track = 0;
    for (const SkeletonAnimationData& a : d->animations()) {
        state.setAnimation(track % SkeletonAnimationState::kMaxTracks, a.name, (track & 1) != 0);
        state.addAnimation(track % SkeletonAnimationState::kMaxTracks, a.name, false, 0.0f);
        state.update(0.37f);
        ++track;
    }
    for (int i = 0; i < 8; ++i) state.update(1.5f);
    state.clearTracks();
    return 0;
}
