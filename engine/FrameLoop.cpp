#include "engine/FrameLoop.h"

#include <algorithm>
#include <chrono>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

#include "engine/Application.h"
#include "engine/CanvasUpdate.h"
#include "engine/Component.h"
#include "engine/ComponentLifecycle.h"
#include "engine/EngineLog.h"
#include "engine/Input.h"
#include "engine/MainThread.h"
#include "engine/Object.h"
#include "engine/Preferences.h"
#include "engine/Routine.h"
#include "engine/ScreenCapture.h"
#include "engine/Time.h"
#include "engine/TimeState.h"

namespace {
struct Hook {
    int id;
    // Shared, so a frame's walk holds each hook without copying what it captured.
    std::shared_ptr<std::function<void()>> fn;
};
std::vector<Hook> g_animationHooks;
// The walk's list of this frame's hooks, kept between frames so a steady frame allocates nothing.
std::vector<std::shared_ptr<std::function<void()>>> g_hookWalk;
int g_nextHookId = 1;
bool g_inFrame = false;
uint64_t g_fixedSteps = 0;
uint64_t g_frames = 0;
int g_defaultFrameRate = 30;
// The real-clock loop's pacing, kept across calls so that running one frame at a time (the
// program feeds input between frames) measures each frame's whole time, its own work included.
bool g_paced = false;
std::chrono::steady_clock::time_point g_lastFrame;
std::chrono::steady_clock::time_point g_nextFrame;

void runStarts() {
    HookList& list = ComponentLifecycle::toStart();
    // Components enabled by a start hook start in this same phase.
    while (!list.empty()) {
        std::vector<Component*> batch = list.takeAll();
        std::vector<WeakRef<Component>> refs(batch.begin(), batch.end());
        for (auto& ref : refs) {
            Component* c = ref.get();
            if (!c || !c->isActiveAndEnabled() || c->isStarted()) continue;
            ComponentLifecycle::markStarted(c);
            c->invokeHook("started", [c] { c->onStarted(); });
        }
    }
}

void runAnimationHooks() {
    // The hooks of the frame's start run even when one of them adds or removes hooks. The list is
    // taken out while it is walked: a hook that steps a frame itself walks a list of its own.
    std::vector<std::shared_ptr<std::function<void()>>> hooks;
    hooks.swap(g_hookWalk);
    for (const Hook& h : g_animationHooks) hooks.push_back(h.fn);
    for (const auto& fn : hooks) {
        try {
            (*fn)();
        } catch (const std::exception& e) {
            EngineLog::exception(e.what(), "animation hook");
        } catch (...) {
            EngineLog::exception("unknown exception", "animation hook");
        }
    }
    hooks.clear();
    g_hookWalk.swap(hooks);
}
}  // namespace

bool FrameLoop::inFrame() {
    return g_inFrame;
}
uint64_t FrameLoop::fixedStepsRun() {
    return g_fixedSteps;
}
uint64_t FrameLoop::framesRun() {
    return g_frames;
}
void FrameLoop::setDefaultFrameRate(int fps) {
    g_defaultFrameRate = fps;
}

int FrameLoop::addAnimationHook(std::function<void()> fn) {
    int id = g_nextHookId++;
    g_animationHooks.push_back({id, std::make_shared<std::function<void()>>(std::move(fn))});
    return id;
}

void FrameLoop::removeAnimationHook(int id) {
    g_animationHooks.erase(std::remove_if(g_animationHooks.begin(), g_animationHooks.end(),
                                          [id](const Hook& h) { return h.id == id; }),
                           g_animationHooks.end());
}

void FrameLoop::runFrame(float unscaledDelta, double realNow) {
    TimeState& t = TimeState::get();
    g_inFrame = true;
    ++t.frame;
    ++g_frames;
    RealClock& clock = RealClock::get();
    if (!clock.realMode.load()) clock.stepped.store(realNow);
    double prevTime = t.time, prevUnscaled = t.unscaledTime;
    t.unscaledDelta = unscaledDelta;
    t.delta = unscaledDelta * t.scale;
    t.time += t.delta;
    t.unscaledTime += unscaledDelta;
    // What was injected since the last frame becomes this frame's input.
    Input::beginFrame();

    // Fixed steps catch up with scaled time; a step's small rounding error never adds a step.
    while (t.fixedTime + t.fixedDelta <= t.time + 1e-7) {
        t.fixedTime += t.fixedDelta;
        double span = t.time - prevTime;
        double f = span > 0.0 ? (t.fixedTime - prevTime) / span : 1.0;
        t.fixedUnscaledTime = prevUnscaled + f * (t.unscaledTime - prevUnscaled);
        t.inFixed = true;
        ++g_fixedSteps;
        ComponentLifecycle::fixed().forEachHook("fixed step", [](Component* c) { c->onFixedStep(); });
        t.inFixed = false;
    }
    runStarts();
    ComponentLifecycle::frame().forEachHook("frame", [](Component* c) { c->onFrame(); });
    MainThread::runPosted();
    Routines::resumeFrame();
    runAnimationHooks();
    ComponentLifecycle::late().forEachHook("late", [](Component* c) { c->onLateFrame(); });
    CanvasUpdate::rebuildDirty();
    Routines::resumeEndOfFrame();
    ScreenCapture::flush();
    Object::flushDestroys();
    g_inFrame = false;
    if (Application::quitRequested()) {
        Application::runQuitHooks();
        Preferences::saveIfChanged();
    }
}

bool FrameLoop::step(float delta, float realDelta) {
    if (Application::hasQuit()) return false;
    RealClock& clock = RealClock::get();
    if (clock.realMode.load()) {
        clock.stepped.store(clock.now());  // the stepped clock carries on from the real one
        clock.realMode.store(false);
    }
    if (!(delta >= 0.0f)) delta = 0.0f;
    double real = clock.stepped.load() + (realDelta >= 0.0f ? realDelta : delta);
    runFrame(delta, real);
    return true;
}

int FrameLoop::run(int maxFrames) {
    using Clock = std::chrono::steady_clock;
    TimeState& t = TimeState::get();
    RealClock& clock = RealClock::get();
    if (!clock.realMode.load()) {
        clock.origin.store(TimeState::wallSeconds() - clock.stepped.load());
        clock.realMode.store(true);
    }
    int frames = 0;
    if (!g_paced) {
        g_paced = true;
        g_lastFrame = g_nextFrame = Clock::now();
    }
    Clock::time_point& last = g_lastFrame;
    Clock::time_point& next = g_nextFrame;
    while (!Application::hasQuit() && (maxFrames <= 0 || frames < maxFrames)) {
        int fps = Application::targetFrameRate();
        if (fps < 0) fps = g_defaultFrameRate;
        if (fps > 0) {
            next += std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(1.0 / fps));
            Clock::time_point now = Clock::now();
            if (next > now) {
                std::this_thread::sleep_until(next);
            } else {
                next = now;  // behind: do not try to catch up with a burst
            }
        }
        Clock::time_point now = Clock::now();
        float delta = std::chrono::duration<float>(now - last).count();
        last = now;
        delta = std::min(delta, t.maxDelta);
        runFrame(delta, t.realNow());
        ++frames;
    }
    return frames;
}

void FrameLoop::reset() {
    g_animationHooks.clear();
    g_paced = false;
    g_inFrame = false;
    g_fixedSteps = 0;
    g_frames = 0;
    Time::reset();
}
