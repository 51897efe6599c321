/*
 * Keeps one clip's play state consistent as scripts and the owning animation component change it.
 * Setters turn away values that would poison later arithmetic, and changes to weight or the
 * enabled switch also settle the fade or queue flags that depend on them. Time is stored
 * unwrapped, and sampleTime() folds it into the clip only when a pose is needed. Fades are merely
 * recorded here, and changes to the bone mask are passed to the owner as a rebind.
 */
#include "engine/ClipState.h"

#include <cmath>

#include "engine/EngineLog.h"
#include "engine/LegacyAnimation.h"
#include "engine/MathUtil.h"
#include "engine/Transform.h"

namespace {
// Answers true when the value was refused, so callers return at once and keep their old value.
bool refuse(const ClipState& s, const char* what, float v) {
    if (std::isfinite(v)) return false;
    EngineLog::error("ClipState \"" + s.name() + "\": " + what + " " + std::to_string(v) +
                     " refused; it must be finite");
    return true;
}
}  // namespace

ClipState::ClipState(LegacyAnimation* owner, std::string name, AnimationClip* clip)
    : Object(std::move(name)), owner_(owner), clip_(clip) {}

// stopAfterFrame_ is not taken over, so a copy does not inherit a stop due at the end of the
// source's frame.
ClipState::ClipState(LegacyAnimation* owner, const ClipState& from, std::string name)
    : Object(std::move(name)),
      owner_(owner),
      clip_(from.clip_),
      time_(from.time_),
      speed_(from.speed_),
      weight_(from.weight_),
      layer_(from.layer_),
      wrapMode_(from.wrapMode_),
      enabled_(from.enabled_),
      fading_(from.fading_),
      stopWhenFaded_(from.stopWhenFaded_),
      fadeTarget_(from.fadeTarget_),
      fadeLeft_(from.fadeLeft_),
      queuedClone_(from.queuedClone_),
      queuePending_(from.queuePending_),
      queueScope_(from.queueScope_),
      queueFade_(from.queueFade_),
      clonedFrom_(from.clonedFrom_),
      mixing_(from.mixing_) {}

void ClipState::setTime(float seconds) {
    if (refuse(*this, "time", seconds)) return;
    time_ = seconds;
}

float ClipState::length() const {
    const AnimationClip* c = clip_.get();
    return c ? c->length() : 0.0f;
}

float ClipState::normalizedTime() const {
    const float len = length();
    if (len > 0.0f) return static_cast<float>(time_ / len);
    // Without a length there is nothing to divide by, so the answer only tells whether time has
    // moved past 0.
    return time_ > 0.0 ? 1.0f : 0.0f;
}

void ClipState::setNormalizedTime(float t) {
    if (refuse(*this, "normalized time", t)) return;
    time_ = static_cast<double>(t) * length();
}

void ClipState::setSpeed(float s) {
    if (refuse(*this, "speed", s)) return;
    speed_ = s;
}

WrapMode ClipState::effectiveWrapMode() const {
    if (wrapMode_ != WrapMode::Default) return wrapMode_;
    const AnimationClip* c = clip_.get();
    const WrapMode w = c ? c->wrapMode() : WrapMode::Default;
    return w == WrapMode::Default ? WrapMode::Once : w;
}

void ClipState::setEnabled(bool on) {
    enabled_ = on;
    if (on)
        queuePending_ = false;
    else
        fading_ = false;
}

void ClipState::setWeight(float w) {
    if (refuse(*this, "weight", w)) return;
    if (w < 0.0f) {
        EngineLog::error("ClipState \"" + name() + "\": negative weight refused");
        return;
    }
    weight_ = w;
    fading_ = false;
    // Cleared along with the fade, so a cancelled fade-out cannot still stop the state.
    stopWhenFaded_ = false;
}

void ClipState::setLayer(int layer) {
    layer_ = layer;
}

void ClipState::addMixingTransform(Transform* t, bool recursive) {
    if (!t) return;
    for (MixingTransform& m : mixing_) {
        if (m.transform.get() == t) {
            // One entry per transform: adding it again only updates the flag, but the owner must
            // still rebind because the set of driven bones may differ.
            m.recursive = recursive;
            maskChanged();
            return;
        }
    }
    mixing_.push_back({WeakRef<Transform>(t), recursive});
    maskChanged();
}

void ClipState::removeMixingTransform(Transform* t) {
    for (size_t i = 0; i < mixing_.size(); ++i) {
        if (mixing_[i].transform.get() == t) {
            mixing_.erase(mixing_.begin() + static_cast<std::ptrdiff_t>(i));
            maskChanged();
            return;
        }
    }
}

void ClipState::maskChanged() {
    if (owner_) owner_->rebind();
}

void ClipState::fadeTo(float target, float seconds, bool stopAtZero) {
    // Written as a negated comparison so that NaN also lands here and the change takes effect at
    // once.
    if (!(seconds > 0.0f) || !std::isfinite(seconds)) {
        weight_ = target;
        fading_ = false;
        stopWhenFaded_ = false;
        if (stopAtZero && target == 0.0f) stopNow();
        return;
    }
    fading_ = true;
    fadeTarget_ = target;
    fadeLeft_ = seconds;
    // The stop is armed only for a target of exactly 0; a fade to 0.2 leaves the state playing.
    stopWhenFaded_ = stopAtZero && target == 0.0f;
}

// Rewinds and clears pending fades, stops and queueing, but leaves the weight as it was.
void ClipState::stopNow() {
    enabled_ = false;
    time_ = 0.0f;
    fading_ = false;
    stopWhenFaded_ = false;
    stopAfterFrame_ = false;
    queuePending_ = false;
}

float ClipState::sampleTime() const {
    const float len = length();
    if (len <= 0.0f) return 0.0f;
    const double l = len;
    double t = time_;
    switch (effectiveWrapMode()) {
        case WrapMode::Loop:
            // The floor also wraps negative times: for a 2 second clip, 5 becomes 1 and -0.5
            // becomes 1.5.
            t -= std::floor(t / l) * l;
            break;
        case WrapMode::PingPong:
            t -= std::floor(t / (2.0 * l)) * (2.0 * l);
            // Folds the second half back: for a 2 second clip, time 3 gives 2 - |3 - 2| = 1, on
            // the way back.
            t = l - std::fabs(t - l);
            break;
        default:
            break;
    }
    // Other wrap modes hold the first or last frame through this clamp, which also catches
    // rounding in the conversion to float.
    return MathUtil::clamp(static_cast<float>(t), 0.0f, len);
}
