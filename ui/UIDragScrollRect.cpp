/*
 * Passes drag events from one object on to a scroll view or another object. At start, each relay
 * looks for its scroll view or filter unless one is already set.
 */
#include "ui/UIDragScrollRect.h"

#include "engine/CloneMap.h"
#include "engine/EventDispatch.h"
#include "engine/RaycastFilter.h"
#include "engine/SceneObject.h"

void UIDragScrollRect::onStarted() {
    if (!dragScrollRect.get()) dragScrollRect = sceneObject()->getInParents<ScrollView>();
}

void UIDragScrollRect::onBeginDrag(PointerEventData& data) {
    // The reference is read afresh for each event, so a drag whose view has gone is dropped.
    if (ScrollView* v = dragScrollRect.get()) v->onBeginDrag(data);
}

void UIDragScrollRect::onDrag(PointerEventData& data) {
    if (ScrollView* v = dragScrollRect.get()) v->onDrag(data);
}

void UIDragScrollRect::onEndDrag(PointerEventData& data) {
    if (ScrollView* v = dragScrollRect.get()) v->onEndDrag(data);
}

void UIDragScrollRect::remapReferences(const CloneMap& map) {
    dragScrollRect = map.remap(dragScrollRect);
}

void ReceiveEventsInstead::onStarted() {
    if (canvasRaycastFilter.get()) return;
    // The first filter in component order is taken.
    for (Component* c : sceneObject()->components())
        if (dynamic_cast<RaycastFilter*>(c)) {
            canvasRaycastFilter = c;
            return;
        }
}

void ReceiveEventsInstead::onDrag(PointerEventData& data) {
    SceneObject* target = ReceiveTransform.get();
    // Both are needed: the filter only permits the relay, the target receives the event.
    if (!canvasRaycastFilter.get() || !target) return;
    EventDispatch::send(target, &DragHandler::onDrag, data);
}

void ReceiveEventsInstead::remapReferences(const CloneMap& map) {
    ReceiveTransform = map.remap(ReceiveTransform);
    canvasRaycastFilter = map.remap(canvasRaycastFilter);
}
