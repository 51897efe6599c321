/*
 * Gathers injected device input in one shared state and answers the program's queries from it.
 * Held keys and buttons, the mouse position, axes and acceleration change at once, while press and
 * release edges, scrolls, typed text and touch steps wait until beginFrame moves them into the
 * frame's own fields. Touch steps queue per finger, and advance takes one phase from each queue
 * per frame. beginFrame has to run once per frame: without it nothing pending shows, and a second
 * call would discard the edges, scroll and text the first had just delivered.
 */
#include "engine/Input.h"

#include <algorithm>
#include <cmath>
#include <deque>
#include <map>
#include <set>
#include <stdexcept>
#include <string>

#include "engine/EngineLog.h"
#include "engine/Time.h"

namespace {

constexpr int kMouseButtons = 3;

// One injected event of a finger. End and Cancel carry a zero position that is not read; the touch
// finishes at its last known position.
struct TouchStep {
    enum Kind { Begin, Move, End, Cancel } kind;
    Vector2 position;
};

// The flag down follows the injectors at once, while listed and touch follow the frames, so a
// finger can already be up while its End still waits in pending.
struct Finger {
    bool down = false;              // as injected: begun and not yet ended
    std::deque<TouchStep> pending;  // injected, not yet taken by a frame
    bool listed = false;            // in this frame's touch list
    Touch touch;
};

struct Edges {
    std::set<int> held, pressed, released;  // pressed / released since the last frame start
    std::set<int> down, up;                 // this frame's
    // The results of insert and erase let through real changes only, so setting a held key again
    // makes no second press.
    void set(int key, bool on) {
        if (on && held.insert(key).second) pressed.insert(key);
        if (!on && held.erase(key)) released.insert(key);
    }
    // Swapping and then clearing drops the last frame's edges and leaves the collecting sets empty
    // for the next frame.
    void beginFrame() {
        down.swap(pressed);
        up.swap(released);
        pressed.clear();
        released.clear();
    }
};

struct InputState {
    // The transparent comparator lets a string_view be looked up without building a string.
    std::map<std::string, float, std::less<>> axes;
    Edges keys;
    Edges buttons;
    Vector2 mouse;
    Vector2 pendingScroll, frameScroll;
    std::string pendingText, frameText;
    bool mousePresent = false;
    Vector3 acceleration;
    std::map<int, Finger> fingers;
    std::vector<int> order;  // finger ids in the order their touches began
    std::vector<Touch> touches;
    // The last touch that ended, for tap counting.
    bool lastTapKnown = false;
    // The unscaled time of the frame that took the End step, not the moment it was injected.
    float lastTapTime = 0.0f;
    Vector2 lastTapPosition;
    int lastTapCount = 0;
};

InputState& state() {
    static InputState s;
    return s;
}

bool finite(const Vector2& v) {
    return std::isfinite(v.x) && std::isfinite(v.y);
}

// Returns false so that an injector can log and fail in one return statement.
bool refuse(const std::string& what) {
    EngineLog::error("Input: " + what);
    return false;
}

std::string finger(int id) {
    return "finger " + std::to_string(id);
}

// Takes the finger's next phase from its injected steps; false when it has nothing to report.
bool advance(InputState& s, Finger& f, float now) {
    // A finished touch was reported last frame and leaves now. Clearing the flag first lets a
    // Begin already queued for the same finger start within this call.
    if (f.listed && (f.touch.phase == TouchPhase::Ended || f.touch.phase == TouchPhase::Canceled))
        f.listed = false;
    if (!f.listed) {
        if (f.pending.empty() || f.pending.front().kind != TouchStep::Begin) return false;
        const Vector2 p = f.pending.front().position;
        f.pending.pop_front();
        int taps = 1;
        // The previous touch may have been another finger's, and both limits are inclusive. After
        // an End at 1.0 s at (100, 100) with count 1, a Begin at 1.3 s at (130, 140) is 0.3 s and
        // exactly 50 pixels away, so it counts 2; at 1.6 s it would count 1.
        if (s.lastTapKnown && now - s.lastTapTime <= Input::kTapInterval &&
            Vector2::distance(p, s.lastTapPosition) <= Input::kTapRadius)
            taps = s.lastTapCount + 1;
        f.touch.position = p;
        f.touch.deltaPosition = Vector2{};
        f.touch.tapCount = taps;
        f.touch.phase = TouchPhase::Began;
        f.listed = true;
        // Steps queued behind the Begin stay for the next frame, so Began is reported before any
        // move or end.
        return true;
    }
    const Vector2 before = f.touch.position;
    // Queued moves collapse into the last one: from (0, 0), moves to (5, 0) and (9, 2) give one
    // delta of (9, 2). The loop stops at an End or Cancel, which then reports with that delta.
    while (!f.pending.empty() && f.pending.front().kind == TouchStep::Move) {
        f.touch.position = f.pending.front().position;
        f.pending.pop_front();
    }
    f.touch.deltaPosition = f.touch.position - before;
    if (!f.pending.empty() && f.pending.front().kind != TouchStep::Begin) {
        const bool ended = f.pending.front().kind == TouchStep::End;
        f.pending.pop_front();
        f.touch.phase = ended ? TouchPhase::Ended : TouchPhase::Canceled;
        // A cancelled touch leaves the tap memory alone, so the next Begin is still measured
        // against the last touch that ended.
        if (ended) {
            s.lastTapKnown = true;
            s.lastTapTime = now;
            s.lastTapPosition = f.touch.position;
            s.lastTapCount = f.touch.tapCount;
        }
    } else {
        // Moves that lead back to the starting position give a zero delta and so read as
        // Stationary.
        f.touch.phase =
            f.touch.deltaPosition.exactlyEquals(Vector2{}) ? TouchPhase::Stationary : TouchPhase::Moved;
    }
    return true;
}

}  // namespace

