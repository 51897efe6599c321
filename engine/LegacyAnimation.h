// The legacy animation component: named clip states in insertion order, played, cross-faded,
// blended, queued and stopped by name, advanced and evaluated once per frame in the frame loop's
// animation phase (after routines, before late hooks). See docs/engine.md "Animation" for the
// exact timing and blending rules.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/AnimationClip.h"
#include "engine/ClipState.h"
#include "engine/Component.h"

class LegacyAnimation : public Behaviour {
    ENGINE_COMPONENT(LegacyAnimation)
public:
    LegacyAnimation();
    ~LegacyAnimation() override;
    std::unique_ptr<Component> clone() const override;
    void remapReferences(const CloneMap& map) override;

    // Adds clip as the state name (the clip's name when empty); a name already present takes the
    // new clip and keeps its place and settings. Null clip: error, null answer.
    ClipState* addClip(AnimationClip* clip, std::string name = {});
    // Removes the state (and its queued copies); false when there is none.
    bool removeClip(std::string_view name);
    // The state of name, or null.
    ClipState* state(std::string_view name) const;
    size_t stateCount() const { return states_.size(); }
    // States in insertion order (queued copies at the end, in the order they were queued).
    ClipState* stateAt(size_t i) const { return i < states_.size() ? states_[i].get() : nullptr; }

    // The clip play() plays; setting one not yet added adds it under its own name.
    AnimationClip* defaultClip() const { return defaultClip_.get(); }
    void setDefaultClip(AnimationClip* clip);
    // Plays the default clip when the component starts.
    bool playAutomatically() const { return playAutomatically_; }
    void setPlayAutomatically(bool on) { playAutomatically_ = on; }

    // Plays the default clip's state; false when there is none.
    bool play(PlayScope scope = PlayScope::SameLayer);
    // Plays the state exclusively (the others of the scope stop) without rewinding it; its weight
    // becomes 1. False (and nothing changes) when there is no such state.
    bool play(std::string_view name, PlayScope scope = PlayScope::SameLayer);
    // Fades the state in to weight 1 and the others of the scope out to 0 over seconds, stopping
    // each loser when it reaches 0. A stopped state fades in from weight 0. seconds <= 0 (or not
    // finite) plays at once. False when there is no such state.
    bool crossFade(std::string_view name, float seconds = 0.3f, PlayScope scope = PlayScope::SameLayer);
    // Fades the state to targetWeight over seconds, starting it when stopped; others are untouched.
    bool blend(std::string_view name, float targetWeight = 1.0f, float seconds = 0.3f);
    // A copy of the state, played when mode says; answers the copy (null for a missing name).
    ClipState* playQueued(std::string_view name, QueueMode mode = QueueMode::CompleteOthers,
                          PlayScope scope = PlayScope::SameLayer);
    // As playQueued, with the copy cross-fading in over seconds when it starts.
    ClipState* crossFadeQueued(std::string_view name, float seconds = 0.3f,
                               QueueMode mode = QueueMode::CompleteOthers,
                               PlayScope scope = PlayScope::SameLayer);
    // Stops every state (disabled, rewound to time 0, fades cancelled); queued copies go.
    void stop();
    // Stops one state; false when there is none.
    bool stop(std::string_view name);
    // Time 0 for every state / the named one, playing or not.
    void rewind();
    bool rewind(std::string_view name);
    // Any state playing / the named state or one of its queued copies playing.
    bool isPlaying() const;
    bool isPlaying(std::string_view name) const;
    // Writes the pose of the playing states at their current times now, advancing nothing.
    void sample();

    // Advances by delta seconds and writes the pose: what the animation phase does each frame
    // with the frame's scaled delta. Public for drivers that run a component by hand.
    void advance(float delta);

    // Which states drive bone at their current weights, and with what share of it (the shares
    // of one bone sum to 1 when any state drives it), highest layer first.
    struct Contribution {
        ClipState* state;
        float weight;
    };
    std::vector<Contribution> contributions(const Transform* bone);

    // Forgets the resolved bones: paths are resolved again at the next evaluation (they are
    // resolved on first use and whenever a clip is added or a mixing transform changes).
    void rebind() { bound_ = false; }

    void onStarted() override;
    void onEnabled() override;
    void onDisabled() override;
    void onDestroyed() override;

private:
    friend class ClipState;
    struct Shared;
    LegacyAnimation(const LegacyAnimation& o);
    ClipState* queue(std::string_view name, QueueMode mode, PlayScope scope, float fadeSeconds);
    void stopOthers(const ClipState* keep, PlayScope scope, float fadeSeconds, bool cancelQueued);
    void startPending();
    void finishFrame();
    void evaluate();
    void bind();
    void ensureBound();
    struct BoneShare {
        float remaining = 1.0f;
        float layerSum = 0.0f;
    };
    void computeShares(std::vector<BoneShare>& out);
    bool writeSoleState(uint32_t stateIndex);
    void fireEvents(ClipState& s, double from, double to);

    std::vector<std::unique_ptr<ClipState>> states_;
    WeakRef<AnimationClip> defaultClip_;
    bool playAutomatically_ = true;

    // Resolved bones and, per state, the (bone, track) pairs its clip and mask allow.
    struct Link {
        uint32_t bone;
        uint32_t track;
    };
    bool bound_ = false;
    std::vector<WeakRef<Transform>> bones_;
    std::vector<std::vector<Link>> links_;  // by state index
    // Some state may wait as a queued play (only a queued play sets one waiting); a copy starts
    // by looking.
    bool maybePending_ = true;
    std::vector<uint8_t> distinctBones_;  // by state index: its links name each bone once
    std::vector<const AnimationClip*> boundClips_;
    std::vector<size_t> trackCounts_;
    // Scratch, kept between frames: contributing states by layer, their per-link shares, poses.
    struct Accum {
        Vector3 position;
        Quaternion rotation{0, 0, 0, 0};
        Vector3 scale{0, 0, 0};
        float positionWeight = 0.0f, rotationWeight = 0.0f, scaleWeight = 0.0f;
    };
    std::vector<uint32_t> order_;
    std::vector<std::vector<float>> shares_;
    std::vector<BoneShare> boneShares_;
    std::vector<Accum> acc_;
    std::vector<Transform*> live_;  // bones_ resolved for one evaluation
    std::vector<ClipPose> poses_;
    struct Pending {
        std::string function, argument;
    };
    std::vector<Pending> events_;
};
