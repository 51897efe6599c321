// The frame driver. One frame runs, in order:
//   the frame's input (Input::beginFrame) -> fixed steps (0..n, from accumulated scaled time) ->
//   starts of newly enabled components -> per-frame hooks -> main-thread posted work -> routines ->
//   animation hooks -> late hooks -> interface update (dirty graphics rebuild) -> end-of-frame
//   routines -> deferred destroys -> (quit hooks, when quit was requested).
// Tests step frames with chosen deltas; the program runs on the real clock.
#pragma once

#include <cstdint>
#include <functional>

class FrameLoop {
public:
    // Stepped mode: one frame of delta unscaled seconds; the real clock advances by realDelta
    // (by delta when negative). Answers false, running nothing, once the loop has quit.
    static bool step(float delta, float realDelta = -1.0f);
    // Real-clock mode: runs frames until quit, or maxFrames when above 0, pacing to the target
    // frame rate (the platform default when it is -1; unpaced when 0). Answers frames run. A
    // frame's delta is the real time since the previous real-clock frame, also across calls, so
    // run(1) called in a loop keeps game time with the real clock.
    static int run(int maxFrames = 0);
    // Frame rate used when the target is -1.
    static void setDefaultFrameRate(int fps);

    // Hooks of the animation slot, run in the order added.
    static int addAnimationHook(std::function<void()> fn);
    static void removeAnimationHook(int id);

    static bool inFrame();
    static uint64_t fixedStepsRun();
    static uint64_t framesRun();

private:
    friend class Engine;
    static void runFrame(float unscaledDelta, double realNow);
    static void reset();
};
