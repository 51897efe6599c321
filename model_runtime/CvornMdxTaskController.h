#pragma once
// What the two task controllers on the layered animation component share: the layered component
// they put on their own object, the readiness routine that waits for its first run, the editing of
// its per-layer state lists, the template's configuration (states and default action, applied
// once the component exists) and the running of request callbacks, which may clear the queues or
// destroy the model.
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/Component.h"
#include "engine/Routine.h"
#include "model_runtime/CvornMdxAnimCtrl.h"
#include "model_runtime/ICvornMdxInterface.h"

class CvornMdxTaskController : public Behaviour, public ICvornMdxInterface {
public:
    CvornMdxTaskController() = default;
    // A template copy keeps the template's configuration and starts without component or queue
    // state of its own.
    CvornMdxTaskController(const CvornMdxTaskController& other);

    WeakRef<CvornMdxAnimCtrl> m_ndxAnimCtrl;
    bool m_beReadyToUse = false;

    // The template's states (clip, name) and default action, handed over at creation.
    std::vector<std::pair<WeakRef<AnimationClip>, std::string>> m_TemplateStates;
    std::string m_TemplateDefault;

    bool beReadyToUse() override { return m_beReadyToUse; }

    void onCreated() override;
    void onStarted() override;
    void onEnabled() override;

protected:
    CvornMdxAnimCtrl* Ctrl() const { return m_ndxAnimCtrl.get(); }
    // The layered component of the object (one a template copy brought along is taken over), added
    // when missing.
    CvornMdxAnimCtrl* TakeComponent();
    // Gives layer's state list Count empty entries (a negative count is refused with an error).
    void SetListCount(size_t layer, int32_t Count);
    // Stores (clip, name) at entry index of layer's list, growing the list to hold it.
    void SetListEntry(size_t layer, int32_t index, AnimationClip* clip, const std::string& name);
    // Runs and clears one callback of a request. False when the callback changed the queues or
    // destroyed this controller: the caller must not touch the request again.
    bool RunCallback(SPlayTask* task, SPlayTask::AnimCallBack SPlayTask::*which);

    // Bumped by every change of a queue, so a callback that changed one is noticed.
    uint64_t m_queueVersion = 0;

private:
    Routine WaitReady();
    RoutineHandle m_waitRoutine;
    bool m_started = false;
};
