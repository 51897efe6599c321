// Plays skeleton animations on numbered tracks. Each track has a current entry, may have the
// entry it is mixing out of, and a queue of entries that follow.
//
// Notifications of a track entry, in the order they happen: start (once, when it becomes the
// current entry), event (each event key it passes), complete (each time it reaches the end of its
// animation: every loop, or once without loop), end (once, when it is replaced, cleared, or has
// mixed out) and dispose (once, last; its listeners are dropped after it). An entry that is
// queued and never played gets only dispose.
//
// Delivery: update() collects the notifications of its step and delivers them before it returns;
// setAnimation and addAnimation only collect them (so the caller can subscribe to the entry they
// answer, and its start arrives with the next update); clearTrack and clearTracks deliver at once.
// A listener may set, add or clear animations on any track: what that causes is delivered in the
// same round, after what was already waiting.
#pragma once

#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "kits/skeleton/SkeletonData.h"

class SkeletonTrackEntry {
public:
    using Listener = std::function<void(SkeletonTrackEntry&)>;
    using EventListener =
        std::function<void(SkeletonTrackEntry&, const SkeletonEventKey&, const SkeletonEventData&)>;

    int trackIndex() const { return track_; }
    const SkeletonAnimationData& animation() const { return *animation_; }
    const std::string& animationName() const { return animation_->name; }
    bool loop() const { return loop_; }
    void setLoop(bool on) { loop_ = on; }
    // Seconds after the entry before it in the queue started (or, on an empty track, before this
    // entry plays) at which it starts.
    float delay() const { return delay_; }
    // Seconds played (negative while a delay on an empty track runs).
    float trackTime() const { return trackTime_; }
    // The place in the animation: wrapped when looping, held at the end otherwise.
    float animationTime() const;
    float timeScale() const { return timeScale_; }
    // Refused (logged) for NaN or infinity.
    void setTimeScale(float scale);
    // Seconds over which this entry mixes in over the one it replaces (0: replaced at once).
    float mixDuration() const { return mixDuration_; }
    void setMixDuration(float seconds);
    float mixTime() const { return mixTime_; }
    // Played to the end of its animation at least once.
    bool isComplete() const { return completed_; }
    bool isDisposed() const { return disposed_; }
    SkeletonTrackEntry* next() const { return next_.get(); }
    SkeletonTrackEntry* mixingFrom() const { return mixingFrom_.get(); }

    void onStart(Listener fn) { add(start_, std::move(fn)); }
    void onEnd(Listener fn) { add(end_, std::move(fn)); }
    void onComplete(Listener fn) { add(complete_, std::move(fn)); }
    void onDispose(Listener fn) { add(dispose_, std::move(fn)); }
    void onEvent(EventListener fn) {
        if (fn && !disposed_) event_.push_back(std::move(fn));
    }

private:
    friend class SkeletonAnimationState;
    void dropListeners() {
        start_.clear();
        end_.clear();
        complete_.clear();
        dispose_.clear();
        event_.clear();
    }
    void add(std::vector<Listener>& list, Listener fn) {
        if (fn && !disposed_) list.push_back(std::move(fn));
    }

    int track_ = 0;
    const SkeletonAnimationData* animation_ = nullptr;
    bool loop_ = false;
    float delay_ = 0.0f;
    float trackTime_ = 0.0f;
    float timeScale_ = 1.0f;
    float mixDuration_ = 0.0f;
    float mixTime_ = 0.0f;
    bool applied_ = false;  // stepped at least once
    bool completed_ = false;
    bool ended_ = false;
    bool disposed_ = false;
    std::shared_ptr<SkeletonTrackEntry> next_;
    std::shared_ptr<SkeletonTrackEntry> mixingFrom_;
    std::vector<Listener> start_, end_, complete_, dispose_;
    std::vector<EventListener> event_;
};

class SkeletonAnimationState {
public:
    using Entry = std::shared_ptr<SkeletonTrackEntry>;
    static constexpr int kMaxTracks = 16;

    explicit SkeletonAnimationState(std::shared_ptr<const SkeletonData> data);
    // Drops the listeners of every entry it still holds without calling them (clear the tracks
    // first for end and dispose), so listeners that hold their entry do not keep it alive.
    ~SkeletonAnimationState();
    SkeletonAnimationState(const SkeletonAnimationState&) = delete;
    SkeletonAnimationState& operator=(const SkeletonAnimationState&) = delete;

    const SkeletonData& data() const { return *data_; }

    // Plays an animation on a track at once, replacing the current entry (which mixes out over
    // the default mix when it has played) and dropping the queue. Null (logged, nothing changed)
    // for a missing animation or a track outside 0 to kMaxTracks - 1.
    Entry setAnimation(int track, std::string_view name, bool loop);
    // Queues an animation after the last entry of a track. A delay of 0 or less counts from the
    // end of the last entry's animation (minus the mix). On an empty track it plays after delay.
    Entry addAnimation(int track, std::string_view name, bool loop, float delay);
    // The current entry of a track; null when there is none or the track is out of range.
    Entry getCurrent(int track) const;
    void clearTrack(int track);
    void clearTracks();

    // Advances every track by delta x the state's time scale x each entry's own, then delivers.
    void update(float delta);

    float timeScale() const { return timeScale_; }
    // Refused (logged) for NaN or infinity.
    void setTimeScale(float scale);
    // Mix of every new entry (seconds, 0 or more).
    float defaultMix() const { return defaultMix_; }
    void setDefaultMix(float seconds);

private:
    enum class Kind { Start, Event, Complete, End, Dispose };
    struct Note {
        Kind kind;
        Entry entry;
        const SkeletonEventKey* key = nullptr;
    };

    Entry make(int track, const SkeletonAnimationData& anim, bool loop);
    void replace(int track, const Entry& entry, bool dropQueue);
    void endAndDispose(const Entry& e);
    void disposeQueue(const Entry& first);
    void passTime(const Entry& e, float from, float to, bool fresh);
    void note(Kind k, const Entry& e, const SkeletonEventKey* key = nullptr);
    void deliver();
    void deliverOne(const Note& n);

    std::shared_ptr<const SkeletonData> data_;
    std::vector<Entry> tracks_;
    std::deque<Note> notes_;
    bool delivering_ = false;
    float timeScale_ = 1.0f;
    float defaultMix_ = 0.0f;
};
