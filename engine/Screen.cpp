/*
 * Holds the display's settings in file-level variables that the setters check and the getters read
 * back. A refused value is logged and leaves the state as it was. The safe area is checked against
 * the size when it is set but cut to the current size when it is read, so a resize needs no extra
 * step.
 */
#include "engine/Screen.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/EngineLog.h"

namespace {
constexpr int kDefaultWidth = 1280;
constexpr int kDefaultHeight = 720;
int g_width = kDefaultWidth;
int g_height = kDefaultHeight;
float g_dpi = 0.0f;
bool g_fullScreen = false;
int g_refreshRate = 0;
ScreenOrientation g_orientation = ScreenOrientation::LandscapeLeft;
// A separate flag is needed because a rect of size 0 is itself a valid safe area.
bool g_safeAreaSet = false;
Rect g_safeArea;

bool validSize(int width, int height) {
    if (width > 0 && height > 0) return true;
    EngineLog::error("Screen size must be positive, got " + std::to_string(width) + " x " +
                     std::to_string(height));
    return false;
}
}  // namespace

int Screen::width() {
    return g_width;
}
int Screen::height() {
    return g_height;
}
float Screen::dpi() {
    return g_dpi;
}

void Screen::setSize(int width, int height) {
    if (!validSize(width, height)) return;
    g_width = width;
    g_height = height;
}

void Screen::setDpi(float dpi) {
    // NaN is not below 0, so the comparison alone would let it in.
    if (!std::isfinite(dpi) || dpi < 0.0f) {
        EngineLog::error("Screen dpi must be a finite value of 0 or more");
        return;
    }
    g_dpi = dpi;
}

bool Screen::setResolution(int width, int height, bool fullScreen, int preferredRefreshRate) {
    // Both checks come before the first write, so a refusal leaves no half-changed mode.
    if (!validSize(width, height)) return false;
    if (preferredRefreshRate < 0) {
        EngineLog::error("Screen refresh rate must be 0 or more, got " +
                         std::to_string(preferredRefreshRate));
        return false;
    }
    g_width = width;
    g_height = height;
    g_fullScreen = fullScreen;
    g_refreshRate = preferredRefreshRate;
    return true;
}

bool Screen::fullScreen() {
    return g_fullScreen;
}
int Screen::refreshRate() {
    return g_refreshRate;
}

ScreenOrientation Screen::orientation() {
    return g_orientation;
}
void Screen::setOrientation(ScreenOrientation o) {
    switch (o) {
        case ScreenOrientation::Portrait:
        case ScreenOrientation::PortraitUpsideDown:
        case ScreenOrientation::LandscapeLeft:
        case ScreenOrientation::LandscapeRight:
            g_orientation = o;
            return;
    }
    // Reached when a number cast to the enum matches none of its values.
    EngineLog::error("Screen orientation " + std::to_string(static_cast<int>(o)) + " is unknown");
}

Rect Screen::safeArea() {
    const float w = static_cast<float>(g_width), h = static_cast<float>(g_height);
    if (!g_safeAreaSet) return Rect{0, 0, w, h};
    // An area from x 100 to 1180 becomes 100 to 800 once the screen is 800 wide. g_safeArea itself
    // stays whole, so the cut part returns when the screen grows again.
    const float x0 = std::min(g_safeArea.xMin(), w), y0 = std::min(g_safeArea.yMin(), h);
    const float x1 = std::min(g_safeArea.xMax(), w), y1 = std::min(g_safeArea.yMax(), h);
    return Rect::minMax(x0, y0, x1, y1);
}

bool Screen::setSafeArea(const Rect& a) {
    // NaN makes the comparisons below false and would pass as inside, hence this test. The bounds
    // are those of the current size, so a new size has to be set first.
    const bool finite =
        std::isfinite(a.x) && std::isfinite(a.y) && std::isfinite(a.width) && std::isfinite(a.height);
    if (!finite || a.width < 0 || a.height < 0 || a.x < 0 || a.y < 0 ||
        a.x + a.width > static_cast<float>(g_width) || a.y + a.height > static_cast<float>(g_height)) {
        EngineLog::error("Screen safe area must be finite, of size 0 or more and inside the " +
                         std::to_string(g_width) + " x " + std::to_string(g_height) + " screen");
        return false;
    }
    g_safeArea = a;
    g_safeAreaSet = true;
    return true;
}

void Screen::resetSafeArea() {
    g_safeAreaSet = false;
}

void Screen::reset() {
    g_width = kDefaultWidth;
    g_height = kDefaultHeight;
    g_dpi = 0.0f;
    g_fullScreen = false;
    g_refreshRate = 0;
    g_orientation = ScreenOrientation::LandscapeLeft;
    g_safeAreaSet = false;
    g_safeArea = Rect{};
}
