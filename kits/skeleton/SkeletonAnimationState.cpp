/*
 * Plays animations on numbered tracks. Each track has a current entry, a queue chained through
 * next_ and at most one older entry mixing out through mixingFrom_. Time moves in update, passTime
 * turns the stretch just covered into event and completion notes, and replace swaps entries; these
 * only append to notes_. Listeners run later, from deliver, so they can set or clear tracks
 * without disturbing a walk over them. Notes go out in the order they were queued, and nothing
 * reaches an entry's listeners after its Dispose.
 */
#include "kits/skeleton/SkeletonAnimationState.h"

#include <cmath>
#include <string>

#include "engine/EngineLog.h"

namespace {
// One step that crosses more loop ends than this reports only the last of them: a tiny animation
// on a long frame cannot flood the listeners.
constexpr int kMaxLoopsPerStep = 1000;
// A round of delivery that keeps growing past this is a listener loop (each notification
// causing another); the rest is dropped with an error instead of hanging the frame.
constexpr int kMaxNotesPerRound = 100000;

bool finite(float v) {
    return std::isfinite(v);
}
}  // namespace

float SkeletonTrackEntry::animationTime() const {
    const float d = animation_->duration;
    if (trackTime_ <= 0.0f || d <= 0.0f) return 0.0f;
    // Past its end an entry that does not loop holds the last pose time.
    if (!loop_) return trackTime_ < d ? trackTime_ : d;
    // With a 2 s animation, track time 5 gives 1; at exactly 2 or 4 the result is 0, the start of
    // the next pass.
    return std::fmod(trackTime_, d);
}

void SkeletonTrackEntry::setTimeScale(float scale) {
    if (!finite(scale)) {
        EngineLog::error("skeleton track entry: time scale must be a finite number");
        return;
    }
    timeScale_ = scale;
}

void SkeletonTrackEntry::setMixDuration(float seconds) {
    mixDuration_ = finite(seconds) && seconds > 0.0f ? seconds : 0.0f;
}

SkeletonAnimationState::SkeletonAnimationState(std::shared_ptr<const SkeletonData> data)
    : data_(std::move(data)), tracks_(kMaxTracks) {}

SkeletonAnimationState::~SkeletonAnimationState() {
    // Destruction sends no End or Dispose; it only drops the listeners, which might hold the
    // entries alive. Links are cut one by one with the next entry held, so a long queue is not
    // destroyed by deep recursion.
    auto drop = [](Entry e) {
        while (e) {
            e->dropListeners();
            if (e->mixingFrom_) e->mixingFrom_->dropListeners();
            Entry next = e->next_;
            e->next_ = nullptr;
            e->mixingFrom_ = nullptr;
            e = next;
        }
    };
    for (Entry& e : tracks_) drop(e);
    // A waiting note may hold an entry that is on no track any more, which the walk above does not
    // reach.
    for (Note& n : notes_) n.entry->dropListeners();
}

void SkeletonAnimationState::setTimeScale(float scale) {
    if (!finite(scale)) {
        EngineLog::error("skeleton animation state: time scale must be a finite number");
        return;
    }
    timeScale_ = scale;
}

void SkeletonAnimationState::setDefaultMix(float seconds) {
    defaultMix_ = finite(seconds) && seconds > 0.0f ? seconds : 0.0f;
}

SkeletonAnimationState::Entry SkeletonAnimationState::make(int track, const SkeletonAnimationData& anim,
                                                           bool loop) {
    auto e = std::make_shared<SkeletonTrackEntry>();
    e->track_ = track;
    // The entry only borrows the animation, so the skeleton data must stay alive for as long as
    // the entry is used.
    e->animation_ = &anim;
    e->loop_ = loop;
    e->mixDuration_ = defaultMix_;
    return e;
}

SkeletonAnimationState::Entry SkeletonAnimationState::getCurrent(int track) const {
    if (track < 0 || track >= kMaxTracks) return nullptr;
    return tracks_[static_cast<size_t>(track)];
}

