// The interface tween kit's base: a behaviour that moves a factor between 0 and 1 over a duration,
// after a delay, shaped by an ease and a curve, in a play style, and hands the shaped factor to
// its subclass each frame (onUpdate). Concrete tweeners (position, scale, rotation, alpha,
// colour) and the interface's own tweeners derive from it.
//
// Timing, in the per-frame phase of the frame loop, on the scaled clock or (ignoreTimeScale) the
// unscaled one:
// - The delay is waited each time the tweener starts: on its first frame, after
//   resetToBeginning, begin, and a play of a stopped (disabled) tweener. A frame's delta first
//   pays what is left of the delay; the rest moves the factor.
// - Once: the factor stops at its end (1 playing forward, 0 playing back); that frame samples it
//   finished, calls the finished callbacks and disables the tweener, unless a callback played or
//   reset it again. Loop wraps the factor; ping-pong bounces it and turns the direction. Neither
//   ever finishes.
// - A duration of 0 or less reaches the end in the first frame after the delay.
#pragma once

#include <functional>
#include <vector>

#include "engine/AnimationCurve.h"
#include "engine/Component.h"
#include "engine/SceneObject.h"
#include "kits/tween/Ease.h"

enum class TweenStyle : int32_t { Once = 0, Loop = 1, PingPong = 2 };

class Tweener : public Behaviour {
    ENGINE_COMPONENT(Tweener)
public:
    float delay() const { return delay_; }
    void setDelay(float seconds);
    float duration() const { return duration_; }
    void setDuration(float seconds);
    TweenStyle style() const { return style_; }
    void setStyle(TweenStyle s) { style_ = s; }
    Ease ease() const { return ease_; }
    void setEase(Ease e) { ease_ = e == Ease::Unset ? Ease::Linear : e; }
    // Applied after the ease, over 0 to 1; an empty curve (the default) is the identity.
    const AnimationCurve& curve() const { return curve_; }
    void setCurve(AnimationCurve c) { curve_ = std::move(c); }
    bool ignoreTimeScale() const { return ignoreTimeScale_; }
    void setIgnoreTimeScale(bool on) { ignoreTimeScale_ = on; }

    // The unshaped factor, 0 to 1.
    float tweenFactor() const { return factor_; }
    // Sets the factor (clamped) and samples it, not finished.
    void setTweenFactor(float f);
    bool playsForward() const { return forward_; }
    // Whether the delay has been waited since the last start.
    bool hasStarted() const { return started_; }

    // Finished callbacks, called in the order added when a Once tweener reaches its end. A
    // callback may play, reset or disable this or any other tweener, or change the callbacks.
    void setOnFinished(std::function<void()> fn);  // replaces every other
    void addOnFinished(std::function<void()> fn);
    void clearOnFinished() { onFinished_.clear(); }
    size_t onFinishedCount() const { return onFinished_.size(); }

    // Plays toward 1 (forward) or toward 0 and enables the tweener.
    void play(bool forward);
    void playForward() { play(true); }
    void playReverse() { play(false); }
    // Turns the direction and plays.
    void toggle() { play(!forward_); }
    // Back to the start of the current direction (0 forward, 1 back), sampled at once; the delay
    // will be waited again.
    void resetToBeginning();
    // Shapes the factor (ease, then curve) and hands it to onUpdate.
    void sample(float factor, bool isFinished);

    // The value the subclass shows now becomes its start or end value.
    virtual void setStartToCurrentValue() {}
    virtual void setEndToCurrentValue() {}

    // Adds a T to the object or reuses the one it has, resets it to play forward from 0 with
    // this duration and delay, and enables it.
    template <class T>
    static T* begin(SceneObject* object, float duration, float delay = 0.0f) {
        if (!object) return nullptr;
        T* t = object->get<T>();
        if (!t) t = object->add<T>();
        t->restart(duration, delay);
        return t;
    }

    void onFrame() override;

protected:
    Tweener() = default;
    // A copy (of a template) takes the settings, not the run state or the callbacks, which
    // belong to the original's wiring.
    Tweener(const Tweener& o);
    // The shaped factor (eases and curves may leave 0..1) and whether the tweener just finished.
    virtual void onUpdate(float factor, bool isFinished) = 0;

private:
    void restart(float duration, float delay);
    void finish();

    float delay_ = 0.0f;
    float duration_ = 1.0f;
    TweenStyle style_ = TweenStyle::Once;
    Ease ease_ = Ease::Linear;
    AnimationCurve curve_;
    bool ignoreTimeScale_ = false;

    float factor_ = 0.0f;
    bool forward_ = true;
    bool started_ = false;
    float delayLeft_ = 0.0f;
    // Counts plays and resets, so the end of a Once run knows whether a callback restarted it.
    unsigned generation_ = 0;
    std::vector<std::function<void()>> onFinished_;
};
