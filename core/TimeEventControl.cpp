/*
 * Schedules one-shot callbacks in two lists sorted by end time, one in seconds and one in frames,
 * with the same code serving both. Add inserts an event and lowers the list's next-check value;
 * RunList compares the clock with that value to skip a list with nothing due. RemoveEvent and
 * RunList recompute it from the front of the list. Both lists draw ids from m_idHelper.
 */
#include "core/TimeEventControl.h"

#include <algorithm>
#include <cmath>

#include "core/Logger.h"
#include "engine/Time.h"

float TimeEventControl::NextCheck(const std::deque<TimeEvent>& list, bool wholeFrames) {
    if (list.empty()) return -1;
    const float end = list.front().EndTime();
    return wholeFrames ? std::trunc(end) : end;
}

uint32_t TimeEventControl::Add(std::deque<TimeEvent>& list, float& next, TimeEventType type, float delay,
                               float start, bool wholeFrames, std::function<void(uint32_t)> action) {
    const uint32_t id = m_idHelper.GetID();
    // Without an id nothing is inserted and the next-check value stays as it was.
    if (id == 0) {
        Logger::LogError("TimeEventControl: no free timer id, timer not scheduled");
        return 0;
    }
    TimeEvent ev;
    ev.eventType = type;
    ev.delay = delay;
    ev.timeAction = std::move(action);
    ev.startDelay = start;
    ev.signId = id;
    // Unlike an id, a serial is not handed out again, so RunList can tell events added during a
    // pass from older ones.
    ev.serial = ++m_serial;
    const float end = ev.EndTime();
    // upper_bound places a new event behind those with the same end: into ends 3, 5, 5 a new 5
    // goes last.
    auto at = std::upper_bound(list.begin(), list.end(), end,
                               [](float e, const TimeEvent& x) { return e < x.EndTime(); });
    list.insert(at, std::move(ev));
    const float check = wholeFrames ? std::trunc(end) : end;
    if (next == -1 || check < next) next = check;
    return id;
}

uint32_t TimeEventControl::AddTimeEvent(float time, std::function<void(uint32_t)> timeAction) {
    // A time of zero or less is due at once and fires on the next pass.
    return Add(timeEvents, nextUpdateTime, TimeEventType::Time, time, Time::realtimeSinceStartup(), false,
               std::move(timeAction));
}

uint32_t TimeEventControl::AddFramesEvent(int count, std::function<void(uint32_t)> timeAction) {
    return Add(framesEvents, nextFrameCount, TimeEventType::Frames, static_cast<float>(count),
               static_cast<float>(Time::frameCount()), true, std::move(timeAction));
}

bool TimeEventControl::RemoveEvent(uint32_t signid) {
    auto removeFrom = [&](std::deque<TimeEvent>& list, float& next, bool wholeFrames) {
        auto it =
            std::find_if(list.begin(), list.end(), [&](const TimeEvent& e) { return e.signId == signid; });
        if (it == list.end()) return false;
        list.erase(it);
        m_idHelper.UnRegister(signid);
        next = NextCheck(list, wholeFrames);
        return true;
    };
    // The frame list is searched only when the time list had no match.
    return removeFrom(timeEvents, nextUpdateTime, false) || removeFrom(framesEvents, nextFrameCount, true);
}

void TimeEventControl::RunList(std::deque<TimeEvent>& list, float& next, float now, bool wholeFrames) {
    // A non-empty list always has a real next-check value (an end time may itself be -1).
    if (list.empty() || now < next) return;
    const uint64_t passSerial = m_serial;  // timers added from here on wait for a later pass
    next = -1;
    // The destructor recomputes next on every way out, including a throwing callback, and
    // overwrites whatever Add stored during the pass.
    struct Restore {
        std::deque<TimeEvent>& list;
        float& next;
        bool wholeFrames;
        ~Restore() { next = NextCheck(list, wholeFrames); }
    } restore{list, next, wholeFrames};

    // With ends 3 and 5 and now at 4, the first fires and the loop stops at the second.
    for (;;) {
        // The earliest event that was pending when the pass began; the list is in end-time order,
        // so when it is not due yet, nothing older is.
        auto it = std::find_if(list.begin(), list.end(),
                               [&](const TimeEvent& e) { return e.serial <= passSerial; });
        if (it == list.end() || it->EndTime() > now) break;
        TimeEvent ev = std::move(*it);
        list.erase(it);
        // Releases the id after the callback returns or throws, not before it runs.
        struct FreeId {
            IDHelper& ids;
            uint32_t id;
            ~FreeId() { ids.UnRegister(id); }
        } freeId{m_idHelper, ev.signId};
        if (ev.timeAction) ev.timeAction(ev.signId);
    }
}

void TimeEventControl::OnUpdate(float deltaTime) {
    RunList(timeEvents, nextUpdateTime, Time::realtimeSinceStartup(), false);
    RunList(framesEvents, nextFrameCount, static_cast<float>(Time::frameCount()), true);
}
