#include "engine/EventSystem.h"

#include <algorithm>

#include "engine/Canvas.h"
#include "engine/CanvasGroup.h"
#include "engine/Graphic.h"
#include "engine/RectTransform.h"
#include "engine/SceneObject.h"

namespace {
std::vector<WeakRef<EventSystem>>& registry() {
    static std::vector<WeakRef<EventSystem>> r;
    return r;
}

void removeFromRegistry(const EventSystem* e) {
    auto& r = registry();
    r.erase(std::remove_if(r.begin(), r.end(),
                           [e](const WeakRef<EventSystem>& s) { return !s.get() || s.get() == e; }),
            r.end());
}
}  // namespace

EventSystem* EventSystem::current() {
    auto& r = registry();
    for (auto it = r.rbegin(); it != r.rend(); ++it)
        if (EventSystem* e = it->get(); e && e->isActiveAndEnabled()) return e;
    return nullptr;
}

void EventSystem::onEnabled() {
    removeFromRegistry(this);
    registry().emplace_back(this);
}

void EventSystem::onDisabled() {
    removeFromRegistry(this);
}

std::vector<InterfaceHit> EventSystem::raycastAll(const Vector2& screenPoint) {
    std::vector<InterfaceHit> hits;
    int depth = 0;
    for (Canvas* root : Canvas::liveCanvases()) {
        if (!root->isRootCanvas()) continue;  // nested canvases are walked with their root
        const bool overlay = root->usesScreenCoordinates();
        Camera* camera = root->viewingCamera();
        if (!overlay && !camera) continue;  // a world canvas without an event camera takes no touches
        root->fitToScreen();
        const Ray ray =
            camera ? camera->screenPointToRay(Vector3{screenPoint.x, screenPoint.y, 0.0f}) : Ray{};
        // Pre-order is draw order: later graphics draw over earlier ones.
        for (Graphic* g : root->sceneObject()->getAllInChildren<Graphic>(false)) {
            Canvas* canvas = g->canvas();
            if (!canvas || !g->isActiveAndEnabled()) continue;
            const int d = depth++;
            RectTransform* rt = g->rectTransform();
            if (!g->raycastTarget() || !rt) continue;
            if (overlay ? !rt->containsScreenPoint(screenPoint) : !rt->containsRay(ray)) continue;
            if (!g->acceptsRaycast(screenPoint)) continue;
            if (!CanvasGroup::raycastsAllowed(g->sceneObject())) continue;
            hits.push_back(InterfaceHit{g, g->sceneObject(), canvas, canvas->effectiveSortingOrder(), d,
                                        screenPoint, overlay});
        }
    }
    // Overlays draw over everything a camera sees; then the sorting order, then draw order.
    std::stable_sort(hits.begin(), hits.end(), [](const InterfaceHit& a, const InterfaceHit& b) {
        if (a.overlay != b.overlay) return a.overlay;
        if (a.sortingOrder != b.sortingOrder) return a.sortingOrder > b.sortingOrder;
        return a.depth > b.depth;
    });
    return hits;
}
