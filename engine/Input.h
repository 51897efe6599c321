// Device input as the program sees it: named axes and held keys. Nothing reads a real device here:
// tests, the demo and the program's command line inject the values. Main thread only.
#pragma once

#include <string>
#include <string_view>

enum class KeyCode : int {
    None = 0,
    A = 'a',
    D = 'd',
    E = 'e',
    Q = 'q',
    S = 's',
    W = 'w',
};

class Input {
public:
    // Value of a named axis ("Horizontal", "Vertical", "Mouse ScrollWheel", ...); 0 when unset.
    static float getAxis(std::string_view name);
    // The same without smoothing (none is applied here, so both read the injected value).
    static float getAxisRaw(std::string_view name) { return getAxis(name); }
    // A non-finite value is refused with an error.
    static void setAxis(std::string_view name, float value);

    static bool getKey(KeyCode key);
    static void setKey(KeyCode key, bool held);

    // Every axis at 0 and every key released (engine reset).
    static void reset();
};
