/*
 * Holds the application-wide flags and launcher options in one static State and passes events on
 * to components and listeners. Pause and focus changes go to live components that are active and
 * enabled, quitting to every created component that still exists. Quitting takes two steps:
 * requestQuit only sets a flag, and runQuitHooks later marks the quit and calls the hooks. reset
 * puts the State back to its defaults and drops the listeners.
 */
#include "engine/Application.h"

#include <algorithm>
#include <vector>

#include "engine/Component.h"
#include "engine/ComponentLifecycle.h"
#include "engine/EngineLog.h"

namespace {
struct State {
    bool paused = false;
    bool focused = true;
    bool quitRequested = false;
    bool quit = false;
    bool runInBackground = false;
    int sleepTimeout = static_cast<int>(SleepTimeout::SystemSetting);
    int targetFrameRate = -1;
    AllowedOrientations orientations;
    std::vector<std::string> openedUrls;
};
State g_state;

struct LowMemoryListener {
    int id;
    std::function<void()> fn;
};
std::vector<LowMemoryListener> g_lowMemory;
// Not put back by reset, so an id handed out before a reset cannot remove a listener added after
// it.
int g_nextId = 1;

// Every component of the list, held weakly so a hook may destroy others.
std::vector<WeakRef<Component>> snapshot(HookList& list) {
    std::vector<WeakRef<Component>> out;
    out.reserve(list.size());
    list.forEach([&](Component* c) { out.emplace_back(c); });
    return out;
}
}  // namespace

void Application::setPaused(bool paused) {
    g_state.paused = paused;
    for (auto& ref : snapshot(ComponentLifecycle::live())) {
        Component* c = ref.get();
        // Both tests are made when the component's turn comes: one destroyed or disabled by an
        // earlier hook is skipped. Calling setPaused again with the same value sends the hook
        // again.
        if (c && c->isActiveAndEnabled()) c->invokeHook("pause", [c, paused] { c->onPause(paused); });
    }
}

bool Application::isPaused() {
    return g_state.paused;
}

void Application::setFocused(bool focused) {
    g_state.focused = focused;
    for (auto& ref : snapshot(ComponentLifecycle::live())) {
        Component* c = ref.get();
        if (c && c->isActiveAndEnabled()) c->invokeHook("focus", [c, focused] { c->onFocus(focused); });
    }
}

bool Application::isFocused() {
    return g_state.focused;
}

void Application::requestQuit() {
    g_state.quitRequested = true;
}
bool Application::quitRequested() {
    return g_state.quitRequested;
}
bool Application::hasQuit() {
    return g_state.quit;
}

void Application::runQuitHooks() {
    if (g_state.quit) return;
    // Set before the hooks run, so a hook that leads back here returns at once and none is called
    // twice.
    g_state.quit = true;
    for (auto& ref : snapshot(ComponentLifecycle::created())) {
        Component* c = ref.get();
        if (c) c->invokeHook("quit", [c] { c->onQuit(); });
    }
}

int Application::addLowMemoryListener(std::function<void()> fn) {
    int id = g_nextId++;
    g_lowMemory.push_back({id, std::move(fn)});
    return id;
}

void Application::removeLowMemoryListener(int id) {
    g_lowMemory.erase(std::remove_if(g_lowMemory.begin(), g_lowMemory.end(),
                                     [id](const LowMemoryListener& l) { return l.id == id; }),
                      g_lowMemory.end());
}

void Application::raiseLowMemory() {
    // Runs over a copy, since a listener may add or remove listeners. One removed during the round
    // is still called in it; one added waits for the next.
    auto copy = g_lowMemory;
    for (auto& l : copy) {
        try {
            l.fn();
        } catch (const std::exception& e) {
            EngineLog::exception(e.what(), "low-memory listener");
        } catch (...) {
            EngineLog::exception("unknown exception", "low-memory listener");
        }
    }
}

void Application::setRunInBackground(bool on) {
    g_state.runInBackground = on;
}
bool Application::runInBackground() {
    return g_state.runInBackground;
}
void Application::setSleepTimeout(int value) {
    g_state.sleepTimeout = value;
}
int Application::sleepTimeout() {
    return g_state.sleepTimeout;
}
void Application::setTargetFrameRate(int fps) {
    g_state.targetFrameRate = fps;
}
int Application::targetFrameRate() {
    return g_state.targetFrameRate;
}
void Application::setAllowedOrientations(const AllowedOrientations& o) {
    g_state.orientations = o;
}
const AllowedOrientations& Application::allowedOrientations() {
    return g_state.orientations;
}

void Application::openURL(const std::string& url) {
    g_state.openedUrls.push_back(url);
    // The 257th address pushes out the oldest, and the rest stay in call order.
    if (g_state.openedUrls.size() > 256) g_state.openedUrls.erase(g_state.openedUrls.begin());
}

const std::vector<std::string>& Application::openedURLs() {
    return g_state.openedUrls;
}

void Application::reset() {
    g_state = State{};
    g_lowMemory.clear();
}