int Input::touchCount() {
    return static_cast<int>(state().touches.size());
}

// The reference is to the live list, which beginFrame clears and refills; copy what must outlast
// the frame.
const std::vector<Touch>& Input::touches() {
    return state().touches;
}

const Touch& Input::getTouch(int index) {
    const auto& t = state().touches;
    if (index < 0 || index >= static_cast<int>(t.size()))
        throw std::out_of_range("Input touch index " + std::to_string(index) + " is not below the " +
                                std::to_string(t.size()) + " touches");
    return t[static_cast<size_t>(index)];
}

bool Input::getMouseButton(int button) {
    return state().buttons.held.count(button) != 0;
}
bool Input::getMouseButtonDown(int button) {
    return state().buttons.down.count(button) != 0;
}
bool Input::getMouseButtonUp(int button) {
    return state().buttons.up.count(button) != 0;
}
Vector3 Input::mousePosition() {
    const Vector2& m = state().mouse;
    return Vector3{m.x, m.y, 0.0f};
}
const std::string& Input::inputString() {
    return state().frameText;
}

void Input::typeText(std::string_view text) {
    state().pendingText.append(text);
}

Vector2 Input::mouseScrollDelta() {
    return state().frameScroll;
}
bool Input::mousePresent() {
    return state().mousePresent;
}

bool Input::getKey(KeyCode key) {
    return state().keys.held.count(static_cast<int>(key)) != 0;
}
bool Input::getKeyDown(KeyCode key) {
    return state().keys.down.count(static_cast<int>(key)) != 0;
}
bool Input::getKeyUp(KeyCode key) {
    return state().keys.up.count(static_cast<int>(key)) != 0;
}

// With "Mouse ScrollWheel" set to 0.5 and scrolls of y 1 and 2 taken by this frame, the result is
// 3.5.
float Input::getAxis(std::string_view name) {
    const InputState& s = state();
    auto it = s.axes.find(name);
    float v = it == s.axes.end() ? 0.0f : it->second;
    if (name == "Mouse ScrollWheel") v += s.frameScroll.y;
    return v;
}

Vector3 Input::acceleration() {
    return state().acceleration;
}

bool Input::beginTouch(int fingerId, const Vector2& position) {
    if (fingerId < 0)
        return refuse("a touch needs a finger id of 0 or more, got " + std::to_string(fingerId));
    if (!finite(position)) return refuse(finger(fingerId) + " cannot begin at a non-finite position");
    InputState& s = state();
    // This lookup creates the entry of a new finger, so the argument checks come first and a
    // refused call leaves no entry behind.
    Finger& f = s.fingers[fingerId];
    if (f.down) return refuse(finger(fingerId) + " is already down; end it before it begins again");
    // Blocks another Begin until the finger ends or is cancelled, which keeps its queue in the
    // order advance relies on: Begin, moves, then End or Cancel.
    f.down = true;
    f.pending.push_back({TouchStep::Begin, position});
    return true;
}

bool Input::moveTouch(int fingerId, const Vector2& position) {
    InputState& s = state();
    auto it = s.fingers.find(fingerId);
    if (it == s.fingers.end() || !it->second.down)
        return refuse(finger(fingerId) + " is not down and cannot move");
    if (!finite(position)) return refuse(finger(fingerId) + " cannot move to a non-finite position");
    it->second.pending.push_back({TouchStep::Move, position});
    return true;
}

bool Input::endTouch(int fingerId) {
    InputState& s = state();
    auto it = s.fingers.find(fingerId);
    if (it == s.fingers.end() || !it->second.down)
        return refuse(finger(fingerId) + " is not down and cannot end");
    // Cleared at once although the End still waits, so the finger may begin again before the next
    // frame; that Begin queues behind this End.
    it->second.down = false;
    it->second.pending.push_back({TouchStep::End, Vector2{}});
    return true;
}

