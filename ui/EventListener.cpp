/*
 * Relays each pointer event in a fixed order: copy it to the shared curEventData, hand drags to
 * the scroll view if there is one, call the delegate, then pass the event to the descendants when
 * sendMessageToChild is set. Enable, disable and destroy only call their delegate. An unset
 * delegate is skipped and the later steps still run.
 */
#include "ui/EventListener.h"

#include <vector>

#include "engine/CloneMap.h"
#include "engine/EventDispatch.h"
#include "engine/SceneObject.h"
#include "engine/Transform.h"

namespace {
// Appends a parent before its children, which makes the list depth-first; t itself is left out.
void Descendants(Transform* t, std::vector<WeakRef<SceneObject>>& out) {
    for (size_t i = 0; i < t->childCount(); ++i) {
        Transform* c = t->child(i);
        out.emplace_back(c->sceneObject());
        Descendants(c, out);
    }
}
}  // namespace

EventListener* EventListener::Get(SceneObject* go) {
    if (!go) return nullptr;
    if (EventListener* l = go->get<EventListener>()) return l;
    return go->add<EventListener>();
}

template <class H>
void EventListener::SendToChildren(void (H::*fn)(PointerEventData&), PointerEventData& data) {
    if (!sendMessageToChild) return;
    // The whole list is collected before anything is sent, since a handler may add, move or
    // destroy objects. The weak references let destroyed ones be skipped.
    std::vector<WeakRef<SceneObject>> all;
    Descendants(transform(), all);
    for (const WeakRef<SceneObject>& ref : all) {
        SceneObject* o = ref.get();
        if (o && o->activeSelf()) EventDispatch::send(o, fn, data);
    }
}

void EventListener::onEnabled() {
    if (onEnable) onEnable(sceneObject());
}

void EventListener::onDisabled() {
    if (onDisable) onDisable(sceneObject());
}

void EventListener::onDestroyed() {
    if (onDestroy) onDestroy(sceneObject());
}

void EventListener::onPointerClick(PointerEventData& data) {
    // Stored before the delegates run, so that one given only the object can still read the button
    // or position from curEventData.
    curEventData = data;
    SceneObject* go = sceneObject();
    switch (data.button) {
        case PointerButton::Left:
            // Only a count of exactly 2 is a double click: counts 1, 2 and 3 give onClick,
            // onDoubleClick and onClick. Without an onDoubleClick delegate the second click calls
            // nothing.
            if (data.clickCount == 2) {
                if (onDoubleClick) onDoubleClick(go);
            } else if (onClick) {
                onClick(go);
            }
            break;
        case PointerButton::Right:
            if (onRightBtnClick) onRightBtnClick(go);
            break;
        case PointerButton::Middle:
            if (onMiddleBtnClick) onMiddleBtnClick(go);
            break;
    }
    SendToChildren(&PointerClickHandler::onPointerClick, data);
}

void EventListener::onPointerDown(PointerEventData& data) {
    curEventData = data;
    if (onPress) onPress(sceneObject(), true);
    SendToChildren(&PointerDownHandler::onPointerDown, data);
}

void EventListener::onPointerUp(PointerEventData& data) {
    curEventData = data;
    if (onPress) onPress(sceneObject(), false);
    SendToChildren(&PointerUpHandler::onPointerUp, data);
}

void EventListener::onPointerEnter(PointerEventData& data) {
    curEventData = data;
    if (onHover) onHover(sceneObject(), true);
    SendToChildren(&PointerEnterHandler::onPointerEnter, data);
}

void EventListener::onPointerExit(PointerEventData& data) {
    curEventData = data;
    if (onHover) onHover(sceneObject(), false);
    SendToChildren(&PointerExitHandler::onPointerExit, data);
}

void EventListener::onDrop(PointerEventData& data) {
    curEventData = data;
    if (onDropDelegate) onDropDelegate(sceneObject(), data.pointerDrag.get());
    SendToChildren(&DropHandler::onDrop, data);
}

void EventListener::onBeginDrag(PointerEventData& data) {
    curEventData = data;
    // The scroll view goes first, so the delegate runs after it has handled the event.
    if (ScrollView* v = scrollRect.get()) v->onBeginDrag(data);
    if (onBeginDragDelegate) onBeginDragDelegate(sceneObject());
    SendToChildren(&BeginDragHandler::onBeginDrag, data);
}

void EventListener::onDrag(PointerEventData& data) {
    curEventData = data;
    if (ScrollView* v = scrollRect.get()) v->onDrag(data);
    if (onDragDelegate) onDragDelegate(sceneObject());
    SendToChildren(&DragHandler::onDrag, data);
}

void EventListener::onEndDrag(PointerEventData& data) {
    curEventData = data;
    if (ScrollView* v = scrollRect.get()) v->onEndDrag(data);
    if (onEndDragDelegate) onEndDragDelegate(sceneObject());
    SendToChildren(&EndDragHandler::onEndDrag, data);
}

void EventListener::remapReferences(const CloneMap& map) {
    // The copy constructor carries over no other object reference, so this is the only one to
    // remap.
    scrollRect = map.remap(scrollRect);
}
