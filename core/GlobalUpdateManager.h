#pragma once
// The frame hub: the one component that takes the engine's frame, late, fixed-step, pause, focus,
// quit and low-memory callbacks for the managers and drives them in a fixed order. Owns the
// switches the scripts set (low-update mode, pause, time scale), the normal start of the
// remaining managers, the reload of the script side and the quit order. Main thread only.
#include <cstdint>
#include <functional>
#include <string_view>

#include "core/MonoSingleton.h"
#include "engine/Routine.h"

namespace Saroq {

class GlobalUpdateManager : public MonoSingleton<GlobalUpdateManager> {
    ENGINE_COMPONENT(GlobalUpdateManager)

public:
    static constexpr float TIME = 0.03f;  // the low-update step, seconds

    bool bOpenLowUpdate = false;
    // Whether the current frame ran the manager updates (the last frame that was not paused);
    // false until the first updating frame (and again after an engine reset).
    static inline bool bUpdate = false;
    float deltatime = 0;
    float unscaledDeltaTime = 0;
    float interval = 0;
    float unscaleinterval = 0;
    bool scoketConnectFail = false;
    float check_interval = 0;
    bool start_check = false;
    bool isPause = false;
    float timescale = 1;

    void Init() override;

    void NormalStartGame();
    void ReloadGame();
    void ReloadManger(uint32_t id);
    void SetPause(bool value) { isPause = value; }
    bool GetPause() const { return isPause; }
    void SetTimeScale(float value);
    float GetTimeScale() const { return timescale; }
    void SetIsPingConnect(bool value);
    float DeltaTime() const { return deltatime; }
    float UscaledDeltaTime() const { return unscaledDeltaTime; }
    void OnApplicationLowMemory();
    void OnApplicationQuit();

    // The step bodies, also run by the engine hooks below.
    void FrameStep();
    void LateStep();
    void FixedStep();

    // The hub's current unscaled delta, 0 while there is no hub (never creates one).
    static float CurrentUnscaledDeltaTime() {
        GlobalUpdateManager* g = mInstance.get();
        return g ? g->unscaledDeltaTime : 0.0f;
    }
    static bool IsCreated() { return mInstance.get() != nullptr; }

    // Called before each manager the frame step updates, with its name and delta (tests and
    // tools trace the order with it; null in the client).
    static inline std::function<void(std::string_view, float)> traceStep;
    // Called after each manager the frame step updates, with its name and the steady-clock
    // nanoseconds its update took (the client's frame report; null otherwise, and then no clock
    // is read).
    static inline std::function<void(std::string_view, int64_t)> stepCost;

    void onFrame() override { FrameStep(); }
    void onLateFrame() override { LateStep(); }
    void onFixedStep() override { FixedStep(); }
    void onPause(bool pauseStatus) override;
    void onFocus(bool isFocus) override;
    void onQuit() override { OnApplicationQuit(); }
    void onDestroyed() override;

private:
    Routine ReloadRoutine();
    void UpdateManagers();
    int m_lowMemoryListener = 0;
};

}  // namespace Saroq