SkeletonAnimationState::Entry SkeletonAnimationState::setAnimation(int track, std::string_view name,
                                                                   bool loop) {
    if (track < 0 || track >= kMaxTracks) {
        EngineLog::error("skeleton animation state: track " + std::to_string(track) + " is out of range");
        return nullptr;
    }
    const SkeletonAnimationData* anim = data_->findAnimation(name);
    if (!anim) {
        EngineLog::error("skeleton \"" + data_->name() + "\": no animation \"" + std::string(name) + "\"");
        return nullptr;
    }
    Entry e = make(track, *anim, loop);
    // Start is only queued here. It waits for the next delivery, which leaves the caller time to
    // add listeners to the returned entry.
    replace(track, e, true);
    return e;
}

SkeletonAnimationState::Entry SkeletonAnimationState::addAnimation(int track, std::string_view name,
                                                                   bool loop, float delay) {
    if (track < 0 || track >= kMaxTracks) {
        EngineLog::error("skeleton animation state: track " + std::to_string(track) + " is out of range");
        return nullptr;
    }
    const SkeletonAnimationData* anim = data_->findAnimation(name);
    if (!anim) {
        EngineLog::error("skeleton \"" + data_->name() + "\": no animation \"" + std::string(name) + "\"");
        return nullptr;
    }
    if (!finite(delay)) delay = 0.0f;
    Entry e = make(track, *anim, loop);
    Entry last = tracks_[static_cast<size_t>(track)];
    if (!last) {
        e->delay_ = delay > 0.0f ? delay : 0.0f;
        // An idle track has no time to measure the delay against, so the entry itself starts below
        // zero: a delay of 0.5 gives -0.5, and passTime reports nothing until the time reaches 0.
        // Start is still noted at once.
        e->trackTime_ = -e->delay_;
        e->mixDuration_ = 0.0f;  // nothing to mix from
        replace(track, e, true);
        return e;
    }
    while (last->next_) last = last->next_;
    // Zero or less counts back from the end of the last entry's first pass, less the mix. After a
    // 2 s animation with a 0.2 s mix, 0 becomes 1.8 and -0.3 becomes 1.5. The result is fixed now;
    // changing the mix duration later does not move it.
    if (delay <= 0.0f) delay += last->animation_->duration - e->mixDuration_;
    e->delay_ = delay > 0.0f ? delay : 0.0f;
    last->next_ = e;
    return e;
}

// Puts entry on the track and decides what becomes of the old one. Notes for entries that end here
// are queued before the new Start; an old entry that mixes out gets its End later, from update or
// from the next replacement.
void SkeletonAnimationState::replace(int track, const Entry& entry, bool dropQueue) {
    Entry& slot = tracks_[static_cast<size_t>(track)];
    Entry old = slot;
    if (old) {
        if (dropQueue && old->next_) {
            disposeQueue(old->next_);
            old->next_ = nullptr;
        }
        // Only one entry mixes out at a time: an older one ends now.
        if (old->mixingFrom_) {
            endAndDispose(old->mixingFrom_);
            old->mixingFrom_ = nullptr;
        }
        // An entry that no update has applied was never shown, so there is nothing to mix from and
        // it ends at once.
        if (old->applied_ && entry->mixDuration_ > 0.0f) {
            entry->mixingFrom_ = old;
        } else {
            endAndDispose(old);
        }
    }
    // Whether a mix runs is settled here: a mix duration set afterwards can stretch a running mix
    // but cannot begin one.
    if (!entry->mixingFrom_) entry->mixDuration_ = 0.0f;
    slot = entry;
    note(Kind::Start, entry);
}

// ended_ limits an entry to one End; a repeated Dispose is dropped in deliverOne.
void SkeletonAnimationState::endAndDispose(const Entry& e) {
    if (!e->ended_) {
        e->ended_ = true;
        note(Kind::End, e);
    }
    note(Kind::Dispose, e);
}

// Queued entries never started, so they get a Dispose without an End.
void SkeletonAnimationState::disposeQueue(const Entry& first) {
    for (Entry e = first; e; e = e->next_) note(Kind::Dispose, e);
}

