/*
 * Reads and sets one shared TimeState, and keeps a separate atomic clock for real time. Scaled
 * readers switch to the fixed-step values while inFixed is set, so the same call works in both
 * kinds of update. Reset restores the defaults and restarts real time from zero.
 */
#include "engine/Time.h"

#include <chrono>
#include <string>

#include "engine/EngineLog.h"
#include "engine/TimeState.h"

namespace {
using Clock = std::chrono::steady_clock;
// A steady clock never runs backwards, so differences from this start are never negative.
const Clock::time_point g_processStart = Clock::now();
}  // namespace

TimeState& TimeState::get() {
    static TimeState s;
    return s;
}

double TimeState::wallSeconds() {
    return std::chrono::duration<double>(Clock::now() - g_processStart).count();
}

RealClock& RealClock::get() {
    static RealClock c;
    return c;
}

double RealClock::now() const {
    // The mode is loaded first, with acquire: an origin written before a release store of the mode
    // is then visible to the relaxed load that follows.
    return realMode.load(std::memory_order_acquire)
               ? TimeState::wallSeconds() - origin.load(std::memory_order_relaxed)
               : stepped.load(std::memory_order_relaxed);
}

float Time::deltaTime() {
    const TimeState& s = TimeState::get();
    return s.inFixed ? s.fixedDelta : s.delta;
}
float Time::unscaledDeltaTime() {
    return TimeState::get().unscaledDelta;
}
float Time::timeScale() {
    return TimeState::get().scale;
}

void Time::setTimeScale(float scale) {
    // Written as a negated comparison so that NaN, for which every comparison is false, is refused
    // as well.
    if (!(scale >= 0.0f)) {
        EngineLog::error("Time scale must be 0 or more, got " + std::to_string(scale));
        return;
    }
    TimeState::get().scale = scale;
}

float Time::time() {
    const TimeState& s = TimeState::get();
    return static_cast<float>(s.inFixed ? s.fixedTime : s.time);
}
float Time::unscaledTime() {
    return static_cast<float>(TimeState::get().unscaledTime);
}
float Time::fixedDeltaTime() {
    return TimeState::get().fixedDelta;
}

void Time::setFixedDeltaTime(float seconds) {
    if (!(seconds > 0.0f)) {
        EngineLog::error("Fixed delta must be above 0, got " + std::to_string(seconds));
        return;
    }
    TimeState::get().fixedDelta = seconds;
}

float Time::fixedTime() {
    return static_cast<float>(TimeState::get().fixedTime);
}
float Time::fixedUnscaledTime() {
    return static_cast<float>(TimeState::get().fixedUnscaledTime);
}
float Time::realtimeSinceStartup() {
    return static_cast<float>(TimeState::get().realNow());
}
double Time::realtimeSinceStartupAsDouble() {
    return TimeState::get().realNow();
}
int Time::frameCount() {
    return TimeState::get().frame;
}
bool Time::inFixedStep() {
    return TimeState::get().inFixed;
}
float Time::maximumDeltaTime() {
    return TimeState::get().maxDelta;
}

void Time::setMaximumDeltaTime(float seconds) {
    // Zero, negative and NaN values are ignored without a log entry, and the old limit stays.
    if (seconds > 0.0f) TimeState::get().maxDelta = seconds;
}

void Time::reset() {
    TimeState::get() = TimeState{};
    RealClock& c = RealClock::get();
    c.stepped.store(0.0);
    // Real time is wall time minus this origin: reset at wall second 12.5, it reads 2.5 at wall
    // second 15. realMode is left as it was.
    c.origin.store(TimeState::wallSeconds());
}
