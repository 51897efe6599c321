/*
 * Takes one snapshot of the renderers and their orders at creation; setting and resetting walk
 * that list, so renderers added later are untouched.
 */
#include "effects/RenderQueueSetting.h"

#include "engine/Renderer.h"
#include "engine/SceneObject.h"

void RenderQueueSetting::Cache() {
    // Caching again after an override would record the override as a renderer's own order.
    if (cached) return;
    cached = true;
    for (Renderer* r : sceneObject()->getAllInChildren<Renderer>(true))
        cacheSortingOrder.emplace_back(WeakRef<Renderer>(r), r->sortingOrder());
}

void RenderQueueSetting::onCreated() {
    Cache();
    SetSortingOrder(sortingOrder);
}

void RenderQueueSetting::SetSortingOrder(int order) {
    for (auto& [r, cachedOrder] : cacheSortingOrder)
        if (Renderer* rr = r.get()) rr->setSortingOrder(order);
}

void RenderQueueSetting::ResetSortingOrder() {
    for (auto& [r, cachedOrder] : cacheSortingOrder)
        if (Renderer* rr = r.get()) rr->setSortingOrder(cachedOrder);
}