bool Input::cancelTouch(int fingerId) {
    InputState& s = state();
    auto it = s.fingers.find(fingerId);
    if (it == s.fingers.end() || !it->second.down)
        return refuse(finger(fingerId) + " is not down and cannot be cancelled");
    it->second.down = false;
    it->second.pending.push_back({TouchStep::Cancel, Vector2{}});
    return true;
}

bool Input::setMousePosition(const Vector2& position) {
    if (!finite(position)) return refuse("the mouse cannot move to a non-finite position");
    state().mouse = position;
    state().mousePresent = true;
    return true;
}

bool Input::setMouseButton(int button, bool held) {
    if (button < 0 || button >= kMouseButtons)
        return refuse("mouse button " + std::to_string(button) + " is not 0, 1 or 2");
    state().buttons.set(button, held);
    state().mousePresent = true;
    return true;
}

bool Input::scrollMouse(const Vector2& delta) {
    if (!finite(delta)) return refuse("the mouse wheel cannot turn by a non-finite amount");
    state().pendingScroll += delta;
    state().mousePresent = true;
    return true;
}

void Input::setKey(KeyCode key, bool held) {
    state().keys.set(static_cast<int>(key), held);
}

bool Input::setAxis(std::string_view name, float value) {
    if (!std::isfinite(value)) return refuse("axis \"" + std::string(name) + "\" refuses a non-finite value");
    auto& axes = state().axes;
    auto it = axes.find(name);
    if (it == axes.end())
        axes.emplace(std::string(name), value);
    else
        it->second = value;
    return true;
}

bool Input::setAcceleration(const Vector3& value) {
    if (!std::isfinite(value.x) || !std::isfinite(value.y) || !std::isfinite(value.z))
        return refuse("the acceleration must be finite");
    state().acceleration = value;
    return true;
}

KeyCode Input::keyFromName(std::string_view name) {
    if (name.size() == 1) {
        const char c = name[0];
        // Letter and digit key codes equal their character codes, so 'a' casts straight to
        // KeyCode::A. Upper case letters match neither range and give None.
        if (c >= 'a' && c <= 'z') return static_cast<KeyCode>(c);
        if (c >= '0' && c <= '9') return static_cast<KeyCode>(c);
        return KeyCode::None;
    }
    static const std::map<std::string, KeyCode, std::less<>> names = {
        {"space", KeyCode::Space},
        {"return", KeyCode::Return},
        {"escape", KeyCode::Escape},
        {"backspace", KeyCode::Backspace},
        {"tab", KeyCode::Tab},
        {"delete", KeyCode::Delete},
        {"up", KeyCode::UpArrow},
        {"down", KeyCode::DownArrow},
        {"left", KeyCode::LeftArrow},
        {"right", KeyCode::RightArrow},
        {"leftshift", KeyCode::LeftShift},
        {"rightshift", KeyCode::RightShift},
        {"leftctrl", KeyCode::LeftControl},
        {"rightctrl", KeyCode::RightControl},
        {"leftalt", KeyCode::LeftAlt},
        {"rightalt", KeyCode::RightAlt},
    };
    auto it = names.find(name);
    return it == names.end() ? KeyCode::None : it->second;
}

void Input::beginFrame() {
    InputState& s = state();
    s.keys.beginFrame();
    s.buttons.beginFrame();
    s.frameScroll = s.pendingScroll;
    s.pendingScroll = Vector2{};
    s.frameText.swap(s.pendingText);
    s.pendingText.clear();
    // Read once, so that all fingers taken in this frame are timed alike for tap counting.
    const float now = Time::unscaledTime();
    // Fingers with new touches join the order after those already listed.
    for (auto& [id, f] : s.fingers)
        if (!f.listed && !f.pending.empty() && f.pending.front().kind == TouchStep::Begin) {
            if (std::find(s.order.begin(), s.order.end(), id) == s.order.end()) s.order.push_back(id);
        }
    s.touches.clear();
    std::vector<int> kept;
    for (int id : s.order) {
        Finger& f = s.fingers[id];
        // A finger with nothing to report is left out of kept and so loses its place in the order;
        // it is unlisted by now, so the loop below may erase it.
        if (!advance(s, f, now)) continue;
        f.touch.fingerId = id;
        s.touches.push_back(f.touch);
        kept.push_back(id);
    }
    s.order = std::move(kept);
    // Fingers with nothing left to report are forgotten.
    for (auto it = s.fingers.begin(); it != s.fingers.end();) {
        const Finger& f = it->second;
        // A finger that is down keeps its entry even with an empty queue, because moveTouch and
        // endTouch look it up to accept the next step.
        if (!f.down && !f.listed && f.pending.empty())
            it = s.fingers.erase(it);
        else
            ++it;
    }
}

void Input::reset() {
    // Also forgets the tap memory and fingers still down, so a later endTouch for one of those is
    // refused.
    state() = InputState{};
}
