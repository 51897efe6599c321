// The display the program draws to: size in pixels and density. The program sets them from its
// window or command line; tests set them directly.
#pragma once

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
    // Back to the defaults: 1280 x 720, 0 dpi (Engine::reset calls it).
    static void reset();
};
