/*
 * Feeds one queue of action requests to the animation component and tracks what plays by name.
 * pushAnim sets the wrap mode, queues the request and starts it if nothing was waiting; onFrame
 * waits for the action named in currentAnim to finish, then repeats, freezes or replaces it. The
 * time, length and speed calls find the state again through that same name. oninitial has to run
 * first, because without the queue it creates, pushAnim and onFrame return at once.
 */
#include "model_runtime/CvornMdxAnimFull.h"

#include <cmath>

// The queue and currentAnim are not copied, so a clone needs its own oninitial before it accepts
// requests.
CvornMdxAnimFull::CvornMdxAnimFull(const CvornMdxAnimFull& o)
    : CvornMdxTaskController(o), KDefaultStateSpeed(o.KDefaultStateSpeed) {}

void CvornMdxAnimFull::oninitial() {
    if (CvornMdxAnimCtrl* c = TakeComponent()) {
        c->setPlayAutomatically(false);
        c->setLayers(1);
        c->m_AvatarMask = std::vector<std::shared_ptr<AvatarMask>>{std::make_shared<AvatarMask>()};
        c->m_StatesList = std::vector<EditorStateManager>(1);
    }
    m_TaskManager = std::make_unique<SPlayTaskManager>();
}

std::string CvornMdxAnimFull::DefaultName() const {
    CvornMdxAnimCtrl* c = Ctrl();
    return c ? c->KDefaultStateName() : std::string();
}

void CvornMdxAnimFull::SetDefaultAnim(const std::string& animname) {
    if (CvornMdxAnimCtrl* c = Ctrl()) c->setKDefaultStateName(animname);
}

std::unique_ptr<State> CvornMdxAnimFull::GetState(const std::string& statename) {
    CvornMdxAnimCtrl* c = Ctrl();
    return c ? c->GetState(statename, 0) : nullptr;
}

std::unique_ptr<State> CvornMdxAnimFull::GetCurrentState() {
    return currentAnim.empty() ? nullptr : GetState(currentAnim);
}

float CvornMdxAnimFull::getCurrentAnimTime() {
    std::unique_ptr<State> s = GetCurrentState();
    return s ? s->normalizedTime() : 0.0f;
}

float CvornMdxAnimFull::getAnimClipLength() {
    std::unique_ptr<State> s = GetCurrentState();
    return s ? s->length() : -1.0f;
}

bool CvornMdxAnimFull::PlayAnim(const std::string& AniName, bool, float Crossfadetime, int32_t, float speed) {
    CvornMdxAnimCtrl* c = Ctrl();
    // The state is looked up before currentAnim changes, so a failed request leaves the running
    // action's name in place.
    if (!c || AniName.empty() || !c->GetState(AniName, 0)) return false;
    currentAnim = AniName;
    if (Crossfadetime > 0.0f)
        c->CrossFade(0, AniName, Crossfadetime);
    else
        c->Play(0, AniName, speed);
    return true;
}

void CvornMdxAnimFull::pushAnim(std::unique_ptr<SPlayTask> task) {
    CvornMdxAnimCtrl* c = Ctrl();
    if (!task || !c || !m_TaskManager) return;
    std::unique_ptr<State> s = c->GetState(task->strActionName, 0);
    if (!s) return;
    // Set even when the request is refused below.
    s->setWrapMode(task->IsHoldMode() ? WrapMode::ClampForever : WrapMode::Once);
    // Tested before the push: with 0, 1 or 2 queued the request gets in; with 3 it is destroyed on
    // return.
    if (m_TaskManager->GetBodyAnimCount() > 2) return;
    if (task->strActionName == DefaultName()) KDefaultStateSpeed = task->fAnimSpeed;
    SPlayTask* raw = task.get();
    m_TaskManager->PushBodyAnim(std::move(task));
    ++m_queueVersion;
    // A count of 1 means the queue was empty, so the request at once replaces the default action,
    // which is played without being queued. Later ones wait for onFrame.
    if (m_TaskManager->GetBodyAnimCount() == 1)
        PlayAnim(raw->strActionName, false, raw->BlendSeconds(), 0, raw->PlaySpeed());
}

// The playing clip is left alone; once it is done, onFrame finds no head and returns to the
// default action.
void CvornMdxAnimFull::ClearTask(int32_t) {
    if (!m_TaskManager) return;
    m_TaskManager->clearBodyAnimTasks();
    ++m_queueVersion;
}

float CvornMdxAnimFull::getCurrentAnimSpeed() {
    std::unique_ptr<State> s = GetCurrentState();
    return s ? s->speed() : 1.0f;
}

void CvornMdxAnimFull::setCurrentAnimSpeed(float speed) {
    std::unique_ptr<State> s = GetCurrentState();
    if (!s || !std::isfinite(speed)) return;
    s->setSpeed(speed);
    if (s->name() == DefaultName()) KDefaultStateSpeed = speed;
}

void CvornMdxAnimFull::onFrame() {
    CvornMdxAnimCtrl* c = Ctrl();
    if (!m_beReadyToUse || !m_TaskManager || !c) return;
    if (!currentAnim.empty() && !c->CheckLayerStatesIsDone(currentAnim, 0)) return;
    if (SPlayTask* head = Head()) {
        if (!RunCallback(head, &SPlayTask::_CallBack)) return;
        // The head is not removed here, so requests behind it wait until the queue is cleared.
        if (head->bLoopPlay || head->IsHoldMode()) {
            // Held: the pose freezes; a looping request plays its clip again.
            if (head->IsHoldMode()) {
                if (std::unique_ptr<State> s = GetCurrentState()) s->setSpeed(0.0f);
            } else {
                c->Rewind(0);
            }
            return;
        }
    }
    // Also reached with an empty queue: a default action that has finished is started again below.
    m_TaskManager->RemoveCurrAnim();
    ++m_queueVersion;
    if (SPlayTask* next = Head())
        PlayAnim(next->strActionName, false, next->BlendSeconds(), 0, next->PlaySpeed());
    else
        PlayAnim(DefaultName(), false, 0.2f, 0, KDefaultStateSpeed);
}
