// A sequence: tweens and callbacks placed on one timeline and played as one tween (its delay,
// loops, ease-free timing and on-complete callback). Build it before it starts: once it plays,
// it refuses changes. A tween put into a sequence leaves the package's own list; the sequence
// drives it. Children keep their own delays and eases; a child's endless loops become one loop.
//
// Within one frame the sequence walks its timeline in insert order (callbacks and tweens by their
// time; equal times in the order added), so a frame that jumps past several entries still fires
// every callback once, and every child that ended shows its end value.
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "kits/tween/Tween.h"

class TweenSequence final : public Tween {
public:
    TweenSequence();

    // After everything already placed.
    TweenSequence& append(const std::shared_ptr<Tween>& tween);
    // At the same time as the tween appended or inserted last (at 0 when there is none).
    TweenSequence& join(const std::shared_ptr<Tween>& tween);
    // At a time of the timeline (negative counts as 0).
    TweenSequence& insert(float time, const std::shared_ptr<Tween>& tween);
    TweenSequence& appendInterval(float seconds);
    TweenSequence& appendCallback(std::function<void()> fn);
    TweenSequence& insertCallback(float time, std::function<void()> fn);

    size_t childCount() const;

protected:
    void renderLoop(float t, float prevT, bool forward) override;
    void rewindLoop() override;
    void apply(float) override {}
    void onKill() override;

private:
    friend class Tween;
    struct Entry {
        float time;
        std::shared_ptr<Tween> tween;  // null for a callback
        std::function<void()> callback;
    };
    bool canChange(const char* what) const;
    bool adopt(const std::shared_ptr<Tween>& tween);
    void place(float time, Entry e);

    std::vector<Entry> entries_;  // sorted by time, stable
    float lastInsertTime_ = 0.0f;
    float length_ = 0.0f;
};
