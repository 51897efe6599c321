// Engine-internal: the values behind Time, written by the frame loop.
#pragma once

#include <atomic>

// The real clock: read from any thread (download stall checks, timers), set by the main thread.
struct RealClock {
    std::atomic<double> stepped{0.0};  // stepped mode's real clock
    std::atomic<double> origin{0.0};   // real-clock mode: wall seconds at reset
    std::atomic<bool> realMode{false};

    double now() const;
    static RealClock& get();
};

struct TimeState {
    float delta = 0.0f;
    float unscaledDelta = 0.0f;
    float scale = 1.0f;
    float fixedDelta = 0.02f;
    float maxDelta = 1.0f / 3.0f;
    double time = 0.0;
    double unscaledTime = 0.0;
    double fixedTime = 0.0;
    double fixedUnscaledTime = 0.0;
    int frame = 0;
    bool inFixed = false;

    double realNow() const { return RealClock::get().now(); }
    static double wallSeconds();
    static TimeState& get();
};
