// The legacy animation component's control operations and its place in the frame loop. Time
// advance, blending and events are in LegacyAnimationEval.cpp.
#include "engine/LegacyAnimation.h"

#include <algorithm>
#include <cmath>

#include "engine/AnimatedSet.h"
#include "engine/CloneMap.h"
#include "engine/Engine.h"
#include "engine/EngineLog.h"
#include "engine/FrameLoop.h"
#include "engine/Time.h"
#include "engine/Transform.h"

namespace {
// A copy queued from "Run" is named "Run - Queued Clone". Several copies of one state share that
// name, and state() then finds the earliest.
constexpr std::string_view kQueuedSuffix = " - Queued Clone";
}  // namespace

LegacyAnimation::LegacyAnimation() = default;

// Each state is copied with this component as its owner. The resolved bones are not copied: bound_
// starts false, so the copy resolves its own.
LegacyAnimation::LegacyAnimation(const LegacyAnimation& o)
    : Behaviour(o), defaultClip_(o.defaultClip_), playAutomatically_(o.playAutomatically_) {
    states_.reserve(o.states_.size());
    for (const auto& s : o.states_)
        states_.push_back(std::unique_ptr<ClipState>(new ClipState(this, *s, s->name())));
}

// Leaving here as well keeps the set from holding a pointer to a destroyed component.
LegacyAnimation::~LegacyAnimation() {
    AnimatedSet<LegacyAnimation>::leave(this);
}

std::unique_ptr<Component> LegacyAnimation::clone() const {
    return std::unique_ptr<Component>(new LegacyAnimation(*this));
}

void LegacyAnimation::remapReferences(const CloneMap& map) {
    // Clips are shared; only mixing transforms inside the copied tree move to the copy.
    for (auto& s : states_)
        for (ClipState::MixingTransform& m : s->mixing_) m.transform = map.remap(m.transform);
    // The links were chosen with the old mixing transforms, so they have to be resolved again.
    bound_ = false;
}

void LegacyAnimation::onEnabled() {
    AnimatedSet<LegacyAnimation>::join(this);
}

// The states are left as they are, so their times and weights are still there when the component
// is enabled again.
void LegacyAnimation::onDisabled() {
    AnimatedSet<LegacyAnimation>::leave(this);
}

// Frees every state, so pointers got from state(), addClip() or the queue calls are invalid
// afterwards.
void LegacyAnimation::onDestroyed() {
    states_.clear();
    links_.clear();
    bound_ = false;
}

void LegacyAnimation::onStarted() {
    if (playAutomatically_ && defaultClip_) play();
}

ClipState* LegacyAnimation::addClip(AnimationClip* clip, std::string name) {
    if (!clip) {
        EngineLog::error("LegacyAnimation: a null clip cannot be added" +
                         (name.empty() ? std::string() : " as \"" + name + "\""));
        return nullptr;
    }
    if (name.empty()) name = clip->name();
    // Needed in both cases below: a replaced clip has its own tracks, and a new state needs its
    // own entry in the tables kept by state index.
    bound_ = false;
    if (ClipState* s = state(name)) {
        s->clip_ = clip;
        return s;
    }
    states_.push_back(std::unique_ptr<ClipState>(new ClipState(this, std::move(name), clip)));
    return states_.back().get();
}

bool LegacyAnimation::removeClip(std::string_view name) {
    const size_t before = states_.size();
    // Removing "Run" also takes the copies whose clonedFrom_ is "Run", whether they wait or play.
    // Later states then move down an index, which is why the links must be rebuilt.
    std::erase_if(states_, [&](const std::unique_ptr<ClipState>& s) {
        return s->name() == name || (s->queuedClone_ && s->clonedFrom_ == name);
    });
    if (states_.size() == before) return false;
    bound_ = false;
    return true;
}

ClipState* LegacyAnimation::state(std::string_view name) const {
    for (const auto& s : states_)
        if (s->name() == name) return s.get();
    return nullptr;
}

void LegacyAnimation::setDefaultClip(AnimationClip* clip) {
    defaultClip_ = clip;
    if (!clip) return;
    // The search is by clip, so one already added under another name is not added twice. Otherwise
    // addClip() uses the clip's own name, and a state already holding that name gets this clip.
    for (const auto& s : states_)
        if (s->clip() == clip) return;
    addClip(clip);
}

