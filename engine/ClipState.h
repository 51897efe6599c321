// The play state of one clip in a legacy animation component: time, speed, weight, layer, wrap
// mode, enabled switch and mixing transforms. Owned by its component; an engine object, so a held
// WeakRef<ClipState> reads null once the state is removed or its component destroyed.
#pragma once

#include <string>
#include <vector>

#include "engine/AnimationClip.h"
#include "engine/Object.h"

class LegacyAnimation;
class Transform;

// Which other states a play stops (or a cross-fade fades out).
enum class PlayScope : uint8_t {
    SameLayer,  // states of the played state's layer
    All,        // every state
};

// When a queued play starts.
enum class QueueMode : uint8_t {
    CompleteOthers,  // once every other state of the scope has finished
    PlayNow,         // at once, as an exclusive play of the copy
};

class ClipState : public Object {
public:
    AnimationClip* clip() const { return clip_.get(); }
    LegacyAnimation* animation() const { return owner_; }

    // Play position in seconds. It is not wrapped: a looping state's time keeps growing.
    float time() const { return static_cast<float>(time_); }
    // Non-finite times are refused with an error.
    void setTime(float seconds);
    // time / length; so it grows past 1 for loop, ping-pong and clamp-forever. A zero-length clip
    // answers 0 at time 0 and 1 once its time has moved past 0.
    float normalizedTime() const;
    // Sets time = t x length (non-finite refused).
    void setNormalizedTime(float t);
    // Speed factor on the frame's delta; non-finite speeds are refused with an error.
    float speed() const { return speed_; }
    void setSpeed(float s);
    // The clip's length in seconds; 0 without a clip.
    float length() const;

    // Default takes the clip's mode; a clip of default mode plays once.
    WrapMode wrapMode() const { return wrapMode_; }
    void setWrapMode(WrapMode w) { wrapMode_ = w; }
    WrapMode effectiveWrapMode() const;

    // A state plays while enabled; enabling one starts it where its time stands.
    bool enabled() const { return enabled_; }
    void setEnabled(bool on);
    bool isPlaying() const { return enabled_; }

    // Blend weight, set at once (cancels a fade). Non-finite or negative weights are refused.
    float weight() const { return weight_; }
    void setWeight(float w);
    bool isFading() const { return fading_; }
    // Higher layers take their weight first.
    int layer() const { return layer_; }
    void setLayer(int layer);

    // Restricts the state to some bones: a transform, and with recursive its whole subtree. With
    // none the state drives every bone its clip animates. Adding a transform again replaces its
    // recursive flag; removing one not added does nothing.
    void addMixingTransform(Transform* t, bool recursive = true);
    void removeMixingTransform(Transform* t);
    struct MixingTransform {
        WeakRef<Transform> transform;
        bool recursive = true;
    };
    const std::vector<MixingTransform>& mixingTransforms() const { return mixing_; }

    // A copy made by a queued play ("<name> - Queued Clone"); removed once it stops.
    bool isQueuedClone() const { return queuedClone_; }
    // The state this clone was made from ("" for a state that is no clone).
    const std::string& clonedFrom() const { return clonedFrom_; }

private:
    friend class LegacyAnimation;
    ClipState(LegacyAnimation* owner, std::string name, AnimationClip* clip);
    // A copy of from's clip and settings (time, speed, weight, layer, wrap mode, enabled, fades,
    // mixing transforms) under name, owned by owner.
    ClipState(LegacyAnimation* owner, const ClipState& from, std::string name);

    void fadeTo(float target, float seconds, bool stopAtZero);
    void stopNow();
    void maskChanged();
    // The clip time the state samples at its current time, after its wrap mode.
    float sampleTime() const;

    LegacyAnimation* owner_;
    WeakRef<AnimationClip> clip_;
    // Double, so a state looping for hours still samples its clip at frame precision.
    double time_ = 0.0;
    float speed_ = 1.0f;
    float weight_ = 0.0f;
    int layer_ = 0;
    WrapMode wrapMode_ = WrapMode::Default;
    bool enabled_ = false;
    // Fade state: weight moves linearly to fadeTarget_, reaching it fadeLeft_ seconds from now.
    bool fading_ = false;
    bool stopWhenFaded_ = false;
    float fadeTarget_ = 0.0f;
    float fadeLeft_ = 0.0f;
    // Queued plays.
    bool queuedClone_ = false;
    bool queuePending_ = false;
    PlayScope queueScope_ = PlayScope::SameLayer;
    float queueFade_ = 0.0f;
    // Stops after this frame's evaluation: a play-once end, or a loser faded out.
    bool stopAfterFrame_ = false;
    std::string clonedFrom_;
    std::vector<MixingTransform> mixing_;
};