void SkeletonAnimationState::clearTrack(int track) {
    if (track < 0 || track >= kMaxTracks) return;
    Entry& slot = tracks_[static_cast<size_t>(track)];
    if (slot) {
        Entry cur = slot;
        // The track is emptied before any listener runs, so a listener that sets a new animation
        // here does not have it wiped by this call.
        slot = nullptr;
        if (cur->next_) disposeQueue(cur->next_);
        if (cur->mixingFrom_) endAndDispose(cur->mixingFrom_);
        endAndDispose(cur);
    }
    deliver();
}

void SkeletonAnimationState::clearTracks() {
    // With delivering_ set, the deliver call in each clearTrack returns at once, so listeners
    // first run when all tracks are empty. When a listener makes this call, outer is false and the
    // round already running sends the notes.
    const bool outer = !delivering_;
    delivering_ = true;  // one round for all tracks
    for (int i = 0; i < kMaxTracks; ++i) clearTrack(i);
    if (outer) {
        delivering_ = false;
        deliver();
    }
}

void SkeletonAnimationState::passTime(const Entry& e, float from, float to, bool fresh) {
    // An event fires in the step that reaches its time: times in (from, to], and from itself too
    // in an entry's first step (or the step its delay runs out in).
    const SkeletonAnimationData& a = *e->animation_;
    if (to < 0.0f) return;  // still waiting for its delay
    // The delay ran out within this step, so only the part from 0 counts, and a key at time 0 must
    // still fire.
    if (from < 0.0f) {
        from = 0.0f;
        fresh = true;
    }
    const float d = a.duration;
    auto fire = [&](float lo, float hi, bool withLo) {
        for (const SkeletonEventKey& k : a.events)
            if ((k.time > lo || (withLo && k.time >= lo)) && k.time <= hi) note(Kind::Event, e, &k);
    };
    if (d <= 0.0f) {
        // No length: every event and the completion at once (every step while looping).
        if ((fresh && !e->completed_) || (e->loop_ && to > from)) {
            fire(0.0f, 0.0f, true);
            e->completed_ = true;
            note(Kind::Complete, e);
        }
        return;
    }
    if (!e->loop_) {
        // Completion was reported in the step that reached the end; later steps have nothing to
        // add.
        if (from >= d) return;
        fire(from, to < d ? to : d, fresh);
        if (to >= d) {
            e->completed_ = true;
            note(Kind::Complete, e);
        }
        return;
    }
    double loopFrom = std::floor(from / d), loopTo = std::floor(to / d);
    // The step is cut down to the last full pass and the partial one after it: with loopTo at
    // 5000, loopFrom becomes 4999 and one Complete is noted.
    if (loopTo - loopFrom > kMaxLoopsPerStep) {
        loopFrom = loopTo - 1;
        from = static_cast<float>(loopFrom * d);
    }
    // Each pass is handled in its own local time. For a 1 s loop stepping from 0.8 to 2.3, the
    // keys in (0.8, 1] fire, then Complete, then those in [0, 1], Complete again, and last those
    // in [0, 0.3].
    for (double loop = loopFrom; loop <= loopTo; loop += 1) {
        const float start = static_cast<float>(loop * d);
        const bool first = loop == loopFrom;
        const float lo = first ? from - start : 0.0f;
        // A step that ends exactly on a loop end fires the key at 0 as part of the new pass. The
        // next step begins there with fresh false, so that key does not fire twice.
        const bool withLo = !first || fresh;
        if (loop < loopTo) {
            fire(lo, d, withLo);
            e->completed_ = true;
            note(Kind::Complete, e);
        } else {
            fire(lo, to - start, withLo);
        }
    }
}