// Clears the way for keep, which the caller starts itself. Playing states in the scope stop at
// once or fade out and then stop; waiting ones are dropped only when cancelQueued is set. keep
// must not be null, since its layer decides what SameLayer covers.
void LegacyAnimation::stopOthers(const ClipState* keep, PlayScope scope, float fadeSeconds,
                                 bool cancelQueued) {
    bool removeClones = false;
    for (const auto& s : states_) {
        ClipState* o = s.get();
        if (o == keep || (scope == PlayScope::SameLayer && o->layer_ != keep->layer_)) continue;
        if (o->queuePending_) {
            if (!cancelQueued) continue;
            // A new play cancels the queued plays it competes with.
            o->queuePending_ = false;
            removeClones = true;
        } else if (o->enabled_) {
            if (fadeSeconds > 0.0f)
                o->fadeTo(0.0f, fadeSeconds, true);
            else
                o->stopNow();
        }
    }
    if (removeClones) {
        // Runs after the loop because erasing inside it would upset the iteration. It takes any
        // copy that neither plays nor waits, not just those cancelled now.
        std::erase_if(states_, [keep](const std::unique_ptr<ClipState>& s) {
            return s.get() != keep && s->queuedClone_ && !s->enabled_ && !s->queuePending_;
        });
        bound_ = false;
    }
}

bool LegacyAnimation::play(PlayScope scope) {
    AnimationClip* c = defaultClip_.get();
    if (!c) return false;
    // Copies share the clip of their original, so they are passed over to play the original state.
    for (const auto& s : states_)
        if (s->clip() == c && !s->queuedClone_) return play(s->name(), scope);
    return false;
}

bool LegacyAnimation::play(std::string_view name, PlayScope scope) {
    ClipState* s = state(name);
    if (!s) return false;
    stopOthers(s, scope, 0.0f, true);
    s->enabled_ = true;
    s->queuePending_ = false;
    s->weight_ = 1.0f;
    // The state may be fading out from an earlier cross-fade. Were these flags left set, that fade
    // would go on and stop the state just started.
    s->fading_ = false;
    s->stopWhenFaded_ = false;
    s->stopAfterFrame_ = false;
    return true;
}

bool LegacyAnimation::crossFade(std::string_view name, float seconds, PlayScope scope) {
    // Written as a negation so that NaN, which fails every comparison, also plays at once.
    if (!(seconds > 0.0f) || !std::isfinite(seconds)) return play(name, scope);
    ClipState* s = state(name);
    if (!s) return false;
    stopOthers(s, scope, seconds, true);
    // A state already playing keeps its weight: one at 0.4 fades from 0.4 to 1, while a stopped
    // one starts from 0.
    if (!s->enabled_) {
        s->enabled_ = true;
        s->weight_ = 0.0f;
    }
    s->queuePending_ = false;
    s->stopAfterFrame_ = false;
    s->fadeTo(1.0f, seconds, false);
    return true;
}

bool LegacyAnimation::blend(std::string_view name, float targetWeight, float seconds) {
    ClipState* s = state(name);
    if (!s) return false;
    // Checked before anything changes, so a refused call leaves the state as it was. Weights above
    // 1 are accepted.
    if (!std::isfinite(targetWeight) || targetWeight < 0.0f) {
        EngineLog::error("LegacyAnimation: blend weight " + std::to_string(targetWeight) + " for \"" +
                         std::string(name) + "\" refused");
        return false;
    }
    if (!s->enabled_) {
        s->enabled_ = true;
        s->weight_ = 0.0f;
    }
    s->queuePending_ = false;
    s->stopAfterFrame_ = false;
    s->fadeTo(targetWeight, seconds, false);
    return true;
}

// Shared by playQueued() and crossFadeQueued(), which differ only in the fade. The copy is
// appended to states_, then either started at once or left waiting for startPending().
ClipState* LegacyAnimation::queue(std::string_view name, QueueMode mode, PlayScope scope, float fadeSeconds) {
    ClipState* from = state(name);
    if (!from) return nullptr;
    // A copy of a copy is named after the original.
    const std::string origin = from->queuedClone_ ? from->clonedFrom_ : from->name();
    auto copy = std::unique_ptr<ClipState>(new ClipState(this, *from, origin + std::string(kQueuedSuffix)));
    copy->queuedClone_ = true;
    copy->clonedFrom_ = origin;
    // The source may be playing or fading right now; these resets make the copy start from time 0
    // with no fade of its own.
    copy->enabled_ = false;
    copy->time_ = 0.0f;
    copy->fading_ = false;
    copy->stopWhenFaded_ = false;
    copy->stopAfterFrame_ = false;
    copy->queuePending_ = true;
    maybePending_ = true;
    copy->queueScope_ = scope;
    copy->queueFade_ = std::isfinite(fadeSeconds) && fadeSeconds > 0.0f ? fadeSeconds : 0.0f;
    // Taken before the move. The state itself stays put when the vector grows, so the pointer
    // remains good.
    ClipState* c = copy.get();
    states_.push_back(std::move(copy));
    bound_ = false;
    // Starting now also cancels the plays already waiting in the scope, just as play() does.
    if (mode == QueueMode::PlayNow) {
        c->queuePending_ = false;
        if (c->queueFade_ > 0.0f) {
            stopOthers(c, scope, c->queueFade_, true);
            c->enabled_ = true;
            c->weight_ = 0.0f;
            c->fadeTo(1.0f, c->queueFade_, false);
        } else {
            stopOthers(c, scope, 0.0f, true);
            c->enabled_ = true;
            c->weight_ = 1.0f;
        }
    } else {
        // With nothing in the way the copy starts within this call rather than at a later pass.
        startPending();
    }
    return c;
}

