// The interfaces a component implements to receive interface events. Derive a component from
// Behaviour (or Component) and from the handlers it wants:
//   class Knob : public Behaviour, public PointerDownHandler, public DragHandler { ... };
// The event system sends each event to the first object, from the one under the pointer up
// through its parents, that has an active and enabled component with that handler, and there to
// every such component in component order (engine/EventDispatch.h). Enter and exit go to every
// object of the hovered chain instead (see PointerInputModule). Main thread only.
#pragma once

class BaseEventData;
class PointerEventData;

// The pointer came over the object (or one of its children).
class PointerEnterHandler {
public:
    virtual ~PointerEnterHandler() = default;
    virtual void onPointerEnter(PointerEventData& data) = 0;
};

// The pointer left the object and its children (a touch leaves when it ends).
class PointerExitHandler {
public:
    virtual ~PointerExitHandler() = default;
    virtual void onPointerExit(PointerEventData& data) = 0;
};

// A press began over the object.
class PointerDownHandler {
public:
    virtual ~PointerDownHandler() = default;
    virtual void onPointerDown(PointerEventData& data) = 0;
};

// The press that the object took ended (wherever the pointer is now).
class PointerUpHandler {
public:
    virtual ~PointerUpHandler() = default;
    virtual void onPointerUp(PointerEventData& data) = 0;
};

// A press and its release both over the object, with no drag of another object in between.
class PointerClickHandler {
public:
    virtual ~PointerClickHandler() = default;
    virtual void onPointerClick(PointerEventData& data) = 0;
};

// A press landed on an object that can be dragged: sent at the press, before any drag.
class InitializePotentialDragHandler {
public:
    virtual ~InitializePotentialDragHandler() = default;
    virtual void onInitializePotentialDrag(PointerEventData& data) = 0;
};

// The pressed pointer moved past the drag threshold.
class BeginDragHandler {
public:
    virtual ~BeginDragHandler() = default;
    virtual void onBeginDrag(PointerEventData& data) = 0;
};

// Every frame the dragging pointer moves.
class DragHandler {
public:
    virtual ~DragHandler() = default;
    virtual void onDrag(PointerEventData& data) = 0;
};

// The dragging pointer was released.
class EndDragHandler {
public:
    virtual ~EndDragHandler() = default;
    virtual void onEndDrag(PointerEventData& data) = 0;
};

// A drag ended over the object; data.pointerDrag is what was dragged.
class DropHandler {
public:
    virtual ~DropHandler() = default;
    virtual void onDrop(PointerEventData& data) = 0;
};

// The mouse wheel turned over the object; data.scrollDelta holds how far.
class ScrollHandler {
public:
    virtual ~ScrollHandler() = default;
    virtual void onScroll(PointerEventData& data) = 0;
};

// The object became the event system's selection (EventSystem::setSelected).
class SelectHandler {
public:
    virtual ~SelectHandler() = default;
    virtual void onSelect(BaseEventData& data) = 0;
};

// The object stopped being the selection.
class DeselectHandler {
public:
    virtual ~DeselectHandler() = default;
    virtual void onDeselect(BaseEventData& data) = 0;
};
