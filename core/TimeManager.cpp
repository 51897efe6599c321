/*
 * Advances a millisecond clock from the engine's real time and derives server time from a stored
 * offset. OnUpdate must run for the clock to move, while server time follows
 * Tool::m_startTimeMills and needs SetServerTimeMillis first.
 */
#include "core/TimeManager.h"

#include <chrono>
#include <cmath>

#include "core/Tool.h"
#include "engine/Time.h"

void TimeManager::OnUpdate(float deltaTime) {
    if (g_bTimePaused) return;
    if (m_fStartTime < 0.001) m_fStartTime = static_cast<double>(Tool::m_startTimeMills);
    const float now = Time::realtimeSinceStartup();
    // lastUpdatTime stands still during a pause, so the first update afterwards adds the whole
    // paused span.
    m_fDeltaSecondTime = now - lastUpdatTime;
    lastUpdatTime = now;
    m_fDeltaTime = static_cast<double>(m_fDeltaSecondTime * 1000.0f);
    m_fAccTime += m_fDeltaTime;
    // Truncated and wrapped to 32 bits (after about 49.7 days), never an out-of-range cast.
    const double whole = std::trunc(m_fAccTime);
    // A total of 4294967298 ms wraps to 2.
    const double wrapped = std::fmod(whole, 4294967296.0);
    m_uAccTime = static_cast<uint32_t>(wrapped < 0 ? wrapped + 4294967296.0 : wrapped);
}

void TimeManager::SetServerTimeMillis(uint64_t serverTime) {
    offsetTime = static_cast<int64_t>(static_cast<uint64_t>(Tool::m_startTimeMills) - serverTime);
}

int64_t TimeManager::GetServerTimeMillis() const {
    if (offsetTime == 0) return 0;
    // With stamp 1000 and server 1500 the offset is -500; at stamp 1200 this returns 1700.
    return static_cast<int64_t>(static_cast<uint64_t>(Tool::m_startTimeMills) -
                                static_cast<uint64_t>(offsetTime));
}

int TimeManager::GetTime1970() {
    const auto since = std::chrono::system_clock::now().time_since_epoch();
    return static_cast<int>(std::chrono::duration_cast<std::chrono::seconds>(since).count());
}