ClipState* LegacyAnimation::playQueued(std::string_view name, QueueMode mode, PlayScope scope) {
    return queue(name, mode, scope, 0.0f);
}

ClipState* LegacyAnimation::crossFadeQueued(std::string_view name, float seconds, QueueMode mode,
                                            PlayScope scope) {
    return queue(name, mode, scope, seconds);
}

// Starts each waiting copy that nothing in its scope holds back. With A playing and copies B and C
// queued in that order on one layer, both wait for A; when A ends B starts, and C then waits for B
// because B is already enabled when C is looked at.
void LegacyAnimation::startPending() {
    // Most frames have no queued play waiting: the pass over every state is skipped then.
    if (!maybePending_) return;
    for (size_t i = 0; i < states_.size(); ++i) {
        ClipState* c = states_[i].get();
        if (!c->queuePending_) continue;
        bool blocked = false;
        for (size_t j = 0; j < states_.size() && !blocked; ++j) {
            const ClipState* o = states_[j].get();
            if (o == c || (c->queueScope_ == PlayScope::SameLayer && o->layer_ != c->layer_)) continue;
            // Earlier queued plays go first; a clamp-forever state holding its end has finished.
            if (o->queuePending_ && j < i) blocked = true;
            // A state marked stopAfterFrame_ is on its way out and no longer holds up the queue.
            if (o->enabled_ && !o->stopAfterFrame_ &&
                !(o->effectiveWrapMode() == WrapMode::ClampForever && o->normalizedTime() >= 1.0f))
                blocked = true;
        }
        if (blocked) continue;
        c->queuePending_ = false;
        if (c->queueFade_ > 0.0f) {
            // States let through above, such as a clamp-forever one at its end, are still enabled
            // and are ended here. Passing false keeps the other waiting copies and also means
            // nothing is erased from states_, so the loop indexes stay valid.
            stopOthers(c, c->queueScope_, c->queueFade_, false);
            c->enabled_ = true;
            c->weight_ = 0.0f;
            c->fadeTo(1.0f, c->queueFade_, false);
        } else {
            stopOthers(c, c->queueScope_, 0.0f, false);
            c->enabled_ = true;
            c->weight_ = 1.0f;
        }
    }
    // Looks again after the starts, so the flag stays set only while some copy is still blocked.
    maybePending_ = std::any_of(states_.begin(), states_.end(),
                                [](const std::unique_ptr<ClipState>& s) { return s->queuePending_; });
}

// Copies are erased, not just stopped, so pointers answered by the queue calls must not be used
// after this.
void LegacyAnimation::stop() {
    for (auto& s : states_) s->stopNow();
    const size_t before = states_.size();
    std::erase_if(states_, [](const std::unique_ptr<ClipState>& s) { return s->queuedClone_; });
    if (states_.size() != before) bound_ = false;
}

bool LegacyAnimation::stop(std::string_view name) {
    ClipState* s = state(name);
    if (!s) return false;
    s->stopNow();
    if (s->queuedClone_) {
        // Matched by pointer because other copies may have the same name and must stay.
        std::erase_if(states_, [s](const std::unique_ptr<ClipState>& x) { return x.get() == s; });
        bound_ = false;
    }
    return true;
}

// Changes the times only: weights, fades and waiting plays stay, and no pose is written here.
void LegacyAnimation::rewind() {
    for (auto& s : states_) s->time_ = 0.0f;
}

bool LegacyAnimation::rewind(std::string_view name) {
    ClipState* s = state(name);
    if (!s) return false;
    s->time_ = 0.0f;
    return true;
}

bool LegacyAnimation::isPlaying() const {
    for (const auto& s : states_)
        if (s->enabled_) return true;
    return false;
}

bool LegacyAnimation::isPlaying(std::string_view name) const {
    // "Run" answers true while only "Run - Queued Clone" plays; a copy that still waits is not
    // enabled and does not count.
    for (const auto& s : states_)
        if (s->enabled_ && (s->name() == name || (s->queuedClone_ && s->clonedFrom_ == name))) return true;
    return false;
}
