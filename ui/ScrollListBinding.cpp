/*
 * Ties a list to the scroll view above it. Binding again first drops the old listener and
 * references, then takes the new ones and looks for a row template.
 */
#include "ui/ScrollListBinding.h"

#include "core/Logger.h"
#include "engine/Component.h"
#include "engine/SceneObject.h"

void ScrollListBinding::Unlisten() {
    // The view is held weakly and may be gone already; a listener of 0 stands for no subscription.
    if (ScrollView* s = scroll.get(); s && listener) s->onValueChanged().removeListener(listener);
    listener = 0;
}

SceneObject* ScrollListBinding::Bind(Component& list, const char* kind, bool& horizontal,
                                     std::function<void(Vector2)> onMove) {
    // Has to come before scroll is cleared, since Unlisten reaches the old view through it.
    Unlisten();
    scroll = nullptr;
    content = nullptr;
    viewport = nullptr;
    ScrollView* s = list.sceneObject()->getInParents<ScrollView>();
    if (s && (s->horizontal() || s->vertical())) {
        horizontal = s->horizontal();
        scroll = WeakRef<ScrollView>(s);
        content = WeakRef<RectTransform>(s->content());
        viewport = WeakRef<RectTransform>(s->viewRect());
    }
    if (s) listener = s->onValueChanged().addListener(std::move(onMove));
    RectTransform* c = content.get();
    if (!c || c->childCount() == 0) return nullptr;
    Transform* first = c->child(0);
    if (list.transform() == first || list.transform()->isChildOf(first)) {
        Logger::LogError(std::string(kind) + " on \"" + list.sceneObject()->name() +
                         "\": the row template holds the list itself; it is not used");
        return nullptr;
    }
    return first->sceneObject();
}
