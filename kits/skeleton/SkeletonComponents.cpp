/*
 * Two components wrap the same skeleton instance: one is a canvas graphic, the other a plain world
 * behaviour. Settings are only stored until creation, when rebuild() hands them to the instance;
 * after that, new data rebuilds at once, while a changed skin waits for the next rebuild. Each
 * frame passes the scaled delta to the instance, and destruction resets it.
 */
#include "kits/skeleton/SkeletonComponents.h"

#include <cmath>

#include "engine/EngineLog.h"
#include "engine/Time.h"

namespace {
// Refuses NaN and infinity only; zero and negative scales pass. On refusal the callers keep their
// old scale.
bool goodScale(float s, const char* who) {
    if (std::isfinite(s)) return true;
    EngineLog::error(std::string(who) + ": time scale must be a finite number");
    return false;
}
}  // namespace

// instance_ is left out because it cannot be copied, so the copy starts empty.
UISkeleton::UISkeleton(const UISkeleton& o)
    : Graphic(o),
      data_(o.data_),
      startingAnimation_(o.startingAnimation_),
      startingLoop_(o.startingLoop_),
      initialSkin_(o.initialSkin_),
      timeScale_(o.timeScale_),
      material_(o.material_) {}

void UISkeleton::setSkeletonData(std::shared_ptr<const SkeletonData> data) {
    data_ = std::move(data);
    if (isCreated()) rebuild();
}

void UISkeleton::setTimeScale(float s) {
    if (goodScale(s, "UISkeleton")) timeScale_ = s;
}

void UISkeleton::rebuild() {
    instance_.build(data_, initialSkin_, startingAnimation_, startingLoop_);
}

void UISkeleton::onCreated() {
    rebuild();
}

void UISkeleton::onFrame() {
    instance_.update(Time::deltaTime() * timeScale_);
}

void UISkeleton::onDestroyed() {
    instance_.reset();
}

WorldSkeleton::WorldSkeleton(const WorldSkeleton& o)
    : Behaviour(o),
      data_(o.data_),
      animationName_(o.animationName_),
      loop_(o.loop_),
      initialSkin_(o.initialSkin_),
      timeScale_(o.timeScale_) {}

void WorldSkeleton::setSkeletonData(std::shared_ptr<const SkeletonData> data) {
    data_ = std::move(data);
    if (isCreated()) rebuild();
}

void WorldSkeleton::setTimeScale(float s) {
    if (goodScale(s, "WorldSkeleton")) timeScale_ = s;
}

const std::string& WorldSkeleton::animationName() const {
    // The reference is to the name in the animation data, not in the entry, so it does not depend
    // on cur staying alive.
    if (SkeletonAnimationState* st = instance_.state())
        if (auto cur = st->getCurrent(0)) return cur->animationName();
    return animationName_;
}

void WorldSkeleton::setAnimationName(std::string name) {
    // Stored even without a state, so a later rebuild plays it.
    animationName_ = std::move(name);
    SkeletonAnimationState* st = instance_.state();
    if (!st) return;
    // Naming the animation already playing starts it again, with the loop setting of this moment.
    if (animationName_.empty())
        st->clearTrack(0);
    else
        st->setAnimation(0, animationName_, loop_);
}

void WorldSkeleton::rebuild() {
    instance_.build(data_, initialSkin_, animationName_, loop_);
}

void WorldSkeleton::onCreated() {
    rebuild();
}

void WorldSkeleton::onFrame() {
    instance_.update(Time::deltaTime() * timeScale_);
}

void WorldSkeleton::onDestroyed() {
    instance_.reset();
}
