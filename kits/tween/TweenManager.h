// The tween package's list of playing tweens, run once per frame in the frame loop's animation
// slot (after the per-frame hooks and routines, before the late hooks). Internal to the package:
// callers use Tweens.
//
// A tween made before the pass of a frame takes part in that pass (its first step is that
// frame's delta); one made during the pass (by a tween's callback) first steps in the next
// frame. A tween killed during the pass is not stepped again, even later in the same pass.
#pragma once

#include <memory>
#include <vector>

class Object;
class Tween;

class TweenManager {
public:
    static TweenManager& get();

    void add(const std::shared_ptr<Tween>& tween);
    // The tween joined a sequence: the package stops running it.
    void detach(const Tween* tween);
    // Top-level tweens that are active and not complete (delayed ones included).
    int playingCount() const;
    // Kills the tweens of a target (completing them first when asked); answers how many.
    int killTarget(const Object* target, bool complete);
    int killAll(bool complete);
    // One pass: the frame's scaled or unscaled delta for each tween.
    void update(float scaledDelta, float unscaledDelta);

private:
    void ensureHook();
    void prune();
    void clear();

    std::vector<std::shared_ptr<Tween>> tweens_;
    std::vector<std::shared_ptr<Tween>> joining_;  // made during a pass
    bool inPass_ = false;
    int hookId_ = 0;
    bool resetHooked_ = false;
};
