/*
 * Keeps one record per pointer and turns its frame-to-frame changes into handler calls. Touches
 * are processed first, then the mouse; both write the position, delta and top hit into the record
 * before the file-local steps hover, press, drag and release read it. Those steps share state only
 * through that record: press sets what drag and release act on, and release leaves behind what the
 * next press needs to count clicks. Handlers run in the middle of all this and may destroy objects
 * or the module itself.
 */
#include "engine/PointerInputModule.h"

#include <algorithm>
#include <string>
#include <vector>

#include "engine/Engine.h"
#include "engine/EventDispatch.h"
#include "engine/EventHandlers.h"
#include "engine/EventSystem.h"
#include "engine/Graphic.h"
#include "engine/Input.h"
#include "engine/SceneObject.h"
#include "engine/Time.h"

namespace {

std::vector<std::string>& clicks() {
    static std::vector<std::string> log;
    return log;
}

void logClick(const std::string& name) {
    // The static's initializer registers the reset hook once, at the first click, however many
    // clicks follow.
    static const bool hooked = [] {
        Engine::addResetHook([] { clicks().clear(); });
        return true;
    }();
    (void)hooked;
    clicks().push_back(name);
}

// With no hits the old result is overwritten by an empty one, so a pointer that moved off
// everything does not keep last frame's object.
void raycast(PointerEventData& data) {
    std::vector<RaycastResult> hits = EventSystem::raycastAll(data.position);
    data.pointerCurrentRaycast = hits.empty() ? RaycastResult{} : hits.front();
}

// Climbs from o to its root; an object counts as its own ancestor, and a null o gives false.
bool isAncestorOrSelf(const SceneObject* ancestor, const SceneObject* o) {
    for (; o; o = o->parentObject())
        if (o == ancestor) return true;
    return false;
}

void exitAll(PointerEventData& data) {
    // The deepest first: up from the entered object, then whatever else is still hovered.
    std::vector<WeakRef<SceneObject>> hovered = std::move(data.hovered);
    data.hovered.clear();
    std::vector<SceneObject*> order;
    // The order comes from the parent chain because hover appends newcomers behind parents that
    // stayed: a list can read B, A, D with D the deepest.
    for (SceneObject* o = data.pointerEnter.get(); o; o = o->parentObject())
        if (std::find(hovered.begin(), hovered.end(), WeakRef<SceneObject>(o)) != hovered.end())
            order.push_back(o);
    // Picks up hovered objects that are no longer above the entered one, or all that remain when
    // the entered object itself is gone.
    for (const WeakRef<SceneObject>& h : hovered)
        if (SceneObject* o = h.get(); o && std::find(order.begin(), order.end(), o) == order.end())
            order.push_back(o);
    data.pointerEnter.reset();
    // Back to weak references before sending, since one exit handler may destroy an object later
    // in the list; that one is then skipped.
    std::vector<WeakRef<SceneObject>> refs(order.begin(), order.end());
    for (const WeakRef<SceneObject>& r : refs)
        if (SceneObject* o = r.get()) EventDispatch::send(o, &PointerExitHandler::onPointerExit, data);
}

// Drops o and, in the same pass, entries whose object no longer exists.
void forgetHovered(PointerEventData& data, const SceneObject* o) {
    auto& h = data.hovered;
    h.erase(std::remove_if(h.begin(), h.end(),
                           [o](const WeakRef<SceneObject>& w) { return !w.get() || w.get() == o; }),
            h.end());
}

// Enter and exit along the chains of the old and the new object under the pointer.
void hover(PointerEventData& data, SceneObject* target) {
    SceneObject* old = data.pointerEnter.get();
    // A null old with objects still hovered means the entered object was destroyed. Its surviving
    // parents get exit here, and the whole new chain is entered afresh below.
    if (!target || !old) {
        exitAll(data);
        if (!target) return;
        old = nullptr;
    }
    if (old == target) return;
    // The deepest object that holds both.
    SceneObject* common = nullptr;
    // Moving from C to D, both children of B, finds B: only C exits and only D enters. Moving from
    // C to B itself exits C and enters nothing. Without a shared parent, common stays null and
    // both chains run to their roots.
    for (SceneObject* o = old; o && !common; o = o->parentObject())
        if (isAncestorOrSelf(o, target)) common = o;
    for (SceneObject* o = old; o && o != common; o = o->parentObject()) {
        forgetHovered(data, o);
        EventDispatch::send(o, &PointerExitHandler::onPointerExit, data);
    }
    // Set between the two loops, so exit handlers still see the old object and enter handlers
    // already see the new one.
    data.pointerEnter.reset(target);
    std::vector<SceneObject*> chain;
    for (SceneObject* o = target; o && o != common; o = o->parentObject()) chain.push_back(o);
    for (SceneObject* o : chain) {
        data.hovered.emplace_back(o);
        EventDispatch::send(o, &PointerEnterHandler::onPointerEnter, data);
    }
}

void press(EventSystem& system, PointerEventData& data, bool touch) {
    SceneObject* hit = data.pointerCurrentRaycast.object.get();
    data.eligibleForClick = true;
    // A zero delta makes drag return early, so the frame of the press cannot also begin a drag.
    data.delta = Vector2{};
    data.dragging = false;
    data.useDragThreshold = true;
    data.pressPosition = data.position;
    data.pointerPressRaycast = data.pointerCurrentRaycast;
    // A hit without a select handler gives null here, so pressing empty space clears an existing
    // selection.
    if (EventDispatch::handlerObject<SelectHandler>(hit) != system.selected()) system.setSelected(nullptr);
    if (touch) hover(data, hit);
    SceneObject* pressed = EventDispatch::sendUpHierarchy(hit, &PointerDownHandler::onPointerDown, data);
    if (!pressed) pressed = EventDispatch::handlerObject<PointerClickHandler>(hit);
    const float now = Time::unscaledTime();
    // The interval runs from press to press. Presses of one object at 1.0, 1.2 and 1.6 seconds
    // count 1, 2 and then 1 again, because the last gap of 0.4 exceeds 0.3.
    if (pressed && pressed == data.lastPress.get() &&
        now - data.clickTime < PointerInputModule::kMultiClickInterval)
        ++data.clickCount;
    else
        data.clickCount = 1;
    data.clickTime = now;
    data.pointerPress.reset(pressed);
    data.rawPointerPress.reset(hit);
    // Searched from the hit, not from the pressed object, so the two may differ: a button inside a
    // draggable list is pressed while the list takes the drag.
    SceneObject* drag = EventDispatch::handlerObject<DragHandler>(hit);
    data.pointerDrag.reset(drag);
    if (drag) EventDispatch::send(drag, &InitializePotentialDragHandler::onInitializePotentialDrag, data);
}

// Hands the pressed object to lastPress, where the next press looks for a repeat. pointerDrag is
// left alone, so a drag under way carries on.
void letGoOfPress(PointerEventData& data) {
    data.eligibleForClick = false;
    // A press of nothing breaks a run of clicks too.
    data.lastPress = data.pointerPress;
    data.pointerPress.reset();
    data.rawPointerPress.reset();
}

// released: an ordinary release (click and drop possible); otherwise a cancel.
void release(PointerEventData& data, bool released) {
    SceneObject* hit = data.pointerCurrentRaycast.object.get();
    // Null once a drag has taken the pointer over, which keeps pointer-up from being sent twice
    // and rules out a click.
    SceneObject* pressed = data.pointerPress.get();
    if (pressed) EventDispatch::send(pressed, &PointerUpHandler::onPointerUp, data);
    SceneObject* drag = data.pointerDrag.get();
    if (released) {
        SceneObject* clicker = EventDispatch::handlerObject<PointerClickHandler>(hit);
        // Pressing one button and releasing over another gives a different clicker, so neither is
        // clicked. An object that is both pressed and dragged stays eligible, and releasing over
        // it clicks instead of dropping.
        if (pressed && pressed == clicker && data.eligibleForClick) {
            logClick(pressed->name());
            EventDispatch::send(pressed, &PointerClickHandler::onPointerClick, data);
        } else if (drag && data.dragging)
            EventDispatch::sendUpHierarchy(hit, &DropHandler::onDrop, data);
    }
    // Done before end-drag: that handler sees no pressed object, but dragging and pointerDrag are
    // still set.
    letGoOfPress(data);
    if (drag && data.dragging) EventDispatch::send(drag, &EndDragHandler::onEndDrag, data);
    data.dragging = false;
    data.pointerDrag.reset();
}

void drag(const EventSystem& system, PointerEventData& data) {
    SceneObject* target = data.pointerDrag.get();
    // pointerDrag is null outside a press, so a pointer that merely hovers stops here.
    if (!target || !data.isPointerMoving()) return;
    if (!data.dragging) {
        const float t = static_cast<float>(system.dragThreshold());
        // Squares are compared, which avoids a root. With a threshold of 10, a move of (6, 8) from
        // the press gives 36 + 64 = 100 and just begins the drag. The distance is from the press
        // position, so slow movement adds up over frames.
        if (!data.useDragThreshold || (data.position - data.pressPosition).sqrMagnitude() >= t * t) {
            EventDispatch::send(target, &BeginDragHandler::onBeginDrag, data);
            data.dragging = true;
        }
    }
    if (!data.dragging) return;
    // Happens once per press, as letGoOfPress clears pointerPress.
    if (SceneObject* pressed = data.pointerPress.get(); pressed && pressed != data.pointerDrag.get()) {
        EventDispatch::send(pressed, &PointerUpHandler::onPointerUp, data);
        letGoOfPress(data);
    }
    // Read again because the begin-drag or pointer-up handler may have destroyed the object. The
    // first drag event follows begin-drag in the same frame.
    if (SceneObject* d = data.pointerDrag.get()) EventDispatch::send(d, &DragHandler::onDrag, data);
}

void cancel(PointerEventData& data) {
    release(data, false);
    exitAll(data);
}

}  // namespace

