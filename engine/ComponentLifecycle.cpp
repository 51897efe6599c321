/*
 * Keeps components in sequence order and moves them between lists as they are created, enabled,
 * started and disabled. ComponentLifecycle updates flags and list membership before it runs the
 * matching hook, so a hook that changes the state again finds both in agreement. HookList leaves
 * holes on removal and holds back additions during a walk; settle() works off both afterwards.
 */
#include "engine/ComponentLifecycle.h"

#include <algorithm>

#include "engine/Component.h"
#include "engine/SceneObject.h"

void HookList::insertSorted(uint64_t seq, Component* c) {
    if (seqs_.empty() || seqs_.back() < seq) {
        seqs_.push_back(seq);
        items_.push_back(c);
        return;
    }
    auto it = std::lower_bound(seqs_.begin(), seqs_.end(), seq);
    size_t i = static_cast<size_t>(it - seqs_.begin());
    if (it != seqs_.end() && *it == seq) {
        // The component left and came back before compaction: its old hole is filled again, so the
        // hole count drops.
        if (items_[i] == nullptr) --holes_;
        items_[i] = c;
        return;
    }
    seqs_.insert(it, seq);
    items_.insert(items_.begin() + static_cast<std::ptrdiff_t>(i), c);
}

void HookList::reportHookFailure(const Component* c, const char* hookName, const char* what) {
    Component::reportHookException(c, c ? c->slotIndex() : 0, hookName, what);
}

void HookList::add(Component* c) {
    ++live_;
    if (walking_ > 0) {
        pending_.push_back({c->sequence(), c});
    } else {
        insertSorted(c->sequence(), c);
    }
}

void HookList::remove(Component* c) {
    uint64_t s = c->sequence();
    auto it = std::lower_bound(seqs_.begin(), seqs_.end(), s);
    size_t i = static_cast<size_t>(it - seqs_.begin());
    if (it != seqs_.end() && *it == s && items_[i] == c) {
        items_[i] = nullptr;
        ++holes_;
        --live_;
        // Compacting moves entries, which would upset a walk's index, so it waits until walking_
        // is 0. With 100 entries the 65th hole triggers it (130 > 100); with 200 entries it takes
        // 101 holes.
        if (walking_ == 0 && holes_ > 64 && holes_ * 2 > items_.size()) settle();
        return;
    }
    // Not in the main arrays: c may have been added during the current walk and still be waiting.
    for (auto p = pending_.begin(); p != pending_.end(); ++p) {
        if (p->c == c) {
            pending_.erase(p);
            --live_;
            return;
        }
    }
}

void HookList::settle() {
    if (holes_ > 0) {
        size_t w = 0;
        for (size_t r = 0; r < items_.size(); ++r) {
            if (items_[r]) {
                items_[w] = items_[r];
                seqs_[w] = seqs_[r];
                ++w;
            }
        }
        items_.resize(w);
        seqs_.resize(w);
        holes_ = 0;
    }
    if (!pending_.empty()) {
        std::vector<Pending> p;
        p.swap(pending_);
        for (const Pending& e : p) insertSorted(e.seq, e.c);
    }
}

std::vector<Component*> HookList::takeAll() {
    // Brings in waiting additions and drops holes, so the result holds no null.
    settle();
    std::vector<Component*> out;
    out.swap(items_);
    seqs_.clear();
    holes_ = 0;
    live_ = 0;
    return out;
}

void HookList::clear() {
    items_.clear();
    seqs_.clear();
    pending_.clear();
    holes_ = 0;
    live_ = 0;
}

HookList& ComponentLifecycle::created() {
    static HookList l;
    return l;
}
HookList& ComponentLifecycle::live() {
    static HookList l;
    return l;
}
HookList& ComponentLifecycle::toStart() {
    static HookList l;
    return l;
}
HookList& ComponentLifecycle::frame() {
    static HookList l;
    return l;
}
HookList& ComponentLifecycle::late() {
    static HookList l;
    return l;
}
HookList& ComponentLifecycle::fixed() {
    static HookList l;
    return l;
}

void ComponentLifecycle::makeLive(Component* c) {
    if (c->live_) return;
    c->live_ = true;
    live().add(c);
    // An unstarted component joins only toStart(); markStarted puts it on the loop lists, so its
    // frame hooks cannot run before that.
    if (!c->started_) {
        if (!c->startQueued_) {
            c->startQueued_ = true;
            toStart().add(c);
        }
    } else {
        if (c->hookBits_ & kHookFrame) frame().add(c);
        if (c->hookBits_ & kHookLate) late().add(c);
        if (c->hookBits_ & kHookFixed) fixed().add(c);
    }
    c->invokeHook("enabled", [c] { c->onEnabled(); });
}

void ComponentLifecycle::makeDead(Component* c) {
    if (!c->live_) return;
    c->live_ = false;
    live().remove(c);
    if (c->startQueued_) {
        c->startQueued_ = false;
        toStart().remove(c);
    }
    if (c->started_) {
        if (c->hookBits_ & kHookFrame) frame().remove(c);
        if (c->hookBits_ & kHookLate) late().remove(c);
        if (c->hookBits_ & kHookFixed) fixed().remove(c);
    }
    c->invokeHook("disabled", [c] { c->onDisabled(); });
}

void ComponentLifecycle::markStarted(Component* c) {
    c->startQueued_ = false;
    c->started_ = true;
    // Not live now: makeLive will join the loop lists later, since started_ is already set.
    if (!c->live_) return;
    if (c->hookBits_ & kHookFrame) frame().add(c);
    if (c->hookBits_ & kHookLate) late().add(c);
    if (c->hookBits_ & kHookFixed) fixed().add(c);
}

void ComponentLifecycle::activate(Component* c) {
    if (c->destroying_) return;
    SceneObject* o = c->owner_;
    if (!c->created_) {
        c->created_ = true;
        created().add(c);
        c->invokeHook("created", [c] { c->onCreated(); });
    }
    // Read after onCreated, which may have switched enabled_ off or deactivated the owner.
    if (c->enabled_ && o && o->activeInHierarchy() && !c->destroying_) makeLive(c);
}

// Leaves enabled_ alone, so a later activate makes the component live again. Unlike
// setEnabled(false), this also stops routines.
void ComponentLifecycle::deactivate(Component* c) {
    if (c->live_) makeDead(c);
    c->stopRoutinesOnDeactivate();
}

void ComponentLifecycle::setEnabled(Component* c, bool on) {
    if (c->enabled_ == on) return;
    c->enabled_ = on;
    // The new flag is kept even when nothing can run yet; activate reads it later.
    if (!c->created_ || c->destroying_ || !c->owner_ || !c->owner_->activeInHierarchy()) return;
    if (on) {
        makeLive(c);
    } else {
        makeDead(c);
    }
}

// Runs no hooks and leaves component flags such as live_ as they are.
void ComponentLifecycle::clearAll() {
    created().clear();
    live().clear();
    toStart().clear();
    frame().clear();
    late().clear();
    fixed().clear();
}
