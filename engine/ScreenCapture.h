// Screen captures: a capture asked for during a frame is written at the end of that frame as a PNG
// of the screen's size. Headless: nothing is drawn, so the picture is cleared (every pixel
// transparent black); what the capture proves is the file, its size and its timing.
#pragma once

#include <string>
#include <vector>

class ScreenCapture {
public:
    // Queues a capture to path (folders must exist). Outside a frame it is written at the end of
    // the next frame.
    static void captureScreenshot(std::string path);
    static size_t pendingCount();
    // Writes the queued captures (the frame loop calls this at the end of each frame). A file that
    // cannot be written is logged as an error; the others are still written.
    static void flush();
};
