#pragma once
// What the recycled scroll lists take from the scroll view above them: the view, its content and
// viewport, the listener of its moves, and the row template (the content's first child). One
// binding for both list families, so the lookup and its guard live in one place.
#include <cstdint>
#include <functional>

#include "engine/Object.h"
#include "engine/RectTransform.h"
#include "engine/ScrollView.h"
#include "engine/Vector2.h"

class Component;
class SceneObject;

struct ScrollListBinding {
    WeakRef<ScrollView> scroll;
    WeakRef<RectTransform> content;
    WeakRef<RectTransform> viewport;
    uint64_t listener = 0;

    // Stops listening to the bound view's moves (nothing when none is bound).
    void Unlisten();
    // Forgets the old view and binds to the nearest scroll view above `list`. Its content and
    // viewport are taken only when it scrolls one way or the other, and `horizontal` is then set
    // from it; its moves reach `onMove` in any case. Answers the row template, or null when the
    // content has no child or its first child holds the list itself (a template copying the list
    // into every row), which is logged naming `kind` and the list's object.
    SceneObject* Bind(Component& list, const char* kind, bool& horizontal,
                      std::function<void(Vector2)> onMove);
};
