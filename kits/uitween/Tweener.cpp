/*
 * Advances a factor between 0 and 1 each frame and hands its shaped form to the subclass. onFrame
 * pays the delay, moves the factor by the style's rule, then calls sample, or finish when a Once
 * run ends. The play and reset calls only set the state that the next frame reads, and they raise
 * generation_ so that finish can tell when a callback has started a new run.
 */
#include "kits/uitween/Tweener.h"

#include <cmath>

#include "engine/EngineLog.h"
#include "engine/MathUtil.h"
#include "engine/Time.h"

Tweener::Tweener(const Tweener& o)
    : Behaviour(o),
      delay_(o.delay_),
      duration_(o.duration_),
      style_(o.style_),
      ease_(o.ease_),
      curve_(o.curve_),
      ignoreTimeScale_(o.ignoreTimeScale_),
      factor_(o.factor_),
      forward_(o.forward_) {}

void Tweener::setDelay(float seconds) {
    delay_ = std::isfinite(seconds) && seconds > 0.0f ? seconds : 0.0f;
}

void Tweener::setDuration(float seconds) {
    duration_ = std::isfinite(seconds) && seconds > 0.0f ? seconds : 0.0f;
}

void Tweener::setTweenFactor(float f) {
    factor_ = MathUtil::clamp01(std::isnan(f) ? 0.0f : f);
    sample(factor_, false);
}

void Tweener::setOnFinished(std::function<void()> fn) {
    onFinished_.clear();
    if (fn) onFinished_.push_back(std::move(fn));
}

void Tweener::addOnFinished(std::function<void()> fn) {
    if (fn) onFinished_.push_back(std::move(fn));
}

void Tweener::play(bool forward) {
    ++generation_;
    forward_ = forward;
    // The factor is kept, so a reversal in mid-run continues from where it is, and without waiting
    // the delay again.
    if (!enabled()) started_ = false;  // a stopped tweener waits its delay again
    setEnabled(true);
}

void Tweener::resetToBeginning() {
    ++generation_;
    started_ = false;
    factor_ = forward_ ? 0.0f : 1.0f;
    sample(factor_, false);
}

void Tweener::restart(float duration, float delay) {
    setDuration(duration);
    setDelay(delay);
    forward_ = true;
    factor_ = 0.0f;
    started_ = false;
    ++generation_;
    // Nothing is sampled here, so the subclass still shows its old value until the first frame
    // after the delay.
    setEnabled(true);
}

void Tweener::sample(float factor, bool isFinished) {
    float f = MathUtil::clamp01(std::isnan(factor) ? 0.0f : factor);
    // The ease comes first, so the curve is read at the eased factor, not at the raw one.
    f = Eases::evaluate(ease_, f);
    if (!curve_.empty()) f = curve_.evaluate(f);
    onUpdate(f, isFinished);
}

void Tweener::onFrame() {
    float dt = ignoreTimeScale_ ? Time::unscaledDeltaTime() : Time::deltaTime();
    if (!(dt > 0.0f)) dt = 0.0f;
    if (!started_) {
        started_ = true;
        // The delay is copied when a run starts; changing it during the wait takes effect at the
        // next start.
        delayLeft_ = delay_;
    }
    if (delayLeft_ > 0.0f) {
        if (dt < delayLeft_) {
            delayLeft_ -= dt;
            return;
        }
        // What the delay does not use moves the factor: with 0.2 left and a delta of 0.3, 0.1
        // remains.
        dt -= delayLeft_;
        delayLeft_ = 0.0f;
    }
    if (duration_ <= 0.0f) {
        // No duration: straight to the end of the direction.
        factor_ = forward_ ? 1.0f : 0.0f;
        if (style_ == TweenStyle::Once) {
            finish();
            return;
        }
        sample(factor_, false);
        return;
    }
    float f = factor_ + (forward_ ? dt : -dt) / duration_;
    bool ended = false;
    switch (style_) {
        case TweenStyle::Once:
            if (f >= 1.0f || f <= 0.0f) {
                f = MathUtil::clamp01(f);
                // Only the end lying in the direction of play finishes the run, so a forward start
                // at 0 with a zero delta goes on.
                ended = (forward_ && f >= 1.0f) || (!forward_ && f <= 0.0f);
            }
            break;
        case TweenStyle::Loop:
            // Subtracting the floor works both ways: 1.25 becomes 0.25 and -0.25 becomes 0.75.
            if (f > 1.0f || f < 0.0f) f -= std::floor(f);
            break;
        case TweenStyle::PingPong:
            if (f > 1.0f) {
                const float k = std::floor(f), fr = f - k;
                // An odd number of whole lengths means a turn: 1.25 becomes 0.75 running back,
                // while 2.25 has bounced twice and becomes 0.25 in the old direction.
                const bool turn = std::fmod(k, 2.0f) != 0.0f;
                f = turn ? 1.0f - fr : fr;
                if (turn) forward_ = !forward_;
            } else if (f < 0.0f) {
                const float g = -f, k = std::floor(g), fr = g - k;
                // Below 0 the first bounce comes at once, so the parity is reversed: -0.25 becomes
                // 0.25 and turns, -1.25 becomes 0.75 and does not.
                const bool turn = std::fmod(k, 2.0f) == 0.0f;
                f = turn ? fr : 1.0f - fr;
                if (turn) forward_ = !forward_;
            }
            break;
    }
    factor_ = f;
    if (ended) {
        finish();
        return;
    }
    sample(factor_, false);
}

void Tweener::finish() {
    // Taken before the last sample and the callbacks, so a play or reset made in either is noticed
    // below.
    const unsigned gen = generation_;
    sample(factor_, true);
    // A copy: a callback may replace the callbacks.
    std::vector<std::function<void()>> callbacks = onFinished_;
    WeakRef<Tweener> self(this);
    for (auto& fn : callbacks) {
        try {
            fn();
        } catch (const std::exception& e) {
            EngineLog::exception(std::string("tweener finished callback: ") + e.what());
        } catch (...) {
            EngineLog::exception("tweener finished callback: unknown exception");
        }
        if (!self) return;  // a callback destroyed it
    }
    // An unchanged count means nothing restarted the run. Setting the factor from a callback does
    // not raise it, so the tweener is still disabled.
    if (generation_ == gen) setEnabled(false);
}
