// Components that move in the frame's animation phase (the legacy animation component, players of
// add-on packages), kept per type in creation order and run by one animation hook of that type:
// a component joins when it is enabled and leaves when it is disabled or goes; the hook is
// installed while any component is in and removed with the last. Each runs `advance(delta)` with
// the frame's scaled delta, an exception ending only its own step. The engine reset drops every
// frame hook, and with it the set; the next enable installs the hook again. Main thread only.
#pragma once

#include <algorithm>
#include <vector>

#include "engine/Engine.h"
#include "engine/FrameLoop.h"
#include "engine/Object.h"
#include "engine/Time.h"

template <class T>
class AnimatedSet {
public:
    static void join(T* c) {
        const WeakRef<T> self(c);
        if (std::find(live_.begin(), live_.end(), self) == live_.end()) {
            auto at = std::upper_bound(live_.begin(), live_.end(), c->sequence(),
                                       [](uint64_t seq, const WeakRef<T>& r) {
                                           const T* other = r.get();
                                           return other && seq < other->sequence();
                                       });
            live_.insert(at, self);
        }
        if (hookId_ == 0) hookId_ = FrameLoop::addAnimationHook(&run);
        if (!resetHookAdded_) {
            resetHookAdded_ = true;
            Engine::addResetHook([] {
                hookId_ = 0;
                live_.clear();
            });
        }
    }

    static void leave(T* c) {
        std::erase_if(live_, [c](const WeakRef<T>& r) { return r.get() == c || !r; });
        if (live_.empty() && hookId_ != 0) {
            FrameLoop::removeAnimationHook(hookId_);
            hookId_ = 0;
        }
    }

private:
    static void run() {
        const float delta = Time::deltaTime();
        // Steps may enable or disable others: walk a snapshot, kept between frames so a steady
        // frame allocates nothing (the hook never runs inside itself).
        static std::vector<WeakRef<T>> live;
        live.assign(live_.begin(), live_.end());
        for (const WeakRef<T>& ref : live) {
            T* c = ref.get();
            if (c && c->isActiveAndEnabled()) c->invokeHook("animation", [c, delta] { c->advance(delta); });
        }
    }

    static inline std::vector<WeakRef<T>> live_;
    static inline int hookId_ = 0;
    static inline bool resetHookAdded_ = false;
};
