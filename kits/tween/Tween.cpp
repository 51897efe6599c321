/*
 * Moves a tween along its timeline and turns each position into an eased value for apply. A
 * top-level tween enters through advance, which pays the delay; a nested one enters through
 * goToNested, which subtracts it. Both reach goTo, which captures the start value once, shows the
 * loops crossed and calls finish at the end. The active, started and complete flags decide which
 * calls still have an effect, and they are set before callbacks run where re-entry matters.
 */
#include "kits/tween/Tween.h"

#include <cmath>
#include <limits>

#include "engine/EngineLog.h"
#include "kits/tween/TweenManager.h"

namespace {
// A frame that crosses more loop ends than this shows only the last loop it reaches, so a tiny
// duration on an endless tween cannot stall the frame.
constexpr int kMaxLoopsPerStep = 1000;
}  // namespace

Tween::Tween(float duration, Object* target)
    : duration_(std::isfinite(duration) && duration > 0.0f ? duration : 0.0f),
      hasTarget_(target != nullptr),
      target_(target) {}

Tween& Tween::setDelay(float seconds) {
    if (started_) return *this;
    delay_ = std::isfinite(seconds) && seconds > 0.0f ? seconds : 0.0f;
    // A call during the wait restarts it with the full new delay.
    delayLeft_ = delay_;
    return *this;
}

Tween& Tween::setEase(Ease ease) {
    ease_ = ease == Ease::Unset ? Eases::kDefault : ease;
    return *this;
}

Tween& Tween::setEase(int32_t code) {
    return setEase(Eases::fromCode(code));
}

Tween& Tween::setLoops(int loops, LoopType type) {
    if (started_) {
        EngineLog::warning("tween loops cannot change once the tween has started");
        return *this;
    }
    // A zero-length tween has no loop to repeat: it completes in its first frame whatever its loops.
    loops_ = loops < 0 ? -1 : (loops == 0 ? 1 : loops);
    loopType_ = type;
    return *this;
}

Tween& Tween::setIgnoreTimeScale(bool on) {
    ignoreTimeScale_ = on;
    return *this;
}

Tween& Tween::onComplete(std::function<void()> fn) {
    onComplete_ = std::move(fn);
    return *this;
}

int Tween::completedLoops() const {
    if (duration_ <= 0.0f) return complete_ ? 1 : 0;
    // With duration 2, position 5 gives 2 finished loops.
    double n = std::floor(position_ / duration_);
    if (loops_ > 0 && n > loops_) n = loops_;
    return n > std::numeric_limits<int>::max() ? std::numeric_limits<int>::max() : static_cast<int>(n);
}

double Tween::fullLength() const {
    // Tested before the endless case, so an endless tween of zero length still has an end to
    // reach.
    if (duration_ <= 0.0f) return 0.0;
    if (loops_ < 0) return std::numeric_limits<double>::infinity();
    return static_cast<double>(duration_) * loops_;
}

void Tween::renderLoop(float t, float, bool forward) {
    float u = duration_ > 0.0f ? t / duration_ : 1.0f;
    // Mirrored before easing, so a backward loop retraces the same curve: a quarter of the way in,
    // it shows the ease at 0.75.
    if (!forward) u = 1.0f - u;
    apply(Eases::evaluate(ease_, u));
}

void Tween::startIfNeeded() {
    if (started_) return;
    started_ = true;
    captureStart();
}

void Tween::goTo(double position) {
    const bool first = !started_;
    startIfNeeded();
    const double full = fullLength();
    const bool done = position >= full;
    // Clamps an overshooting frame to the exact end, so the last value written does not depend on
    // frame length.
    if (done) position = full;
    if (duration_ <= 0.0f) {
        position_ = 0.0;
        renderLoop(0.0f, first ? -1.0f : 0.0f, true);
        if (done && active_) finish();
        return;
    }
    const double d = duration_;
    double from = position_;
    double fromLoop = std::floor(from / d);
    double toLoop = std::floor(position / d);
    // The end of the last loop belongs to that loop, not to the next.
    if (done && toLoop > 0 && position <= toLoop * d) toLoop -= 1;
    bool fresh = first;
    // Loops skipped here are not rendered, so a sequence's callbacks inside them do not fire.
    if (toLoop - fromLoop > kMaxLoopsPerStep) {
        fromLoop = toLoop;
        from = toLoop * d;
        fresh = true;
        rewindLoop();
    }
    // With duration 2, going from 1 to 5 shows loop 0 from 1 to 2, loop 1 in full and loop 2 up to
    // 1.
    for (double loop = fromLoop; loop <= toLoop; loop += 1) {
        const bool forward = !(loopType_ == LoopType::Yoyo && std::fmod(loop, 2.0) != 0.0);
        const double loopStart = loop * d;
        float prevT = -1.0f;
        // A continued loop passes its last local time; a loop entered at its start keeps -1.
        if (loop == fromLoop && !fresh) prevT = static_cast<float>(from - loopStart);
        if (loop != fromLoop) rewindLoop();
        const double endHere = loop == toLoop ? position : loopStart + d;
        float t = static_cast<float>(endHere - loopStart);
        if (t > duration_) t = duration_;
        // Set before rendering, so a callback that reads elapsed() sees the position being shown.
        position_ = endHere;
        renderLoop(t, prevT, forward);
        if (!active_) return;  // a callback of a sequence killed it
    }
    position_ = position;
    if (done) finish();
}

