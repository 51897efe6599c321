/*
 * Keeps two process-wide lists, one of enabled event systems and one of extra ray casters, and
 * answers selection and hit-test calls. A hit test gathers the hits of root canvases, then those
 * of registered casters still alive, and sorts them together. Enabling puts a system at the back
 * of its list, and the search for the current one starts from there, so in each frame the others
 * return before reaching their input module. Neither list has a lock.
 */
#include "engine/EventSystem.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <utility>

#include "engine/Canvas.h"
#include "engine/EngineLog.h"
#include "engine/EventDispatch.h"
#include "engine/EventHandlers.h"
#include "engine/Graphic.h"
#include "engine/GraphicRaycaster.h"
#include "engine/PointerEventData.h"
#include "engine/PointerInputModule.h"
#include "engine/PointerRaycaster.h"
#include "engine/SceneObject.h"

namespace {
std::vector<WeakRef<EventSystem>>& registry() {
    static std::vector<WeakRef<EventSystem>> r;
    return r;
}

// A ray caster that is a component is also held weakly, so one destroyed without removing itself
// is skipped rather than called.
struct RaycasterEntry {
    PointerRaycaster* raycaster;
    WeakRef<Component> component;
    // Tells a caster that never was a component from one whose component is gone; the weak
    // reference is null for both.
    bool isComponent;
    PointerRaycaster* live() const { return !isComponent || component.get() ? raycaster : nullptr; }
};

std::vector<RaycasterEntry>& raycasters() {
    static std::vector<RaycasterEntry> r;
    return r;
}

// Drops entries of destroyed systems in the same pass, so they do not pile up.
void removeFromRegistry(const EventSystem* e) {
    auto& r = registry();
    r.erase(std::remove_if(r.begin(), r.end(),
                           [e](const WeakRef<EventSystem>& s) { return !s.get() || s.get() == e; }),
            r.end());
}

void castCanvases(const Vector2& screenPoint, std::vector<RaycastResult>& hits) {
    // One depth variable is handed to all root canvases instead of a fresh one for each, because
    // sortHits compares depths across canvases.
    int depth = 0;
    for (Canvas* root : Canvas::liveCanvases()) {
        if (!root->isRootCanvas()) continue;  // nested canvases are walked with their root
        GraphicRaycaster::raycastCanvas(root, screenPoint, hits, depth);
    }
}
}  // namespace

EventSystem* EventSystem::current() {
    auto& r = registry();
    for (auto it = r.rbegin(); it != r.rend(); ++it)
        if (EventSystem* e = it->get(); e && e->isActiveAndEnabled()) return e;
    return nullptr;
}

void EventSystem::onEnabled() {
    // Removing first keeps a system from being listed twice and moves one enabled again to the
    // back, where current() looks first.
    removeFromRegistry(this);
    registry().emplace_back(this);
}

void EventSystem::onDisabled() {
    removeFromRegistry(this);
}

void EventSystem::onFrame() {
    if (current() != this) return;
    if (PointerInputModule* m = sceneObject()->get<PointerInputModule>(); m && m->isActiveAndEnabled())
        m->process(*this);
}

void EventSystem::setSelected(SceneObject* object) {
    // The refused request is dropped, not queued: the change already under way finishes as it
    // began.
    if (selecting_) {
        EngineLog::warning(
            "EventSystem: a selection change from inside a select or deselect handler is refused");
        return;
    }
    SceneObject* old = selected_.get();
    // A destroyed selection reads as null here, so clearing it afterwards sends nothing.
    if (old == object) return;
    selecting_ = true;
    BaseEventData data(this);
    if (old) EventDispatch::send(old, &DeselectHandler::onDeselect, data);
    // Stored between the two sends: deselect handlers still see the old object in selected(),
    // select handlers already see the new one.
    selected_.reset(object);
    if (object) EventDispatch::send(object, &SelectHandler::onSelect, data);
    selecting_ = false;
}

void EventSystem::setDragThreshold(int pixels) {
    if (pixels < 0) {
        EngineLog::error("EventSystem drag threshold must be 0 or more");
        return;
    }
    dragThreshold_ = pixels;
}

void EventSystem::addRaycaster(PointerRaycaster* raycaster) {
    auto& r = raycasters();
    if (!raycaster || std::any_of(r.begin(), r.end(),
                                  [raycaster](const RaycasterEntry& e) { return e.raycaster == raycaster; }))
        return;
    auto* c = dynamic_cast<Component*>(raycaster);
    r.push_back(RaycasterEntry{raycaster, WeakRef<Component>(c), c != nullptr});
}

