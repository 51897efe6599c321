// Engine-internal: the values behind Time, written by the frame loop.
#pragma once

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
    double steppedReal = 0.0;  // stepped mode's real clock
    double realOrigin = 0.0;   // real-clock mode: wall seconds at reset
    int frame = 0;
    bool inFixed = false;
    bool realClockMode = false;

    double realNow() const;
    static double wallSeconds();
    static TimeState& get();
};