// Creates the record on first use. The reference survives the adding of other pointers but not the
// erasing of this id.
PointerEventData& PointerInputModule::pointerData(EventSystem& system, int pointerId) {
    auto& p = pointers_[pointerId];
    if (!p) {
        p = std::make_unique<PointerEventData>(&system);
        p->pointerId = pointerId;
        // Mouse records stay in the map between presses and keep their own click state; a finger's
        // record is erased at each release, so its click state is restored here.
        if (auto it = touchClicks_.find(pointerId); pointerId >= 0 && it != touchClicks_.end()) {
            p->lastPress = it->second.lastPress;
            p->clickTime = it->second.clickTime;
            p->clickCount = it->second.clickCount;
        }
    }
    return *p;
}

// Must run after release, which is what moves the finished press into lastPress.
void PointerInputModule::forgetTouch(int fingerId, PointerEventData& data) {
    touchClicks_[fingerId] = ClickMemory{data.lastPress, data.clickTime, data.clickCount};
}

const PointerEventData* PointerInputModule::pointer(int pointerId) const {
    auto it = pointers_.find(pointerId);
    return it == pointers_.end() ? nullptr : it->second.get();
}

// Answers from the ray cast stored by the last processing; an untracked pointer or a hit without a
// graphic gives false.
bool PointerInputModule::isPointerOverInterface(int pointerId) const {
    const PointerEventData* p = pointer(pointerId);
    return p && p->pointerCurrentRaycast.graphic.get() != nullptr;
}

