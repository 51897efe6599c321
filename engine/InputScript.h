// A script of timed input steps (touches, mouse, keys, axes, accelerometer) that is fed to
// engine/Input.h frame by frame: the program's --input FILE, and tests. The text format is in
// docs/input.md:
//   # WHEN DEVICE ACTION ARGUMENTS        WHEN: a frame number (1 = the first frame) or seconds
//   1     mouse move 640 360              with an "s" (0.5s)
//   2     mouse down 0
//   0.5s  touch down 0 100 200
// Main thread only.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Input.h"
#include "engine/Vector2.h"
#include "engine/Vector3.h"

class InputScript {
public:
    struct Step {
        enum Kind {
            TouchDown,
            TouchMove,
            TouchUp,
            TouchCancel,
            MouseMove,
            MouseDown,
            MouseUp,
            MouseScroll,
            KeyDown,
            KeyUp,
            Axis,
            Accel
        };
        Kind kind = MouseMove;
        bool bySeconds = false;
        int64_t frame = 0;     // when !bySeconds
        double seconds = 0.0;  // when bySeconds
        int line = 0;
        int id = 0;  // finger or button
        Vector2 point;
        Vector3 vector;
        KeyCode key = KeyCode::None;
        std::string axis;
        float value = 0.0f;
    };

    // Null, with "line N: what is wrong" in error, when the text is not a valid script.
    static std::optional<InputScript> parse(std::string_view text, std::string& error);
    // The same from a file; error also tells when it cannot be read.
    static std::optional<InputScript> load(const std::string& path, std::string& error);

    // Injects, in file order, every step not yet fed that is due before a frame: one for this
    // frame number or an earlier one, or for this many seconds of unscaled time or fewer at the
    // frame's start. Call it just before the frame runs (FrameLoop::step or run(1)). Answers the
    // steps fed now; a step the input refuses (an error is logged) counts in refused().
    size_t feed(int64_t frame, double secondsAtStart);
    // Before the frame about to run, from the engine's own frame counter and clock.
    size_t feedNextFrame();

    const std::vector<Step>& steps() const { return steps_; }
    size_t fed() const { return fed_; }
    size_t refused() const { return refused_; }
    bool finished() const { return fed_ == steps_.size(); }

private:
    static bool apply(const Step& s);

    std::vector<Step> steps_;
    std::vector<bool> done_;
    size_t firstPending_ = 0;
    size_t fed_ = 0;
    size_t refused_ = 0;
};