void Tween::finish() {
    if (complete_) return;
    // Set before the callback, so a call to complete() from inside it returns at once.
    complete_ = true;
    // Requires the tween to be owned by a shared_ptr; otherwise shared_from_this throws.
    std::shared_ptr<Tween> keep = shared_from_this();  // the callback may drop the last owner
    // Calls a copy, because the callback may replace onComplete_ while it is running.
    std::function<void()> fn = onComplete_;
    if (fn) {
        try {
            fn();
        } catch (const std::exception& e) {
            EngineLog::exception(std::string("tween on-complete callback: ") + e.what());
        } catch (...) {
            EngineLog::exception("tween on-complete callback: unknown exception");
        }
    }
    // A nested tween stays active after completing, so its sequence can play it again in a later
    // loop.
    if (!parent_) {
        active_ = false;
        onKill();
    }
}

void Tween::advance(float dt) {
    if (!active_ || complete_) return;
    if (!targetAlive()) {
        active_ = false;  // its object is gone: nothing left to animate
        return;
    }
    // The negated test also turns NaN into 0. A zero delta still reaches goTo when no delay is
    // left, so the tween starts and shows its first value.
    if (!(dt > 0.0f)) dt = 0.0f;
    if (delayLeft_ > 0.0f) {
        if (dt < delayLeft_) {
            delayLeft_ -= dt;
            return;
        }
        // The surplus counts as playing time: 0.05 s of delay left in a 0.08 s frame starts the
        // tween at 0.03.
        dt -= delayLeft_;
        delayLeft_ = 0.0f;
    }
    goTo(position_ + dt);
}

void Tween::goToNested(double localTime) {
    if (!active_) return;
    double p = localTime - delay_;
    if (p < 0.0) {
        // The sequence has gone back before this tween's start, so a started tween shows its
        // beginning again.
        if (started_) seekNested(localTime);
        return;
    }
    if (complete_) return;
    goTo(p);
}

void Tween::seekNested(double localTime) {
    // Before the start there is no captured value to show.
    if (!active_ || !started_) return;
    double p = localTime - delay_;
    if (p < 0.0) p = 0.0;
    double full = fullLength();
    if (p > full) p = full;
    if (duration_ <= 0.0f) {
        renderLoop(0.0f, -1.0f, true);
        return;
    }
    double loop = std::floor(p / duration_);
    if (loop > 0 && p >= loop * duration_ && p >= full) loop -= 1;
    const bool forward = !(loopType_ == LoopType::Yoyo && std::fmod(loop, 2.0) != 0.0);
    float t = static_cast<float>(p - loop * duration_);
    // Recorded so that a later goTo continues from the place sought.
    position_ = p;
    // Seeking shows a place in the tween and fires nothing (prevT == t marks a seek).
    renderLoop(t, t, forward);
}

void Tween::kill(bool completeFirst) {
    if (!active_) return;
    if (completeFirst) {
        complete();
        return;
    }
    // Cleared before onKill, so a kill() made from inside it does nothing.
    active_ = false;
    onKill();
}

void Tween::complete() {
    if (!active_ || parent_ || complete_) return;
    if (!targetAlive()) {
        active_ = false;
        return;
    }
    delayLeft_ = 0.0f;
    double end = fullLength();
    // With duration 2 and position 5, the current loop ends at (2 + 1) * 2 = 6.
    if (!std::isfinite(end)) end = (std::floor(position_ / duration_) + 1.0) * duration_;
    // An endless tween ends here: treat the current loop as its last.
    if (loops_ < 0) loops_ = static_cast<int>(std::fmin(end / duration_, 2147483647.0));
    goTo(end);
    if (active_) {
        active_ = false;
        onKill();
    }
}
