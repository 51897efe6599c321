#include "engine/Routine.h"

#include <algorithm>
#include <deque>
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
// Entries of finished routines, kept for the next start (up to kKeptEntries).
std::vector<std::unique_ptr<Entry>> g_freeEntries;
constexpr size_t kKeptEntries = 1024;
// Where compact() puts the dead entries, one list per nesting level (a routine's destructors may
// start and stop routines, compacting again); a deque keeps the outer lists in place.
std::deque<std::vector<std::unique_ptr<Entry>>> g_graves;
size_t g_graveDepth = 0;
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

bool isDead(const Entry& e) {
    return e.stopped && !e.running;
}

void compact() {
    if (g_walking > 0) return;
    if (std::none_of(g_entries.begin(), g_entries.end(), [](const auto& e) { return isDead(*e); })) return;
    // Destroying a frame may run destructors that start or stop routines: take the dead ones out
    // first, keeping the live ones in order.
    if (g_graveDepth == g_graves.size()) g_graves.emplace_back();
    std::vector<std::unique_ptr<Entry>>& dead = g_graves[g_graveDepth++];
    size_t kept = 0;
    for (size_t i = 0; i < g_entries.size(); ++i) {
        if (isDead(*g_entries[i]))
            dead.push_back(std::move(g_entries[i]));
        else if (kept++ != i)
            g_entries[kept - 1] = std::move(g_entries[i]);
    }
    g_entries.resize(kept);
    for (std::unique_ptr<Entry>& d : dead) {
        d->root = Routine();
        d->owner = nullptr;
        if (g_freeEntries.size() < kKeptEntries) g_freeEntries.push_back(std::move(d));
    }
    dead.clear();
    --g_graveDepth;
}

// Freed frames by size class (multiples of kFrameGrain up to kFrameClasses of them), each list
// threaded through the frames themselves and held to kKeptFrames.
constexpr size_t kFrameGrain = 64;
constexpr size_t kFrameClasses = 16;
constexpr size_t kKeptFrames = 256;
struct FreeFrame {
    FreeFrame* next;
};
// Trivially destructible on purpose: frames of routines destroyed late at exit may still come
// back; the kept frames last as long as their thread.
struct FramePool {
    FreeFrame* head[kFrameClasses] = {};
    size_t count[kFrameClasses] = {};
};
thread_local FramePool t_frames;

// The size class of a frame; kFrameClasses or more when it is too big to keep.
size_t frameClass(std::size_t size) {
    return size == 0 ? 0 : (size - 1) / kFrameGrain;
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

// The sanitizers see each frame's own allocation: a reused frame would hide a use after free.
#if defined(__SANITIZE_ADDRESS__)
#define GC_ROUTINE_FRAME_POOL 0
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define GC_ROUTINE_FRAME_POOL 0
#endif
#endif
#ifndef GC_ROUTINE_FRAME_POOL
#define GC_ROUTINE_FRAME_POOL 1
#endif

void* Routine::promise_type::operator new(std::size_t size) {
    const size_t c = frameClass(size);
    if (GC_ROUTINE_FRAME_POOL && c < kFrameClasses) {
        if (FreeFrame* f = t_frames.head[c]) {
            t_frames.head[c] = f->next;
            --t_frames.count[c];
            return f;
        }
        return ::operator new((c + 1) * kFrameGrain);
    }
    return ::operator new(size);
}

void Routine::promise_type::operator delete(void* p, std::size_t size) noexcept {
    const size_t c = frameClass(size);
    if (GC_ROUTINE_FRAME_POOL && c < kFrameClasses) {
        if (t_frames.count[c] < kKeptFrames) {
            auto* f = static_cast<FreeFrame*>(p);
            f->next = t_frames.head[c];
            t_frames.head[c] = f;
            ++t_frames.count[c];
            return;
        }
        ::operator delete(p);
        return;
    }
    ::operator delete(p);
}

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
    std::unique_ptr<Entry> e;
    if (!g_freeEntries.empty()) {
        e = std::move(g_freeEntries.back());
        g_freeEntries.pop_back();
        e->stopped = false;
        e->running = false;
    } else {
        e = std::make_unique<Entry>();
    }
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
