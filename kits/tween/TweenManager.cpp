/*
 * Steps the package's top-level tweens from one animation hook on the frame loop, installed by the
 * first add. The methods share two lists: tweens_ holds what the next pass steps, and joining_
 * collects what is added while a pass runs. update walks a copy, then prunes dead or nested
 * entries and moves joining_ across, so callbacks may add, kill or detach tweens in mid-pass.
 */
#include "kits/tween/TweenManager.h"

#include <algorithm>

#include "engine/Engine.h"
#include "engine/FrameLoop.h"
#include "engine/Time.h"
#include "kits/tween/Tween.h"

TweenManager& TweenManager::get() {
    static TweenManager m;
    return m;
}

void TweenManager::ensureHook() {
    if (!resetHooked_) {
        resetHooked_ = true;
        // The engine's reset drops the frame loop's hooks and every object: the package starts
        // empty again and hooks itself in on its next use.
        Engine::addResetHook([] { TweenManager::get().clear(); });
    }
    // An id of 0 means no frame hook is installed. clear puts it back to 0 so that the next add
    // installs one again, while resetHooked_ stays set and the reset hook is added only once.
    if (hookId_ == 0)
        hookId_ = FrameLoop::addAnimationHook(
            [] { TweenManager::get().update(Time::deltaTime(), Time::unscaledDeltaTime()); });
}

void TweenManager::clear() {
    // The kills run over a copy, so one that leads back into add or detach cannot disturb the
    // iteration.
    std::vector<std::shared_ptr<Tween>> all = tweens_;
    all.insert(all.end(), joining_.begin(), joining_.end());
    for (auto& t : all) t->kill();  // a caller's pointer reads as killed
    tweens_.clear();
    joining_.clear();
    inPass_ = false;
    hookId_ = 0;  // already removed by the frame loop's reset
}

void TweenManager::add(const std::shared_ptr<Tween>& tween) {
    ensureHook();
    (inPass_ ? joining_ : tweens_).push_back(tween);
}

void TweenManager::detach(const Tween* tween) {
    auto drop = [tween](std::vector<std::shared_ptr<Tween>>& v) {
        v.erase(std::remove_if(v.begin(), v.end(), [tween](const auto& t) { return t.get() == tween; }),
                v.end());
    };
    if (inPass_) {
        // The pass walks a copy; the sequence keeps the tween alive and the pass skips nested ones.
        drop(joining_);
        return;
    }
    drop(tweens_);
    drop(joining_);
}

int TweenManager::playingCount() const {
    int n = 0;
    for (const auto* list : {&tweens_, &joining_})
        for (const auto& t : *list)
            if (t->isPlaying() && !t->isNested()) ++n;
    return n;
}

int TweenManager::killTarget(const Object* target, bool complete) {
    if (!target) return 0;
    std::vector<std::shared_ptr<Tween>> all = tweens_;
    all.insert(all.end(), joining_.begin(), joining_.end());
    int n = 0;
    for (auto& t : all)
        if (t->isActive() && !t->isNested() && t->target() == target) {
            t->kill(complete);
            ++n;
        }
    // During a pass the killed entries stay listed; update skips them and prunes at its end.
    if (!inPass_) prune();
    return n;
}

int TweenManager::killAll(bool complete) {
    std::vector<std::shared_ptr<Tween>> all = tweens_;
    all.insert(all.end(), joining_.begin(), joining_.end());
    int n = 0;
    for (auto& t : all)
        if (t->isActive() && !t->isNested()) {
            t->kill(complete);
            ++n;
        }
    if (!inPass_) prune();
    return n;
}

void TweenManager::prune() {
    tweens_.erase(std::remove_if(tweens_.begin(), tweens_.end(),
                                 [](const auto& t) { return !t->isActive() || t->isNested(); }),
                  tweens_.end());
}

void TweenManager::update(float scaledDelta, float unscaledDelta) {
    // A call made from inside a pass returns at once, so it cannot step the tweens a second time.
    if (inPass_) return;
    inPass_ = true;
    std::vector<std::shared_ptr<Tween>> pass = tweens_;
    for (auto& t : pass) {
        if (!t->isActive() || t->isNested()) continue;
        t->advance(t->ignoresTimeScale() ? unscaledDelta : scaledDelta);
    }
    inPass_ = false;
    prune();
    // Joined after the prune, so a tween killed while it waited here stays listed until a later
    // prune.
    tweens_.insert(tweens_.end(), joining_.begin(), joining_.end());
    joining_.clear();
}
