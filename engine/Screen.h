// The display the program draws to: size in pixels, density, orientation, the safe area (the part
// not covered by notches and rounded corners) and the full-screen mode. The program sets them
// from its window, command line or input script; tests set them directly. Nothing is displayed.
#pragma once

#include "engine/Rect.h"

enum class ScreenOrientation : int {
    Portrait = 1,
    PortraitUpsideDown = 2,
    LandscapeLeft = 3,
    LandscapeRight = 4
};

class Screen {
public:
    static int width();
    static int height();
    // Dots per inch; 0 when the device does not say.
    static float dpi();
    // Refused (with an error, size unchanged) unless both are positive.
    static void setSize(int width, int height);
    // Refused (with an error) when negative or not finite.
    static void setDpi(float dpi);

    // The size, the full-screen flag and the preferred refresh rate (Hz; 0: the display's own)
    // together; refused whole (with an error) unless the size is positive and the rate 0 or more.
    static bool setResolution(int width, int height, bool fullScreen, int preferredRefreshRate);
    static bool fullScreen();
    static int refreshRate();

    // How the device is held. The size does not follow it: whoever turns the device sets both.
    static ScreenOrientation orientation();
    static void setOrientation(ScreenOrientation o);

    // In pixels, (0, 0) at the bottom left: the whole screen unless set; a set area is cut to the
    // screen when the screen shrinks.
    static Rect safeArea();
    // Refused (with an error) unless finite, of size 0 or more and inside the screen.
    static bool setSafeArea(const Rect& area);
    // The safe area follows the whole screen again.
    static void resetSafeArea();

    // Back to the defaults: 1280 x 720, 0 dpi, windowed at the display's rate, landscape left,
    // the whole screen safe (Engine::reset calls it).
    static void reset();
};