void PointerInputModule::onDisabled() {
    pointers_.clear();
    touchClicks_.clear();
    // A button still down at this point counts as not held, so its later release is ignored until
    // a new press.
    mouseHeld_ = {};
}

void PointerInputModule::process(EventSystem& system) {
    // A local weak reference can still be asked after the module is destroyed, when its members
    // can no longer be read.
    WeakRef<PointerInputModule> self(this);
    processTouches(system);
    // A handler may have destroyed the module (or its event system) at once.
    if (!self.get() || !system.isActiveAndEnabled()) return;
    processMouse(system);
}

void PointerInputModule::processTouches(EventSystem& system) {
    WeakRef<PointerInputModule> self(this);
    // Fingers that vanished without ending (the input was reset) are cancelled.
    std::vector<int> gone;
    // Ids are collected first because the loop below erases from the map being walked here.
    for (const auto& [id, p] : pointers_) {
        if (id < 0) continue;
        const auto& ts = Input::touches();
        if (std::none_of(ts.begin(), ts.end(), [id = id](const Touch& t) { return t.fingerId == id; }))
            gone.push_back(id);
    }
    for (int id : gone) {
        // Taken out of the map before any handler runs, so the record outlives a handler that
        // disables the module and empties pointers_. The lookup yields null if an earlier cancel
        // already did that.
        auto p = std::move(pointers_[id]);
        pointers_.erase(id);
        if (p) cancel(*p);
        if (!self.get()) return;
        if (p) forgetTouch(id, *p);
    }
    const std::vector<Touch> touches = Input::touches();
    for (const Touch& t : touches) {
        PointerEventData& data = pointerData(system, t.fingerId);
        const bool began = t.phase == TouchPhase::Began;
        // A finger going from (100, 50) to (104, 53) gives (4, 3); a new one has no earlier
        // position to measure from.
        data.delta = began ? Vector2{} : t.position - data.position;
        data.position = t.position;
        data.button = PointerButton::Left;
        data.scrollDelta = Vector2{};
        raycast(data);
        if (began) press(system, data, true);
        if (t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled) {
            // Ownership moves to p, so data stays valid through the release and exit handlers
            // although the id is already untracked.
            auto p = std::move(pointers_[t.fingerId]);
            pointers_.erase(t.fingerId);
            if (t.phase == TouchPhase::Ended) {
                release(*p, true);
                exitAll(*p);
            } else {
                cancel(*p);
            }
            if (!self.get()) return;
            forgetTouch(t.fingerId, *p);
        } else {
            // In the frame a touch begins, press has already entered the hit, so hover normally
            // finds nothing to change.
            hover(data, data.pointerCurrentRaycast.object.get());
            drag(system, data);
        }
        if (!self.get() || !system.isActiveAndEnabled()) return;
    }
}

