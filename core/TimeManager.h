#pragma once
// The game clock (milliseconds of the engine's real time since start-up, advanced once per
// updating frame) and the server time (the frame stamp corrected by the offset calibrated from
// the gate server's time).
#include <cstdint>

#include "core/SignleBase.h"

class TimeManager : public SignleBase<TimeManager> {
public:
    void OnUpdate(float deltaTime) override;

    double elapsed() const { return m_fAccTime; }
    // The game clock as a wrapping 32-bit millisecond counter.
    uint32_t elapsed_u32() const { return m_uAccTime; }
    double delta() const { return m_fDeltaTime; }
    float delta_second() const { return m_fDeltaSecondTime; }

    // Calibrates against the server's epoch milliseconds at the current frame stamp.
    void SetServerTimeMillis(uint64_t serverTime);
    // The server's epoch milliseconds now (moves with the frame stamp); 0 until calibrated.
    int64_t GetServerTimeMillis() const;
    uint32_t GetServerTimeMillisU32() const { return static_cast<uint32_t>(GetServerTimeMillis()); }
    // Whole seconds since 1970-01-01 UTC by the wall clock at the call.
    static int GetTime1970();

    bool g_bTimePaused = false;  // while true, updates change nothing
    uint32_t m_uAccTime = 0;
    double m_fAccTime = 0;
    double m_fDeltaTime = 0;
    double m_fStartTime = 0;  // frame stamp at the first update
    float m_fDeltaSecondTime = 0;
    float lastUpdatTime = 0;  // engine real time at the last update
    int64_t offsetTime = 0;   // local minus server milliseconds; 0 = not calibrated
};