void EventSystem::removeRaycaster(PointerRaycaster* raycaster) {
    auto& r = raycasters();
    // The argument is only compared by address, and component casters that died unremoved are
    // swept out too.
    r.erase(std::remove_if(
                r.begin(), r.end(),
                [raycaster](const RaycasterEntry& e) { return e.raycaster == raycaster || !e.live(); }),
            r.end());
}

void EventSystem::sortHits(std::vector<RaycastResult>& hits) {
    // A lexicographic key per hit, so the order is a true ordering: the hits of one root canvas
    // with one sorting order form a layer placed by its nearest hit; other hits are layers alone.
    struct Key {
        bool overlay;
        int sortingOrder;
        // This and layerDepth are filled in by a second pass, since a later hit can still change
        // its layer's values.
        float layerDistance;
        int layerDepth;
        size_t layer;
        int depth;
        size_t index;
    };
    std::vector<Key> keys(hits.size());
    std::map<std::pair<int64_t, int>, size_t> layerOf;  // (root canvas, sorting order) -> layer
    std::vector<float> layerDistance;
    std::vector<int> layerDepth;
    for (size_t i = 0; i < hits.size(); ++i) {
        const RaycastResult& h = hits[i];
        // The next free layer number, used when the hit stands alone or is the first of its canvas
        // and sorting order.
        size_t layer = layerDistance.size();
        Canvas* canvas = h.canvas.get();
        if (canvas && h.graphic.get()) {
            const Canvas* root = canvas->rootCanvas();
            const auto key = std::make_pair(root->instanceId(), h.sortingOrder);
            // When the key exists, emplace inserts nothing and returns the earlier entry, so the
            // hit joins that layer.
            auto [it, fresh] = layerOf.emplace(key, layer);
            layer = it->second;
            if (fresh) {
                layerDistance.push_back(h.distance);
                layerDepth.push_back(h.depth);
            } else {
                layerDistance[layer] = std::min(layerDistance[layer], h.distance);
                layerDepth[layer] = std::max(layerDepth[layer], h.depth);
            }
        } else {
            layerDistance.push_back(h.distance);
            layerDepth.push_back(h.depth);
        }
        keys[i] = Key{h.overlay, h.sortingOrder, 0.0f, 0, layer, h.depth, i};
    }
    // Example, with equal sorting orders and no overlays: canvas hits at 5 and 9 share layer
    // distance 5, so both come before a collider at 7. Compared hit by hit, the collider would
    // split the canvas.
    for (Key& k : keys) {
        k.layerDistance = layerDistance[k.layer];
        k.layerDepth = layerDepth[k.layer];
    }
    std::sort(keys.begin(), keys.end(), [](const Key& a, const Key& b) {
        if (a.overlay != b.overlay) return a.overlay;
        if (a.sortingOrder != b.sortingOrder) return a.sortingOrder > b.sortingOrder;
        if (a.layerDistance != b.layerDistance) return a.layerDistance < b.layerDistance;
        // At one distance (overlays: always) the layer drawn later is in front.
        if (a.layerDepth != b.layerDepth) return a.layerDepth > b.layerDepth;
        // Keeps layers that tie on distance and depth from interleaving their hits.
        if (a.layer != b.layer) return a.layer < b.layer;
        if (a.depth != b.depth) return a.depth > b.depth;
        // std::sort is not stable, so the index keeps full ties in the order they were collected.
        return a.index < b.index;
    });
    std::vector<RaycastResult> sorted;
    sorted.reserve(hits.size());
    for (const Key& k : keys) sorted.push_back(std::move(hits[k.index]));
    hits = std::move(sorted);
}

std::vector<RaycastResult> EventSystem::raycastAll(const Vector2& screenPoint) {
    std::vector<RaycastResult> hits;
    if (!std::isfinite(screenPoint.x) || !std::isfinite(screenPoint.y)) return hits;
    castCanvases(screenPoint, hits);
    // A copy: a ray caster may register or remove others while it casts.
    const std::vector<RaycasterEntry> others = raycasters();
    // live() is asked just before each call, so a component caster destroyed by an earlier one is
    // skipped; one merely unregistered meanwhile still casts.
    for (const RaycasterEntry& e : others)
        if (PointerRaycaster* r = e.live()) r->raycast(screenPoint, hits);
    sortHits(hits);
    return hits;
}

bool EventSystem::isPointerOverInterface(const Vector2& screenPoint) {
    std::vector<RaycastResult> hits;
    if (!std::isfinite(screenPoint.x) || !std::isfinite(screenPoint.y)) return false;
    castCanvases(screenPoint, hits);
    // Only emptiness matters, so the hits are left unsorted.
    return !hits.empty();
}