void SkeletonAnimationState::update(float delta) {
    if (!finite(delta) || delta < 0.0f) delta = 0.0f;
    for (int i = 0; i < kMaxTracks; ++i) {
        Entry cur = tracks_[static_cast<size_t>(i)];
        if (!cur) continue;
        const float step = delta * timeScale_;
        if (Entry from = cur->mixingFrom_) {
            // The outgoing entry's time moves on for its pose, but it is not given to passTime, so
            // it fires no events while it mixes out.
            from->trackTime_ += step * from->timeScale_;
            cur->mixTime_ += step * cur->timeScale_;
            if (cur->mixTime_ >= cur->mixDuration_) {
                cur->mixingFrom_ = nullptr;
                endAndDispose(from);
            }
        }
        const float before = cur->trackTime_;
        // Read before applied_ is set below; otherwise a key at time 0 would be missed in the
        // entry's first step.
        const bool fresh = !cur->applied_;
        cur->trackTime_ += step * cur->timeScale_;
        cur->applied_ = true;
        passTime(cur, before, cur->trackTime_, fresh);
        // Queued entries whose time has come take over, the time past it carried into them.
        while (cur->next_ && tracks_[static_cast<size_t>(i)] == cur &&
               cur->trackTime_ >= cur->next_->delay_) {
            Entry next = cur->next_;
            // Detached first, so the old entry does not keep the queue linked while it mixes out.
            // The rest of the queue stays on next.
            cur->next_ = nullptr;
            // With a delay of 1.8 and the track at 1.85, the new entry begins at 0.05. The loop
            // then tests its own successor, so several short entries can pass in one step.
            const float carry = cur->trackTime_ - next->delay_;
            replace(i, next, false);
            next->trackTime_ = carry;
            next->applied_ = true;
            passTime(next, 0.0f, carry, true);
            cur = next;
        }
    }
    deliver();
}

void SkeletonAnimationState::note(Kind k, const Entry& e, const SkeletonEventKey* key) {
    notes_.push_back(Note{k, e, key});
}

void SkeletonAnimationState::deliver() {
    // A call from inside a listener returns here; its notes join the queue that the outer round is
    // still emptying.
    if (delivering_) return;
    delivering_ = true;
    int delivered = 0;
    while (!notes_.empty()) {
        if (++delivered > kMaxNotesPerRound) {
            EngineLog::error(
                "skeleton animation state: listeners keep causing notifications; the rest are dropped");
            notes_.clear();
            break;
        }
        // Taken off the queue before the listeners run, as they may append to it.
        Note n = std::move(notes_.front());
        notes_.pop_front();
        deliverOne(n);
    }
    delivering_ = false;
}

void SkeletonAnimationState::deliverOne(const Note& n) {
    // The note shares ownership, so the entry survives this call even if a listener releases it
    // elsewhere.
    SkeletonTrackEntry& e = *n.entry;
    if (e.disposed_) return;
    // A throwing listener is logged and the others still run. It also lets deliver reach the line
    // that clears delivering_; left set, it would block every later round.
    auto run = [&](const char* what, auto&& call) {
        try {
            call();
        } catch (const std::exception& ex) {
            EngineLog::exception(std::string("skeleton ") + what + " listener: " + ex.what());
        } catch (...) {
            EngineLog::exception(std::string("skeleton ") + what + " listener: unknown exception");
        }
    };
    auto each = [&](const std::vector<SkeletonTrackEntry::Listener>& list, const char* what) {
        std::vector<SkeletonTrackEntry::Listener> copy = list;  // a listener may add listeners
        for (auto& fn : copy) run(what, [&] { fn(e); });
    };
    switch (n.kind) {
        case Kind::Start:
            each(e.start_, "start");
            break;
        case Kind::Event: {
            const SkeletonEventData& ev = data_->events()[static_cast<size_t>(n.key->event)];
            std::vector<SkeletonTrackEntry::EventListener> copy = e.event_;
            for (auto& fn : copy) run("event", [&] { fn(e, *n.key, ev); });
            break;
        }
        case Kind::Complete:
            each(e.complete_, "complete");
            break;
        case Kind::End:
            each(e.end_, "end");
            break;
        case Kind::Dispose:
            // Set before the listeners run, so notes they cause for this entry are ignored.
            e.disposed_ = true;
            each(e.dispose_, "dispose");
            // Listeners often hold the entry: dropping them breaks those cycles.
            e.dropListeners();
            // Queued entries have Dispose notes of their own, so cutting the links loses none of
            // them.
            e.next_ = nullptr;
            e.mixingFrom_ = nullptr;
            break;
    }
}
