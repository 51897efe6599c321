/*
 * Readies the layered animation component for a task controller and guards the callbacks of its
 * requests. Creation initialises the controller, then replays the template's states and default
 * action through its virtual setters; start begins a frame-by-frame wait that raises the ready
 * flag. The list editors write into the component's per-layer lists, and the callback runner
 * compares the shared queue version to tell its caller whether the request may still be used.
 */
#include "model_runtime/CvornMdxTaskController.h"

#include "core/Logger.h"
#include "engine/SceneObject.h"

CvornMdxTaskController::CvornMdxTaskController(const CvornMdxTaskController& o)
    : Behaviour(o), m_TemplateStates(o.m_TemplateStates), m_TemplateDefault(o.m_TemplateDefault) {}

CvornMdxAnimCtrl* CvornMdxTaskController::TakeComponent() {
    SceneObject* obj = sceneObject();
    if (!obj) return nullptr;
    CvornMdxAnimCtrl* c = obj->get<CvornMdxAnimCtrl>();
    if (!c) c = obj->add<CvornMdxAnimCtrl>();
    m_ndxAnimCtrl = c;
    return c;
}

void CvornMdxTaskController::onCreated() {
    oninitial();
    if (!m_TemplateStates.empty()) {
        SetStatesCount(static_cast<int32_t>(m_TemplateStates.size()));
        for (size_t i = 0; i < m_TemplateStates.size(); ++i)
            AddState(static_cast<int32_t>(i), m_TemplateStates[i].first.get(), m_TemplateStates[i].second);
    }
    if (!m_TemplateDefault.empty()) SetDefaultAnim(m_TemplateDefault);
}

void CvornMdxTaskController::onStarted() {
    // Set before the wait begins. An enable that comes before the start finds it false, so it does
    // not launch a second routine.
    m_started = true;
    m_waitRoutine = startRoutine(WaitReady());
}

void CvornMdxTaskController::onEnabled() {
    // The routine stops with a disable; one disabled before it was ready waits again.
    if (m_started && !m_beReadyToUse) m_waitRoutine = startRoutine(WaitReady());
}

Routine CvornMdxTaskController::WaitReady() {
    while (true) {
        CvornMdxAnimCtrl* c = Ctrl();
        if (c && c->ReadyToUse()) break;
        co_await Wait::nextFrame();
    }
    m_beReadyToUse = true;
}

void CvornMdxTaskController::SetListCount(size_t layer, int32_t Count) {
    CvornMdxAnimCtrl* c = Ctrl();
    if (!c || layer >= c->m_StatesList.size()) return;
    if (Count < 0) {
        Logger::LogError("SetStatesCount: a state count cannot be negative ({0}); the list is kept", Count);
        return;
    }
    // Replaces the whole list, so earlier entries are lost; a count of 0 leaves a list that exists
    // but is empty.
    c->m_StatesList[layer].states = std::vector<EditorState>(static_cast<size_t>(Count));
}

void CvornMdxTaskController::SetListEntry(size_t layer, int32_t index, AnimationClip* clip,
                                          const std::string& name) {
    CvornMdxAnimCtrl* c = Ctrl();
    if (!c || layer >= c->m_StatesList.size()) return;
    if (index < 0) {
        Logger::LogError("AddState: a state index cannot be negative ({0}); {1} is left out", index, name);
        return;
    }
    auto& states = c->m_StatesList[layer].states;
    // The list may be absent, not merely empty, and must exist before its size is read. With 2
    // entries, index 4 then resizes it to 5.
    if (!states) states.emplace();
    // Growing leaves empty entries between, as SetStatesCount makes them.
    if (static_cast<size_t>(index) >= states->size()) states->resize(static_cast<size_t>(index) + 1);
    EditorState e;
    e.clip = clip;
    e.name = name;
    (*states)[static_cast<size_t>(index)] = std::move(e);
}

bool CvornMdxTaskController::RunCallback(SPlayTask* task, SPlayTask::AnimCallBack SPlayTask::*which) {
    if (!(task->*which)) return true;
    // Moved out first: the callback may clear the queue, which frees the request.
    SPlayTask::AnimCallBack cb = std::move(task->*which);
    task->*which = nullptr;
    // Copied, since the request that owns the name may be freed while the callback runs.
    const std::string action = task->strActionName;
    const uint64_t version = m_queueVersion;
    WeakRef<CvornMdxTaskController> self(this);
    cb(action);
    // self is tested first: once the controller is destroyed, m_queueVersion must not be read. A
    // version that went from 7 to 8 also gives false.
    return self && m_queueVersion == version;
}
