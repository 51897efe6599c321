#include "engine/Routine.h"

#include <algorithm>
#include <string>
#include <vector>

#include "engine/Component.h"
#include "engine/EngineLog.h"
#include "engine/SceneObject.h"
#include "engine/Time.h"

namespace {

WaitSpec specOf(WaitKind k) {
    WaitSpec w;
    w.kind = k;
    return w;
}

struct Entry {
    uint64_t id;
    WeakRef<Component> owner;
    const Component* ownerRaw;  // identity for stopAll, also after the owner is gone
    Routine root;
    bool stopped = false;
    bool running = false;
};

std::vector<std::unique_ptr<Entry>> g_entries;
uint64_t g_nextId = 1;
int g_walking = 0;
bool g_inEndOfFrame = false;

Routine::Handle leafOf(Routine::Handle h) {
    while (h.promise().child) h = h.promise().child;
    return h;
}

bool ready(const WaitSpec& w, bool endOfFramePhase) {
    if (w.kind == WaitKind::EndOfFrame) {
        return endOfFramePhase && !(w.duringEndOfFrame && w.frame == Time::frameCount());
    }
    if (endOfFramePhase) return false;
    if (Time::frameCount() <= w.frame) return false;
    switch (w.kind) {
        case WaitKind::None:
        case WaitKind::NextFrame:
            return true;
        case WaitKind::Seconds:
            return Time::time() >= w.target;
        case WaitKind::RealSeconds:
            return Time::realtimeSinceStartupAsDouble() >= w.target;
        case WaitKind::Until:
            return !w.until || w.until();
        case WaitKind::Operation:
            return !w.op || w.op->isDone();
        default:
            return false;
    }
}

void reportError(const Entry& e, std::exception_ptr error) {
    std::string stack = "routine";
    if (const Component* c = e.owner.get()) {
        stack = "routine of " + std::string(c->typeName());
        if (c->sceneObject()) stack += " on \"" + c->sceneObject()->name() + "\"";
    }
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& ex) {
        EngineLog::exception(ex.what(), stack);
    } catch (...) {
        EngineLog::exception("unknown exception", stack);
    }
}

// Resumes the leaf and then every parent whose child finished, in the same step.
void step(Entry& e, Routine::Handle leaf) {
    e.running = true;
    Routine::Handle h = leaf;
    h.resume();
    while (h.done() && h.promise().parent) {
        Routine::Handle p = h.promise().parent;
        p.promise().child = {};
        p.resume();  // the parent's await rethrows the child's error, if any
        h = p;
    }
    e.running = false;
}

void finishIfDone(Entry& e) {
    Routine::Handle root = e.root.handle();
    if (root && root.done()) {
        if (root.promise().error) reportError(e, root.promise().error);
        e.stopped = true;
    }
}

void compact() {
    if (g_walking > 0) return;
    // Destroying a frame may run destructors that start or stop routines: take the dead ones out first.
    std::vector<std::unique_ptr<Entry>> dead;
    auto it = std::stable_partition(g_entries.begin(), g_entries.end(), [](const std::unique_ptr<Entry>& e) {
        return !e->stopped || e->running;
    });
    for (auto d = it; d != g_entries.end(); ++d) dead.push_back(std::move(*d));
    g_entries.erase(it, g_entries.end());
    dead.clear();
}

void resumePhase(bool endOfFrame) {
    ++g_walking;
    g_inEndOfFrame = endOfFrame;
    for (size_t i = 0; i < g_entries.size(); ++i) {
        Entry& e = *g_entries[i];
        if (e.stopped || e.running) continue;
        if (!e.owner) {
            e.stopped = true;
            continue;
        }
        Routine::Handle leaf = leafOf(e.root.handle());
        if (!ready(leaf.promise().wait, endOfFrame)) continue;
        leaf.promise().wait = WaitSpec{};
        step(e, leaf);
        finishIfDone(e);
    }
    g_inEndOfFrame = false;
    --g_walking;
    compact();
}

}  // namespace

