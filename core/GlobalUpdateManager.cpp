/*
 * Drives the managers from the engine's frame, late, fixed, pause and quit events. FrameStep
 * gathers elapsed time and decides whether this frame updates the managers; if so, UpdateManagers
 * runs them in a fixed order with one shared delta. bUpdate carries that decision to LateStep, and
 * deltatime carries the time. A reload runs as a routine that tears down assets and file lists,
 * waits for new ones, then restarts Lua and the managers that depend on them. OnApplicationQuit
 * shuts the managers down in order and ends with the background workers.
 */
#include "core/GlobalUpdateManager.h"

#include <chrono>

#include "battle/BattleCGameInterfaceManager.h"
#include "battle/GameSceneManager.h"
#include "battle/GameVideoManager.h"
#include "core/CSharpCallLuaUtil.h"
#include "core/DataConfigManager.h"
#include "core/LoggerHelper.h"
#include "core/LuaManager.h"
#include "core/TimeEventControl.h"
#include "core/TimeManager.h"
#include "core/Tool.h"
#include "effects/CEffectManager.h"
#include "effects/DynamicCullingSystem.h"
#include "engine/Application.h"
#include "engine/Engine.h"
#include "engine/Time.h"
#include "engine/WebRequest.h"
#include "model_format/XFileAssetManager.h"
#include "net/CommonManager.h"
#include "net/GameSocketManager.h"
#include "net/MessageCenter.h"
#include "platform/PlatformManager.h"
#include "platform/SoundManager.h"
#include "resources/AssetsManager.h"
#include "resources/AtlasManager.h"
#include "resources/FileCacheHelper.h"
#include "resources/FileInfoHandle.h"
#include "resources/FileSystemHelper.h"
#include "resources/LoadManager.h"
#include "units/ClientCharacterManager.h"

