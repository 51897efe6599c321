/*
 * Plays child tweens and callbacks from one time-sorted list as a single tween. Insertions first
 * pass canChange; a tween also passes adopt, which takes it off the manager's list, and place then
 * sorts the entry in and stretches length_. During play, renderLoop turns the loop's time into
 * each child's local time and fires the callbacks crossed going forward. rewindLoop and onKill
 * pass their work down to the children.
 */
#include "kits/tween/TweenSequence.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/EngineLog.h"
#include "kits/tween/TweenManager.h"

TweenSequence::TweenSequence() : Tween(0.0f, nullptr) {}

size_t TweenSequence::childCount() const {
    size_t n = 0;
    for (const Entry& e : entries_) n += e.tween ? 1 : 0;
    return n;
}

bool TweenSequence::canChange(const char* what) const {
    if (!isActive()) return false;
    if (hasStarted()) {
        EngineLog::warning(std::string("tween sequence: ") + what +
                           " refused: the sequence has already started");
        return false;
    }
    return true;
}

bool TweenSequence::adopt(const std::shared_ptr<Tween>& tween) {
    if (!tween) {
        EngineLog::error("tween sequence: a missing tween cannot be added");
        return false;
    }
    if (!tween->isActive() || tween->isNested() || tween->hasStarted() || tween.get() == this) {
        EngineLog::error("tween sequence: only a fresh tween that is in no other sequence can be added");
        return false;
    }
    // Walks up the enclosing sequences: putting an outer sequence into one it already holds would
    // close a ring, and the calls that recurse into children would not end.
    for (const TweenSequence* p = parent_; p; p = p->parent_)
        if (p == tween.get()) {
            EngineLog::error("tween sequence: a sequence cannot contain itself");
            return false;
        }
    // length_ needs a child of finite length, since the next append starts where it ends.
    if (tween->loops_ < 0) {
        EngineLog::warning("tween sequence: a child's endless loops become one loop");
        tween->loops_ = 1;
    }
    tween->parent_ = this;
    TweenManager::get().detach(tween.get());
    return true;
}

void TweenSequence::place(float time, Entry e) {
    e.time = time;
    // upper_bound lands behind entries of equal time, so ties keep the order in which they were
    // added.
    auto at = std::upper_bound(entries_.begin(), entries_.end(), time,
                               [](float t, const Entry& x) { return t < x.time; });
    float end = time;
    // The child's own delay counts: placed at 2 with delay 0.5 and full length 1, it ends at 3.5,
    // and the next append starts there.
    if (e.tween) end += static_cast<float>(e.tween->delay_ + e.tween->fullLength());
    entries_.insert(at, std::move(e));
    length_ = std::max(length_, end);
    duration_ = length_;
}

TweenSequence& TweenSequence::append(const std::shared_ptr<Tween>& tween) {
    return insert(length_, tween);
}

TweenSequence& TweenSequence::join(const std::shared_ptr<Tween>& tween) {
    return insert(lastInsertTime_, tween);
}

TweenSequence& TweenSequence::insert(float time, const std::shared_ptr<Tween>& tween) {
    if (!canChange("insert") || !adopt(tween)) return *this;
    // Written as a negated test so that NaN, like a negative time, becomes 0.
    if (!(time > 0.0f) || !std::isfinite(time)) time = 0.0f;
    // Only tweens move this mark, so a callback added in between does not change where join places
    // the next one.
    lastInsertTime_ = time;
    place(time, Entry{time, tween, {}});
    return *this;
}

TweenSequence& TweenSequence::appendInterval(float seconds) {
    if (!canChange("interval")) return *this;
    if (std::isfinite(seconds) && seconds > 0.0f) {
        // No entry is stored, only the end moves: an interval of 1 after a length of 2 makes the
        // next append start at 3.
        length_ += seconds;
        duration_ = length_;
    }
    return *this;
}

TweenSequence& TweenSequence::appendCallback(std::function<void()> fn) {
    return insertCallback(length_, std::move(fn));
}

TweenSequence& TweenSequence::insertCallback(float time, std::function<void()> fn) {
    if (!canChange("callback")) return *this;
    if (!(time > 0.0f) || !std::isfinite(time)) time = 0.0f;
    place(time, Entry{time, nullptr, std::move(fn)});
    return *this;
}

void TweenSequence::rewindLoop() {
    for (Entry& e : entries_)
        if (e.tween) {
            // Without this a child would still read as complete in the next loop. The recursive
            // call does the same for the children of a nested sequence.
            e.tween->complete_ = false;
            e.tween->position_ = 0.0;
            e.tween->rewindLoop();
        }
}

void TweenSequence::onKill() {
    for (Entry& e : entries_)
        if (e.tween) e.tween->kill();
}

void TweenSequence::renderLoop(float t, float prevT, bool forward) {
    // The timeline may be read while a callback changes nothing of it (it refuses changes once
    // started), so plain indices are safe; the sequence itself may be killed by a callback.
    std::shared_ptr<Tween> keep = shared_from_this();
    const bool seek = prevT >= t || !forward;
    // Going back, t counts from the loop's end: with length_ 3 and t 1 the timeline is shown at 2,
    // so a child placed at 0.5 is sought to 1.5 and one at 2.5 to 0.
    if (seek) {
        // Shows a place without firing anything (a yoyo running back, or a frame of no time).
        // Children not reached yet show their start, the earliest last; then the reached ones
        // in timeline order, so the latest started writer of a value wins.
        const float at = forward ? t : length_ - t;
        for (size_t i = entries_.size(); i-- > 0;) {
            Entry& e = entries_[i];
            if (e.tween && e.time > at) e.tween->seekNested(0.0);
        }
        for (Entry& e : entries_)
            if (e.tween && e.time <= at) e.tween->seekNested(static_cast<double>(at) - e.time);
        return;
    }
    for (size_t i = 0; i < entries_.size() && isActive(); ++i) {
        Entry& e = entries_[i];
        if (e.time > t) break;
        if (e.tween) {
            if (e.tween->targetAlive()) e.tween->goToNested(static_cast<double>(t) - e.time);
            continue;
        }
        // Fires when its time lies after prevT and no later than t: a step from 0.9 to 1.1 fires a
        // callback at 1, the step from 1.1 to 1.3 does not.
        if (e.time > prevT && e.callback) {
            std::function<void()> fn = e.callback;
            try {
                fn();
            } catch (const std::exception& ex) {
                EngineLog::exception(std::string("tween sequence callback: ") + ex.what());
            } catch (...) {
                EngineLog::exception("tween sequence callback: unknown exception");
            }
        }
    }
}
