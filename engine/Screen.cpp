#include "engine/Screen.h"

#include <cmath>
#include <string>

#include "engine/EngineLog.h"

namespace {
constexpr int kDefaultWidth = 1280;
constexpr int kDefaultHeight = 720;
int g_width = kDefaultWidth;
int g_height = kDefaultHeight;
float g_dpi = 0.0f;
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
    if (width <= 0 || height <= 0) {
        EngineLog::error("Screen size must be positive, got " + std::to_string(width) + " x " +
                         std::to_string(height));
        return;
    }
    g_width = width;
    g_height = height;
}

void Screen::setDpi(float dpi) {
    if (!std::isfinite(dpi) || dpi < 0.0f) {
        EngineLog::error("Screen dpi must be a finite value of 0 or more");
        return;
    }
    g_dpi = dpi;
}

void Screen::reset() {
    g_width = kDefaultWidth;
    g_height = kDefaultHeight;
    g_dpi = 0.0f;
}
