#pragma once
// The queue step the whole-body drivers share (the legacy-animation one and the GPU-skinned one),
// run once the current action has ended: a looping head holds the queue (its hold callback runs);
// a held head waits for its end time, then gives way to the default loop; any other head is taken
// off once it has started and the next request starts, or, with none left, the default action
// loops when the driver has it (`hasDefault`, asked only then).
#include <cstdint>

#include "engine/Time.h"
#include "model_runtime/SPlayTask.h"

template <class Driver, class HasDefault>
void AdvanceDriverQueue(Driver& d, HasDefault hasDefault) {
    SPlayTask* head = d.Head();
    if (head && head->bLoopPlay) {
        if (head->IsHoldMode()) d.RunCallback(head, &SPlayTask::_CallBack);
        return;
    }
    if (head && head->IsHoldMode()) {
        if (!d.RunCallback(head, &SPlayTask::_CallBack)) return;
        if (Time::time() > head->dwEndTimes) {
            d.m_TaskManager->RemoveCurrAnim();
            ++d.m_queueVersion;
            d.PlayDefaultLoop();
        }
        return;
    }
    if (head) {
        if (!d.RunCallback(head, &SPlayTask::_CallBack)) return;
        if (head->strActionName != d.currentAnim) return;  // not started yet
    }
    d.m_TaskManager->RemoveCurrAnim();
    ++d.m_queueVersion;
    if (SPlayTask* next = d.Head()) {
        d.StartTask(next);
        return;
    }
    if (d.currentAnim != d.KDefaultStateName && hasDefault()) d.PlayDefaultLoop();
}
