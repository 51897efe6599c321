#pragma once
// Remembers the sorting orders of a model's renderers and sets one order on all of them: an
// effect drawn inside the interface sorts with the interface's panels, and gets its renderers'
// own orders back when it returns to its pool.
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/Component.h"
#include "engine/Object.h"

class Renderer;

class RenderQueueSetting : public Behaviour {
    ENGINE_COMPONENT(RenderQueueSetting)

public:
    int32_t sortingOrder = -1;
    // Every renderer under the object (inactive ones included) with the order it had when cached.
    std::vector<std::pair<WeakRef<Renderer>, int>> cacheSortingOrder;
    bool cached = false;

    // Caches the renderers (once), then gives them sortingOrder.
    void onCreated() override;
    void SetSortingOrder(int order);
    void SetSortingOrder() { SetSortingOrder(sortingOrder); }
    void ResetSortingOrder();

private:
    void Cache();
};
