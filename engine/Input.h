// Device input as the program sees it: touches, mouse, keys, named axes and the accelerometer.
// Nothing reads a real device here: tests, the demo and the program's command line inject the
// values (engine/InputScript.h feeds a script of them frame by frame). Main thread only.
//
// Frames: the frame loop calls beginFrame at the start of every frame (before the fixed steps).
// What was injected since the previous frame start becomes this frame's input then:
// - keys and mouse buttons: getKeyDown / getMouseButtonDown are true in the frame after a press
//   was injected, getKeyUp / getMouseButtonUp in the frame after a release (both in one frame
//   when both were injected between two frames); getKey / getMouseButton answer the injected
//   state at once;
// - the mouse wheel: the scrolls injected since the previous frame start add up to this frame's
//   mouseScrollDelta, which also adds to the "Mouse ScrollWheel" axis for the frame;
// - touches: each finger's injected steps are taken one phase per frame: Began, then Moved (to
//   the last injected position) or Stationary, then Ended or Canceled, which the touch reports
//   for one frame before it leaves the list. So a touch begun and ended between two frames is
//   still seen as Began and, in the next frame, Ended.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "engine/Vector2.h"
#include "engine/Vector3.h"

enum class KeyCode : int {
    None = 0,
    Backspace = 8,
    Tab = 9,
    Return = 13,
    Escape = 27,
    Space = 32,
    Alpha0 = '0',
    Alpha1,
    Alpha2,
    Alpha3,
    Alpha4,
    Alpha5,
    Alpha6,
    Alpha7,
    Alpha8,
    Alpha9,
    A = 'a',
    B,
    C,
    D,
    E,
    F,
    G,
    H,
    I,
    J,
    K,
    L,
    M,
    N,
    O,
    P,
    Q,
    R,
    S,
    T,
    U,
    V,
    W,
    X,
    Y,
    Z,
    Delete = 127,
    UpArrow = 273,
    DownArrow,
    RightArrow,
    LeftArrow,
    LeftShift = 304,
    RightShift,
    LeftControl,
    RightControl,
    LeftAlt,
    RightAlt,
};

// Codes 0 to 4, as the scripts read them.
enum class TouchPhase : int { Began = 0, Moved = 1, Stationary = 2, Ended = 3, Canceled = 4 };

struct Touch {
    int fingerId = 0;
    Vector2 position;       // screen pixels, (0, 0) at the bottom left
    Vector2 deltaPosition;  // since the touch's previous frame (zero when it began)
    int tapCount = 1;       // see Input::beginTouch
    TouchPhase phase = TouchPhase::Began;
};

class Input {
public:
    // Taps: a touch that begins within kTapInterval seconds (unscaled) of the end of the previous
    // touch, and within kTapRadius pixels of where it ended, counts one tap more than it.
    static constexpr float kTapInterval = 0.5f;
    static constexpr float kTapRadius = 50.0f;

    // --- What the program reads.
    // Touches of this frame, in the order they began.
    static int touchCount();
    static const std::vector<Touch>& touches();
    // Throws std::out_of_range (with the index and count) outside 0 .. touchCount() - 1.
    static const Touch& getTouch(int index);

    // Mouse buttons 0 (left), 1 (right), 2 (middle); other buttons answer false.
    static bool getMouseButton(int button);
    static bool getMouseButtonDown(int button);
    static bool getMouseButtonUp(int button);
    // Screen pixels, z 0. (0, 0, 0) until injected.
    static Vector3 mousePosition();
    // The wheel this frame (y: away from the user is positive).
    static Vector2 mouseScrollDelta();
    // The characters typed this frame, in UTF-8 ("\b" deletes backwards, "\n" submits).
    static const std::string& inputString();
    // Whether anything was injected for the mouse since the last reset: the event system makes
    // mouse pointer events only then (a touch device has no mouse).
    static bool mousePresent();

    static bool getKey(KeyCode key);
    static bool getKeyDown(KeyCode key);
    static bool getKeyUp(KeyCode key);

    // Value of a named axis ("Horizontal", "Vertical", "Mouse ScrollWheel", ...): the value
    // injected (0 when never set); "Mouse ScrollWheel" adds this frame's wheel y.
    static float getAxis(std::string_view name);
    // The same without smoothing (none is applied here, so both read the same).
    static float getAxisRaw(std::string_view name) { return getAxis(name); }

    // In units of gravity along the device's axes; (0, 0, 0) until injected.
    static Vector3 acceleration();

    // --- Injection. Each answers false, with an error logged and nothing changed, on bad input:
    // a non-finite position, value or delta, an unknown button, a negative finger id, a finger
    // that begins while it is still down, or one that moves or ends while it is not.
    static bool beginTouch(int fingerId, const Vector2& position);
    static bool moveTouch(int fingerId, const Vector2& position);
    static bool endTouch(int fingerId);
    static bool cancelTouch(int fingerId);
    static bool setMousePosition(const Vector2& position);
    static bool setMouseButton(int button, bool held);
    static bool scrollMouse(const Vector2& delta);
    // Characters typed; they arrive with the next frame.
    static void typeText(std::string_view text);
    static void setKey(KeyCode key, bool held);
    static bool setAxis(std::string_view name, float value);
    static bool setAcceleration(const Vector3& value);

    // The key of a name: "a" .. "z", "0" .. "9", "space", "return", "escape", "backspace",
    // "tab", "delete", "up", "down", "left", "right", "leftshift", "rightshift", "leftctrl",
    // "rightctrl", "leftalt", "rightalt". KeyCode::None for anything else.
    static KeyCode keyFromName(std::string_view name);

    // Makes what was injected since the last call this frame's input (the frame loop calls it).
    static void beginFrame();
    // No touches, buttons, keys, axes, wheel or acceleration; no mouse (engine reset).
    static void reset();
};