namespace Saroq {

namespace {
// A reset engine starts as a fresh program would: no frame has updated the managers yet.
const bool kUpdateFlagReset = (Engine::addResetHook([] { GlobalUpdateManager::bUpdate = false; }), true);

// The unqualified name of M, taken from the compiler's own spelling of this function.
template <class M>
std::string_view TypeName() {
    // For a text holding "[with M = Saroq::SoundManager; ...]" the view is cut after "M = ", ended
    // at the first ";" or "]", then stripped up to the last "::", leaving "SoundManager". The view
    // points into the function's static text, so it stays valid after the return.
    std::string_view f = __PRETTY_FUNCTION__;
    f.remove_prefix(f.find("M = ") + 4);
    f = f.substr(0, f.find_first_of(";]"));
    const size_t colon = f.rfind("::");
    return colon == std::string_view::npos ? f : f.substr(colon + 2);
}

// The trace names the type whose update runs, so it shows what was called, not a label.
template <class M>
inline void Step(M* m, float delta) {
    if (GlobalUpdateManager::traceStep) [[unlikely]]
        GlobalUpdateManager::traceStep(TypeName<M>(), delta);
    // Only Update lies between the two clock readings, so the cost of the trace hook is not
    // counted. The early return keeps the manager from being updated twice.
    if (GlobalUpdateManager::stepCost) [[unlikely]] {
        const auto start = std::chrono::steady_clock::now();
        m->Update(delta);
        GlobalUpdateManager::stepCost(TypeName<M>(), std::chrono::duration_cast<std::chrono::nanoseconds>(
                                                         std::chrono::steady_clock::now() - start)
                                                         .count());
        return;
    }
    m->Update(delta);
}
}  // namespace

void GlobalUpdateManager::Init() {
    MonoSingleton<GlobalUpdateManager>::Init();
    deltatime = 0;
    bUpdate = false;
    start_check = true;
    Tool::InitStartTimeMillis();
    MessageCenter::Instance()->Startup();
    // The listener captures nothing and looks the instance up when it fires, so an event without a
    // live manager does nothing.
    m_lowMemoryListener = Application::addLowMemoryListener([] {
        if (GlobalUpdateManager* g = mInstance.get()) g->OnApplicationLowMemory();
    });
}

void GlobalUpdateManager::onDestroyed() {
    // Zero means no listener is registered, so a repeated call removes nothing.
    if (m_lowMemoryListener) Application::removeLowMemoryListener(m_lowMemoryListener);
    m_lowMemoryListener = 0;
}

void GlobalUpdateManager::FrameStep() {
    LuaManager* lua = LuaManager::Instance();
    // Paused frames return before any time is added to the intervals, so the first frame after a
    // pause does not receive the paused time as one large delta. Lua still gets its input and a
    // zero-length update, and bUpdate keeps its last value.
    if (isPause) {
        deltatime = 0;
        unscaledDeltaTime = 0;
        lua->InputUpdate();
        lua->Update(0);
        ClientCharacterManager::Instance()->UpdateValueChangeToLua();
        Step(DynamicCullingSystem::Instance(), 0.0f);
        return;
    }
    lua->InputUpdate();

    const float frameDelta = Time::deltaTime();
    check_interval += frameDelta;
    // The check sits before the low-update gate, so it also runs on frames that skip the managers.
    // With frames of 0.125 s it fires on the third, at 0.375, and the excess is dropped. While
    // GameVideoManager::bDrive is set the connection is not checked, yet the interval still
    // restarts.
    if (static_cast<double>(check_interval) >= 0.3 && start_check) {
        if (!GameVideoManager::bDrive) GameSocketManager::Instance()->CheckNet();
        check_interval = 0;
    }
    interval += frameDelta;
    unscaleinterval += Time::unscaledDeltaTime();
    Tool::InitStartTimeMillis();

    // A skipped frame keeps its time in interval. If TIME were 0.04, frames of 0.016 s would give
    // 0.016 and 0.032, both skipped, then 0.048, when the managers run once with the full 0.048
    // and no time is lost.
    if (bOpenLowUpdate && interval < TIME) {
        bUpdate = false;
        return;
    }
    deltatime = interval;
    unscaledDeltaTime = unscaleinterval;
    interval = 0;
    unscaleinterval = 0;
    bUpdate = true;
    UpdateManagers();
}

void GlobalUpdateManager::UpdateManagers() {
    // The copy gives all managers the same delta even if one of them changes deltatime on the way.
    // The order matters: character and battle updates come before Lua's in the same frame, and
    // culling comes last.
    const float d = deltatime;
    Step(TimeManager::Instance(), d);
    Step(TimeEventControl::Instance(), d);
    Step(XFileAssetManager::Instance(), d);
    Step(GameVideoManager::Instance(), d);
    Step(MessageCenter::Instance(), d);
    Step(CommonManager::Instance(), d);
    Step(ClientCharacterManager::Instance(), d);
    Step(BattleCGameInterfaceManager::Instance(), d);
    Step(LuaManager::Instance(), d);
    Step(CEffectManager::Instance(), d);
    Step(GameSceneManager::Instance(), d);
    Step(SoundManager::Instance(), d);
    Step(DynamicCullingSystem::Instance(), d);
}

// Characters get their late update on every frame, including skipped and paused ones; the battle
// interface and Lua follow only when bUpdate is set.
void GlobalUpdateManager::LateStep() {
    ClientCharacterManager::Instance()->LateUpdate();
    if (bUpdate) {
        BattleCGameInterfaceManager::Instance()->LateUpdate(deltatime);
        LuaManager::Instance()->LateUpdate();
    }
}

void GlobalUpdateManager::FixedStep() {
    // Lua receives a clock reading here, not a step length, and 0 while paused. The file system's
    // update goes on during a pause.
    LuaManager::Instance()->FixedUpdate(isPause ? 0.0f : Time::fixedUnscaledTime());
    FileSystemHelper::Instance()->FixedUpdate();
}

// The event is only passed on: isPause is not set here, so this call by itself does not put
// FrameStep on its paused branch.
void GlobalUpdateManager::onPause(bool pauseStatus) {
    LuaManager::Instance()->OnApplicationPause(pauseStatus);
}

void GlobalUpdateManager::onFocus(bool isFocus) {
    LuaManager::Instance()->OnApplicationFocus(isFocus);
}

void GlobalUpdateManager::OnApplicationLowMemory() {
    CSharpCallLuaUtil::CallLuaFuncation(eGameLUAInteractionType::eOnApplicationLowMemory);
}

void GlobalUpdateManager::SetTimeScale(float value) {
    // Outside drive mode any request becomes 1, so asking for 2 applies and stores 1; in drive
    // mode it applies and stores 2.
    timescale = GameVideoManager::bDrive ? value : 1.0f;
    Time::setTimeScale(timescale);
}

void GlobalUpdateManager::SetIsPingConnect(bool value) {
    CommonManager::Instance()->SetIsPingConnect(value);
}

// Of these steps, ReloadManger repeats only InitShader.
void GlobalUpdateManager::NormalStartGame() {
    CEffectManager::Instance()->StartUp();
    DataConfigManager::Instance()->Startup();
    CommonManager::Instance()->LoadUndueString("undueword.txt");
    XFileAssetManager::Instance()->StartUp();
    LoadManager::Instance()->m_maxDownloadNum = 5;
    AssetsManager::Instance()->InitShader();
    GameVideoManager::Instance()->Startup();
}

void GlobalUpdateManager::ReloadGame() {
    startRoutine(ReloadRoutine());
}

Routine GlobalUpdateManager::ReloadRoutine() {
    // Waiting for the end of the frame lets the caller and the rest of this frame finish before
    // the managers they use are torn down.
    co_await Wait::endOfFrame();
    SoundManager::Instance()->Destroy();
    AssetsManager::Instance()->Clear();
    FileSystemHelper::Instance()->Destory();
    FileSystemHelper::Instance()->InitConfig();
    co_await Wait::endOfFrame();
    while (!FileSystemHelper::Instance()->IsReady()) co_await Wait::endOfFrame();
    co_await AssetsManager::Instance()->InitAsste();
    // The restart is handed to the event timer instead of running inside this routine. The
    // instance is looked up again when the event fires, since the manager may be gone by then.
    TimeEventControl::Instance()->AddFramesEvent(1, [](uint32_t id) {
        if (GlobalUpdateManager* g = mInstance.get()) g->ReloadManger(id);
    });
}

void GlobalUpdateManager::ReloadManger(uint32_t) {
    LuaManager* lua = LuaManager::Instance();
    lua->Restart();
    lua->StartGame();
    lua->StartHotfix(false);
    AtlasManager::Instance()->Startup();
    SoundManager::Instance()->StartUp();
    AssetsManager::Instance()->InitShader();
}

// Lua quits after the character, scene, effect, sound and battle managers, so it is still there
// while they shut down.
void GlobalUpdateManager::OnApplicationQuit() {
    TimeManager::Instance()->OnApplicationQuit();
    TimeEventControl::Instance()->OnApplicationQuit();
    MessageCenter::Instance()->OnApplicationQuit();
    CommonManager::Instance()->OnApplicationQuit();
    ClientCharacterManager::Instance()->OnApplicationQuit();
    GameSceneManager::Instance()->OnApplicationQuit();
    CEffectManager::Instance()->OnApplicationQuit();
    SoundManager::Instance()->OnApplicationQuit();
    BattleCGameInterfaceManager::Instance()->OnApplicationQuit();
    DynamicCullingSystem::Instance()->OnApplicationQuit();
    LuaManager::Instance()->OnApplicationQuit();
    GameSocketManager::Instance()->OnApplicationQuit();
    LoggerHelper::Instance()->OnApplicationQuit();
    DataConfigManager::Instance()->OnApplicationQuit();
    FileCacheHelper::OnApplicationQuit();
    // Last, the workers no manager joins on its own: downloads, the engine's transfers and the
    // scripts' file saves (those finish; the others are cut short).
    if (LoadManager::isCreate()) LoadManager::Instance()->StopDownloads();
    WebRequest::ShutDownTransfers();
    FileInfoHandle::WaitForSaves();
    // Reported last, once the pending saves have been waited for.
    PlatformManager::ReportExitGame();
}

}  // namespace Saroq
