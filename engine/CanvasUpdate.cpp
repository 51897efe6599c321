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
        std::vector<WeakRef<Graphic>> now;
        now.swap(queue());
        for (const WeakRef<Graphic>& ref : now) {
            Graphic* g = ref.get();
            if (!g) continue;
            g->queued_ = false;
            if (g->isActiveAndEnabled()) g->rebuild();
        }
    }
}

void CanvasUpdate::reset() {
    queue().clear();
}
