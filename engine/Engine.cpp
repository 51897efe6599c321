/*
 * Tears the engine down in a fixed order: routines and objects first, then the services they may
 * use, and last the hooks of other layers.
 */
#include "engine/Engine.h"

#include <vector>

#include "engine/Application.h"
#include "engine/ComponentLifecycle.h"
#include "engine/DebugLines.h"
#include "engine/DevicePaths.h"
#include "engine/EngineLog.h"
#include "engine/FrameLoop.h"
#include "engine/Handheld.h"
#include "engine/Input.h"
#include "engine/Layers.h"
#include "engine/MainThread.h"
#include "engine/Object.h"
#include "engine/Preferences.h"
#include "engine/QualitySettings.h"
#include "engine/Routine.h"
#include "engine/Scene.h"
#include "engine/Screen.h"
#include "engine/SystemInfo.h"

namespace {
std::vector<std::function<void()>>& hooks() {
    static std::vector<std::function<void()>> h;
    return h;
}
}  // namespace

void Engine::reset() {
    MainThread::bindToCurrentThread();
    Routines::clearAll();
    Object::flushDestroys();
    Scene::destroyAll();
    // Repeated so that destroys queued while the scenes came down are carried out too.
    Object::flushDestroys();
    ComponentLifecycle::clearAll();
    MainThread::clearPosted();
    Routines::clearAll();
    Layers::reset();
    FrameLoop::reset();
    Application::reset();
    Preferences::unload();
    DevicePaths::reset();
    Screen::reset();
    Input::reset();
    SystemInfo::reset();
    Handheld::reset();
    QualitySettings::reset();
    DebugLines::clear();
    EngineLog::setEnabled(true);
    // Hooks stay registered and run again at the next reset. A hook must not add another, since
    // growing the vector would invalidate this loop.
    for (auto& h : hooks()) h();
}

void Engine::addResetHook(std::function<void()> hook) {
    hooks().push_back(std::move(hook));
}
