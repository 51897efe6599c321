/*
 * Collects screenshot paths and, when flushed, writes a blank PNG of the current screen size to
 * each.
 */
#include "engine/ScreenCapture.h"

#include <cstdio>

#include "engine/Engine.h"
#include "engine/EngineLog.h"
#include "engine/Screen.h"

// Our own copy of the writer, kept static so it cannot clash with another one in the program.
#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wunused-function"
#include <stb_image_write.h>
#pragma GCC diagnostic pop

namespace {
std::vector<std::string>& queue() {
    static std::vector<std::string> q;
    // The initializer runs on first use alone, so the reset hook is added once; the hook calls
    // queue() later, when q already exists.
    static const bool hooked = [] {
        Engine::addResetHook([] { queue().clear(); });
        return true;
    }();
    (void)hooked;
    return q;
}
}  // namespace

void ScreenCapture::captureScreenshot(std::string path) {
    queue().push_back(std::move(path));
}

size_t ScreenCapture::pendingCount() {
    return queue().size();
}

void ScreenCapture::flush() {
    if (queue().empty()) return;
    std::vector<std::string> paths;
    // Emptied before writing, so a path queued from here on waits for the next flush.
    paths.swap(queue());
    const int w = Screen::width() > 0 ? Screen::width() : 1;
    const int h = Screen::height() > 0 ? Screen::height() : 1;
    // Widened before multiplying, so a large size does not overflow int; 1280 x 720 takes
    // 3,686,400 bytes.
    const std::vector<unsigned char> pixels(static_cast<size_t>(w) * static_cast<size_t>(h) * 4, 0);
    for (const std::string& p : paths) {
        if (!stbi_write_png(p.c_str(), w, h, 4, pixels.data(), w * 4))
            EngineLog::error("screen capture: cannot write " + p);
    }
}