void PointerInputModule::processMouse(EventSystem& system) {
    if (!Input::mousePresent()) return;
    WeakRef<PointerInputModule> self(this);
    const Vector3 m = Input::mousePosition();
    const Vector2 position{m.x, m.y};
    RaycastResult top;
    {
        // One ray cast serves all three buttons, which share a position.
        std::vector<RaycastResult> hits = EventSystem::raycastAll(position);
        if (!hits.empty()) top = hits.front();
    }
    static constexpr int kIds[] = {PointerEventData::kMouseLeftId, PointerEventData::kMouseRightId,
                                   PointerEventData::kMouseMiddleId};
    for (int button = 0; button < 3; ++button) {
        PointerEventData& data = pointerData(system, kIds[button]);
        data.delta = position - data.position;
        data.position = position;
        data.button = static_cast<PointerButton>(button);
        // Only the left pointer carries the wheel, so one turn is not reported three times.
        data.scrollDelta = button == 0 ? Input::mouseScrollDelta() : Vector2{};
        data.pointerCurrentRaycast = top;
        // The mouse is over what it presses before it presses it.
        if (button == 0) hover(data, top.object.get());
        const bool down = Input::getMouseButtonDown(button), up = Input::getMouseButtonUp(button);
        // Both in one frame: the order follows whether the button was held before.
        bool& held = mouseHeld_[static_cast<size_t>(button)];
        // If held, the button went up and then down again, so held stays true. If not, the two
        // tests below press and then release, leaving it false.
        if (down && up && held) {
            release(data, true);
            press(system, data, false);
        } else {
            if (down && !held) {
                press(system, data, false);
                held = true;
            }
            if (up && held) {
                release(data, true);
                held = false;
            }
        }
        if (!self.get() || !system.isActiveAndEnabled()) return;
        if (button == 0) {
            if (data.isScrolling())
                EventDispatch::sendUpHierarchy(top.object.get(), &ScrollHandler::onScroll, data);
        }
        drag(system, data);
        if (!self.get() || !system.isActiveAndEnabled()) return;
    }
}

// Returns the live log, so a kept reference sees later clicks and is emptied by a reset.
const std::vector<std::string>& PointerInputModule::clickLog() {
    return clicks();
}
