#pragma once
// One-shot callbacks after seconds of the engine's real time or after a number of engine frames.
// Each gets an id (1 to 32,766) to cancel it by, and receives that id when it runs. Timers run
// inside the frame hub's update, on the main thread.
//
// While the timers of a pass fire, each due event leaves its list before its callback runs, and
// the pass looks for the next due event afresh after every callback. So a callback may remove
// itself (a no-op: it is already firing) or any other timer, or add timers, without the pass
// skipping or repeating a neighbour. Timers added during a pass wait for a later pass. A callback
// that throws ends the update; its event is gone, its id freed, and the others stay scheduled.
#include <cstdint>
#include <deque>
#include <functional>

#include "core/IDHelper.h"
#include "core/Singleton.h"

class TimeEventControl : public Singleton<TimeEventControl> {
public:
    enum class TimeEventType { None = 0, Time = 1, Frames = 2 };

    struct TimeEvent {
        TimeEventType eventType = TimeEventType::None;
        float delay = 0;  // seconds (Time) or frames (Frames)
        std::function<void(uint32_t)> timeAction;
        float startDelay = 0;  // real time or frame counter at creation
        uint32_t signId = 0;
        uint64_t serial = 0;  // order of creation
        float EndTime() const { return startDelay + delay; }
    };

    // The id, or 0 (nothing scheduled, logged) when all 32,766 ids are pending.
    uint32_t AddTimeEvent(float time, std::function<void(uint32_t)> timeAction);
    uint32_t AddFramesEvent(int count, std::function<void(uint32_t)> timeAction);
    // True when a pending timer had the id; false for ids that fired, are firing or never were.
    bool RemoveEvent(uint32_t signid);
    void OnUpdate(float deltaTime) override;

    size_t PendingCount() const { return timeEvents.size() + framesEvents.size(); }

    IDHelper m_idHelper{0x7FFF};
    std::deque<TimeEvent> timeEvents;  // ascending EndTime, equal ones in the order added
    float nextUpdateTime = -1;         // -1 only while timeEvents is empty
    std::deque<TimeEvent> framesEvents;
    float nextFrameCount = -1;

private:
    friend class Singleton<TimeEventControl>;
    TimeEventControl() = default;

    uint32_t Add(std::deque<TimeEvent>& list, float& next, TimeEventType type, float delay, float start,
                 bool wholeFrames, std::function<void(uint32_t)> action);
    void RunList(std::deque<TimeEvent>& list, float& next, float now, bool wholeFrames);
    static float NextCheck(const std::deque<TimeEvent>& list, bool wholeFrames);

    uint64_t m_serial = 0;
};
