// Turns the frame's injected touches and mouse (engine/Input.h) into pointer events, once per
// frame, for the event system beside it (EventSystem::onFrame runs it while that event system
// is the current one). Without this component an event system makes no pointer events.
//
// Every finger is a pointer (id = finger id); the mouse is three (PointerEventData::kMouse*Id),
// tracked only once Input::mousePresent(). Per pointer and frame, with the top hit of
// EventSystem::raycastAll under it:
// - press (touch Began, button down): the selection is cleared unless the hit's first select
//   handler up the hierarchy is the selection; the pointer enters first (a touch at its press,
//   the mouse as it moves); pointer-down goes to the first object up from the hit with a down
//   handler, which becomes the pressed object (else the first with a click handler does);
//   presses of the same object within kMultiClickInterval seconds count clickCount up (touches
//   of one finger id too); initialize-potential-drag goes to the first object up with a drag
//   handler, which will take the drag;
// - move: enter and exit follow the hit: exit to the objects of the old hovered chain up to the
//   common parent, enter to the new hit and its parents up to it (every object of the chain, not
//   only the first with a handler); only the left mouse pointer hovers;
// - drag: once the pressed pointer has moved the event system's drag threshold from the press
//   position (at once when useDragThreshold was cleared), begin-drag, then drag every frame it
//   moves; when the dragged object is not the pressed one, the pressed object gets pointer-up
//   then and the press can no longer click;
// - release (touch Ended, button up): pointer-up to the pressed object; click when the first
//   click handler up from the hit is the pressed object and the press is still eligible; else
//   drop to the first drop handler up from the hit when a drag was under way; then end-drag; a
//   touch then exits its whole chain;
// - cancel (touch Canceled, or a finger that vanished): pointer-up, end-drag and exit, without
//   click or drop;
// - the mouse wheel: scroll to the first object up from the left pointer's hit with a scroll
//   handler.
// At most one press and one release per pointer and frame are seen.
#pragma once

#include <array>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/Component.h"
#include "engine/PointerEventData.h"

class EventSystem;

class PointerInputModule : public Behaviour {
    ENGINE_COMPONENT(PointerInputModule)
    ENGINE_CLONEABLE(PointerInputModule)
public:
    static constexpr float kMultiClickInterval = 0.3f;

    PointerInputModule() = default;
    // A copy tracks no pointers.
    PointerInputModule(const PointerInputModule& other) : Behaviour(other) {}

    // One frame of pointer events.
    void process(EventSystem& system);

    // The pointer as of this frame; null when it is not tracked (a finger that is not down).
    const PointerEventData* pointer(int pointerId) const;
    // Whether the pointer is over an interface graphic now.
    bool isPointerOverInterface(int pointerId = PointerEventData::kMouseLeftId) const;

    // The names of the objects that got clicks from any input module since the engine was last
    // reset, oldest first (the client's summary reports them).
    static const std::vector<std::string>& clickLog();

    // Disabling forgets every pointer without sending exit or up.
    void onDisabled() override;

private:
    PointerEventData& pointerData(EventSystem& system, int pointerId);
    void processTouches(EventSystem& system);
    void processMouse(EventSystem& system);

    // A touch's pointer lives from its press to its release; what counts clicks is kept per
    // finger between touches, so quick taps count up like mouse clicks.
    struct ClickMemory {
        WeakRef<SceneObject> lastPress;
        float clickTime = 0.0f;
        int clickCount = 0;
    };
    void forgetTouch(int fingerId, PointerEventData& data);

    std::map<int, std::unique_ptr<PointerEventData>> pointers_;
    std::map<int, ClickMemory> touchClicks_;
    std::array<bool, 3> mouseHeld_{};  // the buttons this module saw pressed and not released
};