bool Routine::ChildAwaiter::await_suspend(Handle parent) {
    Handle c = child.h_;
    c.promise().parent = parent;
    parent.promise().child = c;
    parent.promise().wait = specOf(WaitKind::Child);
    c.resume();  // the child's first step runs now
    if (c.done()) {
        parent.promise().child = {};
        return false;  // continue the parent at once
    }
    return true;
}

void WaitAwaiter::await_suspend(Routine::Handle h) {
    spec.frame = Time::frameCount();
    spec.duringEndOfFrame = g_inEndOfFrame;
    h.promise().wait = std::move(spec);
}

WaitAwaiter Wait::nextFrame() {
    return {specOf(WaitKind::NextFrame)};
}

WaitAwaiter Wait::seconds(float s) {
    WaitSpec w = specOf(WaitKind::Seconds);
    w.target = static_cast<double>(Time::time()) + s;
    return {std::move(w)};
}

WaitAwaiter Wait::realSeconds(float s) {
    WaitSpec w = specOf(WaitKind::RealSeconds);
    w.target = Time::realtimeSinceStartupAsDouble() + s;
    return {std::move(w)};
}

WaitAwaiter Wait::until(std::function<bool()> condition) {
    WaitSpec w = specOf(WaitKind::Until);
    w.until = std::move(condition);
    return {std::move(w)};
}

WaitAwaiter Wait::endOfFrame() {
    return {specOf(WaitKind::EndOfFrame)};
}

WaitAwaiter Wait::operation(const PendingOperation& op) {
    WaitSpec w = specOf(WaitKind::Operation);
    w.op = &op;
    return {std::move(w)};
}

WaitAwaiter Wait::operation(std::shared_ptr<const PendingOperation> op) {
    WaitSpec w = specOf(WaitKind::Operation);
    w.op = op.get();
    w.keep = std::move(op);
    return {std::move(w)};
}

bool RoutineHandle::isRunning() const {
    if (id_ == 0) return false;
    for (const auto& e : g_entries) {
        if (e->id == id_) return !e->stopped;
    }
    return false;
}

RoutineHandle Routines::start(Component* owner, Routine r) {
    if (!r.valid()) return {};
    if (!owner || !owner->sceneObject() || !owner->sceneObject()->activeInHierarchy() ||
        owner->isDestroyRequested()) {
        EngineLog::error(
            "A routine cannot start: its component is missing, destroyed or its object is inactive");
        return {};
    }
    auto e = std::make_unique<Entry>();
    e->id = g_nextId++;
    e->owner = WeakRef<Component>(owner);
    e->ownerRaw = owner;
    e->root = std::move(r);
    Entry* raw = e.get();
    uint64_t id = raw->id;
    g_entries.push_back(std::move(e));
    ++g_walking;  // keep raw alive while its first step runs
    step(*raw, raw->root.handle());
    finishIfDone(*raw);
    --g_walking;
    compact();
    return RoutineHandle(id);
}

void Routines::stop(RoutineHandle h) {
    for (auto& e : g_entries) {
        if (e->id == h.id()) e->stopped = true;
    }
    compact();
}

void Routines::stopAll(const Component* owner) {
    bool any = false;
    for (auto& e : g_entries) {
        if (e->ownerRaw == owner && !e->stopped) {
            e->stopped = true;
            any = true;
        }
    }
    if (any) compact();
}

size_t Routines::runningCount() {
    return static_cast<size_t>(
        std::count_if(g_entries.begin(), g_entries.end(), [](const auto& e) { return !e->stopped; }));
}

size_t Routines::runningCount(const Component* owner) {
    return static_cast<size_t>(std::count_if(g_entries.begin(), g_entries.end(), [owner](const auto& e) {
        return !e->stopped && e->ownerRaw == owner;
    }));
}

void Routines::resumeFrame() {
    resumePhase(false);
}
void Routines::resumeEndOfFrame() {
    resumePhase(true);
}

void Routines::clearAll() {
    for (auto& e : g_entries) e->stopped = true;
    std::vector<std::unique_ptr<Entry>> all;
    all.swap(g_entries);
    all.clear();
}
