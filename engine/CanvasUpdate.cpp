#include "engine/CanvasUpdate.h"

#include <vector>

#include "engine/Engine.h"
#include "engine/Graphic.h"
#include "engine/Object.h"

namespace {
std::vector<WeakRef<Graphic>>& queue() {
    static std::vector<WeakRef<Graphic>> q;
    return q;
}
// The buffer a pass walks, kept with its capacity so a steady frame queues without allocating.
std::vector<WeakRef<Graphic>>& spare() {
    static std::vector<WeakRef<Graphic>> s;
    return s;
}
}  // namespace

void CanvasUpdate::enqueue(Graphic* g) {
    static const bool hooked = [] {
        Engine::addResetHook([] { CanvasUpdate::reset(); });
        return true;
    }();
    (void)hooked;
    queue().emplace_back(g);
}

size_t CanvasUpdate::queuedCount() {
    size_t n = 0;
    for (const WeakRef<Graphic>& g : queue())
        if (g.get()) ++n;
    return n;
}

void CanvasUpdate::rebuildDirty() {
    for (int pass = 0; pass < kMaxPasses && !queue().empty(); ++pass) {
        // A rebuild may queue more: they go to the other buffer, for the next pass.
        std::vector<WeakRef<Graphic>> now = std::move(spare());
        now.clear();
        now.swap(queue());
        for (const WeakRef<Graphic>& ref : now) {
            Graphic* g = ref.get();
            if (!g) continue;
            g->queued_ = false;
            if (g->isActiveAndEnabled()) g->rebuild();
        }
        now.clear();
        spare() = std::move(now);
    }
}

void CanvasUpdate::reset() {
    queue().clear();
    spare().clear();
}
