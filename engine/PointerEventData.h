// What the event system hands to the interface's event handlers (engine/EventHandlers.h).
// BaseEventData carries the event system and a "used" mark; PointerEventData is one pointer (a
// finger, or a mouse button) as the input module tracks it from frame to frame: positions, the
// objects it pressed, entered and drags, and its current ray cast. Objects are held weakly: a
// destroyed one reads null. Main thread only.
#pragma once

#include <vector>

#include "engine/Object.h"
#include "engine/RaycastResult.h"
#include "engine/Vector2.h"

class Camera;
class EventSystem;
class SceneObject;

class BaseEventData {
public:
    explicit BaseEventData(EventSystem* system = nullptr) : eventSystem_(system) {}
    virtual ~BaseEventData() = default;

    // Null when the event system is gone.
    EventSystem* eventSystem() const { return eventSystem_.get(); }
    // A handler may mark the event used; dispatch clears the mark before each kind of event.
    void use() { used_ = true; }
    bool used() const { return used_; }
    void reset() { used_ = false; }
    // The event system's current selection (null without an event system).
    SceneObject* selectedObject() const;

private:
    WeakRef<EventSystem> eventSystem_;
    bool used_ = false;
};

// Which mouse button a pointer is; touches are Left.
enum class PointerButton : int { Left = 0, Right = 1, Middle = 2 };

class PointerEventData : public BaseEventData {
public:
    // Mouse pointers use these ids; touches use their finger id (0 or more).
    static constexpr int kMouseLeftId = -1;
    static constexpr int kMouseRightId = -2;
    static constexpr int kMouseMiddleId = -3;

    explicit PointerEventData(EventSystem* system = nullptr) : BaseEventData(system) {}

    int pointerId = kMouseLeftId;
    PointerButton button = PointerButton::Left;

    Vector2 position;       // screen pixels, (0, 0) at the bottom left
    Vector2 delta;          // movement since the last frame
    Vector2 pressPosition;  // where the current (or last) press began
    Vector2 scrollDelta;    // the mouse wheel this frame

    // Presses on the same object in quick succession count up (2 for a double click).
    int clickCount = 0;
    // Unscaled time of the last press that counted a click.
    float clickTime = 0.0f;
    // The press may still end in a click: cleared when a drag takes the pointer over from the
    // pressed object.
    bool eligibleForClick = false;
    // A drag has begun (the pointer moved past the drag threshold while pressed).
    bool dragging = false;
    // Whether begin-drag waits for the drag threshold; a handler of initialize-potential-drag may
    // clear it to begin at once.
    bool useDragThreshold = true;

    // The object the pointer is over (the top hit); it and its parents received enter.
    WeakRef<SceneObject> pointerEnter;
    // The object that took the press (pointer-down, else click handler); null when released.
    WeakRef<SceneObject> pointerPress;
    // The previous pressed object (kept for click counting).
    WeakRef<SceneObject> lastPress;
    // The object actually hit at the press, whether or not it handles anything.
    WeakRef<SceneObject> rawPointerPress;
    // The object that takes the drag events of this press (the first up from the press hit with a
    // drag handler); null when nothing drags.
    WeakRef<SceneObject> pointerDrag;
    // Every object that received enter and no exit yet, the deepest first.
    std::vector<WeakRef<SceneObject>> hovered;

    // The top ray cast hit under the pointer now, and the one at the press.
    RaycastResult pointerCurrentRaycast;
    RaycastResult pointerPressRaycast;

    // The camera the entered and the pressed objects are seen through (null over the screen).
    Camera* enterEventCamera() const;
    Camera* pressEventCamera() const;

    bool isPointerMoving() const { return delta.sqrMagnitude() > 0.0f; }
    bool isScrolling() const { return scrollDelta.sqrMagnitude() > 0.0f; }
};
