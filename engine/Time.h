// Frame time. The frame loop sets it; everyone reads it. Seconds throughout.
#pragma once

class Time {
public:
    // Scaled delta of this frame; inside a fixed step, the fixed delta.
    static float deltaTime();
    static float unscaledDeltaTime();
    static float timeScale();
    // Negative scales are refused (kept at the old value, error logged); 0 pauses scaled time.
    static void setTimeScale(float scale);
    // Scaled time at the start of this frame (inside a fixed step: the step's time).
    static float time();
    static float unscaledTime();
    static float fixedDeltaTime();
    static void setFixedDeltaTime(float seconds);  // > 0
    static float fixedTime();
    static float fixedUnscaledTime();
    // Real time since start-up: the wall clock in the program, the stepped clock in tests.
    // These two may be read from any thread; the rest of Time belongs to the main thread.
    static float realtimeSinceStartup();
    static double realtimeSinceStartupAsDouble();
    // Frames begun so far (1 during the first frame).
    static int frameCount();
    static bool inFixedStep();
    // Largest frame delta the real-clock loop lets through (a stall does not flood fixed steps).
    static float maximumDeltaTime();
    static void setMaximumDeltaTime(float seconds);

private:
    friend class FrameLoop;
    static void reset();
};
