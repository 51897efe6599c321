// One tween of the tween package: a value driven from where it stands when the tween starts to
// an end value over a duration, after a delay, shaped by an ease, repeated by its loops. The
// package runs every playing tween once per frame (see Tweens). Tweens are shared objects: the
// package keeps a playing tween alive; a caller may keep its pointer after the tween is killed,
// and every operation on a killed tween does nothing.
//
// Timing: a frame's delta first pays what is left of the delay; the rest advances the tween.
// The start value is read in the frame the delay runs out (so a tween that waits sees the value
// other code left there). A tween completes in the frame its last loop ends: it writes its end
// value, calls its on-complete callback and is killed.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "engine/Object.h"
#include "kits/tween/Ease.h"

enum class LoopType : int32_t {
    Restart = 0,  // every loop runs from the start value to the end value
    Yoyo = 1,     // odd loops run back from the end value to the start value
};

class TweenSequence;

class Tween : public std::enable_shared_from_this<Tween> {
public:
    // A script's handle keeps the tween object alive (a killed tween ignores every call), so a
    // handle on a tween that completed or never started still answers.
    using LuaHeldStrongly = void;
    virtual ~Tween() = default;
    Tween(const Tween&) = delete;
    Tween& operator=(const Tween&) = delete;

    // Seconds before the tween starts; negative or NaN counts as 0. Ignored once it has started.
    Tween& setDelay(float seconds);
    Tween& setEase(Ease ease);
    // An ease code from a script (see Ease); an unknown code gives the default ease.
    Tween& setEase(int32_t code);
    // Number of loops; -1 loops without end; 0 counts as 1. Refused once the tween has started.
    Tween& setLoops(int loops, LoopType type = LoopType::Restart);
    // Driven by the unscaled frame delta instead of the scaled one.
    Tween& setIgnoreTimeScale(bool on);
    // Called once, when the tween completes (not when it is killed without completing). Replaces
    // an earlier callback. It may start, kill or complete any tween, this one included.
    Tween& onComplete(std::function<void()> fn);

    float duration() const { return duration_; }
    float delay() const { return delay_; }
    Ease ease() const { return ease_; }
    int loops() const { return loops_; }
    LoopType loopType() const { return loopType_; }
    bool ignoresTimeScale() const { return ignoreTimeScale_; }
    // Seconds played since the delay ran out, over all loops.
    double elapsed() const { return position_; }
    // Loops played to their end.
    int completedLoops() const;

    // Not killed (a completed tween is killed).
    bool isActive() const { return active_; }
    // Active and not yet complete: what the package's playing count counts.
    bool isPlaying() const { return active_ && !complete_; }
    bool isComplete() const { return complete_; }
    // The delay has run out and the start value has been read.
    bool hasStarted() const { return started_; }
    // Part of a sequence, which drives it (the package does not run it on its own).
    bool isNested() const { return parent_ != nullptr; }
    // The object animated; null for sequences and after the object was destroyed.
    Object* target() const { return target_.get(); }

    // Stops the tween where it is. With complete, it first jumps to its end (see complete).
    void kill(bool complete = false);
    // Jumps to the end value (an endless tween: to the end of its current loop), calls the
    // on-complete callback and kills the tween. Nothing for a killed or nested tween.
    void complete();

protected:
    Tween(float duration, Object* target);
    // Whether the animated object still exists (a tween without one answers true).
    bool targetAlive() const { return !hasTarget_ || target_.get() != nullptr; }
    // Reads the start value (once, when the delay runs out).
    virtual void captureStart() {}
    // Writes the value at eased progress e of one loop (0 start, 1 end; eases may overshoot).
    virtual void apply(float e) = 0;
    // Shows one loop at local time t in [0, duration], coming from prevT in the same loop (-1 at a
    // loop's start); forward is false in the backward half of a yoyo. Plain tweens apply the eased
    // value; sequences override it to place their children and fire their callbacks.
    virtual void renderLoop(float t, float prevT, bool forward);
    // For sequences: back to the start of a loop (children forget that they completed).
    virtual void rewindLoop() {}
    // After the tween was killed (sequences kill their children).
    virtual void onKill() {}

    // Advances to a position (seconds after the delay); fires on-complete at the end.
    void goTo(double position);
    // The full length after the delay: duration x loops (infinite for endless loops).
    double fullLength() const;

private:
    friend class TweenSequence;
    friend class TweenManager;

    // Top-level advance by one frame's delta.
    void advance(float dt);
    // Driven by a sequence: seconds since the tween's insert point in the sequence.
    void goToNested(double localTime);
    void seekNested(double localTime);
    void startIfNeeded();
    void finish();

    float duration_;
    float delay_ = 0.0f;
    float delayLeft_ = 0.0f;
    Ease ease_ = Eases::kDefault;
    int loops_ = 1;
    LoopType loopType_ = LoopType::Restart;
    bool ignoreTimeScale_ = false;
    bool active_ = true;
    bool started_ = false;
    bool complete_ = false;
    bool hasTarget_ = false;
    double position_ = 0.0;
    WeakRef<Object> target_;
    TweenSequence* parent_ = nullptr;
    std::function<void()> onComplete_;
};

// A tween of one value through a getter and a setter: the form every tween of an object takes.
// at(start, e) answers the value at eased progress e.
template <class V>
class ValueTween final : public Tween {
public:
    using Getter = std::function<V()>;
    using Setter = std::function<void(const V&)>;
    using At = std::function<V(const V& start, float e)>;

    ValueTween(Object* target, float duration, Getter get, Setter set, At at)
        : Tween(duration, target), get_(std::move(get)), set_(std::move(set)), at_(std::move(at)) {}

    const V& startValue() const { return start_; }

protected:
    void captureStart() override {
        if (targetAlive()) start_ = get_();
    }
    void apply(float e) override {
        if (targetAlive()) set_(at_(start_, e));
    }

private:
    Getter get_;
    Setter set_;
    At at_;
    V start_{};
};
