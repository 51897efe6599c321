/*
 * Plays whole-body actions from one queue of requests. pushAnim starts a request at once when it
 * is alone in the queue; otherwise onFrame waits until the clip named by currentAnim has ended and
 * then has the shared queue step move on. PlayAnim records the name that onFrame later watches, so
 * the two depend on each other. Pushes, clears and destruction raise m_queueVersion, because
 * request callbacks run in the middle of this work and may change the queue.
 */
#include "model_runtime/CvornAnimationFull.h"

#include <cmath>

#include "core/GlobalUpdateManager.h"
#include "engine/ClipState.h"
#include "engine/SceneObject.h"
#include "engine/Time.h"
#include "model_runtime/CVornManager.h"
#include "model_runtime/DriverQueueStep.h"

using Saroq::GlobalUpdateManager;

CvornAnimationFull::CvornAnimationFull()
    : LegacyAnimationDriver(true), m_TaskManager(std::make_unique<SPlayTaskManager>()) {}

CvornAnimationFull::CvornAnimationFull(const CvornAnimationFull& other)
    : LegacyAnimationDriver(other), m_TaskManager(std::make_unique<SPlayTaskManager>()) {}

CvornAnimationFull::~CvornAnimationFull() = default;

void CvornAnimationFull::oninitial() {
    m_ndxAnimCtrl = nullptr;
    Anim();
    // A queue that is already there is kept with whatever it holds.
    if (!m_TaskManager) m_TaskManager = std::make_unique<SPlayTaskManager>();
}

ClipState* CvornAnimationFull::GetCurrentState() {
    LegacyAnimation* a = Anim();
    return a && !currentAnim.empty() ? a->state(currentAnim) : nullptr;
}

// The channel argument is ignored, as this driver has only one body. True means that the animation
// component was there, not that it has a clip of this name.
bool CvornAnimationFull::PlayAnim(const std::string& AniName, bool NeedCrossfade, float Crossfadetime,
                                  int32_t, float speed, float begintime) {
    LegacyAnimation* a = Anim();
    if (!a) return false;
    if (!std::isfinite(speed)) speed = 1.0f;
    if (CVornManager* m = Model()) {
        // The refresh may destroy this driver, so the weak reference is tested before any member
        // is touched again.
        WeakRef<CvornAnimationFull> self(this);
        m->SetShowOrHideRefresh(AniName);
        if (!self) return false;
    }
    currentAnim = AniName;
    if (ClipState* s = a->state(AniName)) {
        s->setSpeed(speed);
        // The start is a fraction of the clip: 0.5 begins halfway through. A non-finite value
        // leaves the clip's time as it is.
        if (std::isfinite(begintime)) s->setNormalizedTime(begintime);
    }
    if (NeedCrossfade)
        a->crossFade(AniName, Crossfadetime);
    else
        a->play(AniName);
    return true;
}

bool CvornAnimationFull::StartTask(SPlayTask* task) {
    LegacyAnimation* a = Anim();
    if (!a) return false;
    if (ClipState* s = a->state(task->strActionName))
        s->setWrapMode(task->bLoopPlay ? WrapMode::Loop : WrapMode::ClampForever);
    // After a false result the task may already be gone, so it must not be read again.
    if (!RunCallback(task, &SPlayTask::_CallBegin)) return false;
    // A blend of 0 cuts straight to the action; 0.2 fades to it over 0.2 seconds.
    const float blend = task->BlendSeconds();
    PlayAnim(task->strActionName, blend != 0.0f, blend, 0, task->PlaySpeed(), task->dwStartTime);
    return true;
}

void CvornAnimationFull::pushAnim(std::unique_ptr<SPlayTask> task) {
    if (!task || !m_TaskManager) return;
    LegacyAnimation* a = Anim();
    if (!a || !a->state(task->strActionName)) return;
    // At most three requests wait here, the playing one included: with 2 queued a third is taken,
    // with 3 the next is dropped.
    if (m_TaskManager->GetBodyAnimCount() > 2) return;
    SPlayTask* raw = task.get();
    m_TaskManager->PushBodyAnim(std::move(task));
    ++m_queueVersion;
    if (m_TaskManager->GetBodyAnimCount() == 1) StartTask(raw);
}

// The playing clip is not stopped and the layer argument is ignored; onFrame still waits for that
// clip to end.
void CvornAnimationFull::ClearTask(int32_t) {
    if (!m_TaskManager) return;
    m_TaskManager->clearBodyAnimTasks();
    ++m_queueVersion;
}

// Only the clip state is switched off. The queue stays, and onFrame takes a disabled state as
// ended and moves on.
void CvornAnimationFull::KillCurAnim() {
    if (currentAnim.empty()) return;
    if (ClipState* s = GetState(currentAnim))
        if (s->clip()) s->setEnabled(false);
}

void CvornAnimationFull::SetCurrentAnimSPlayTaskEndtime(float Endtime) {
    if (SPlayTask* t = Head()) t->dwEndTimes = Endtime;
}

void CvornAnimationFull::setCurrentAnimSpeed(float speed) {
    SetStateSpeed(GetCurrentState(), speed);
}

void CvornAnimationFull::PlayDefaultLoop() {
    LegacyAnimation* a = Anim();
    ClipState* s = a ? a->state(KDefaultStateName) : nullptr;
    if (!s) return;
    s->setWrapMode(WrapMode::Loop);
    PlayAnim(KDefaultStateName, false, 0, 0, DefaultAnimSpeed, 0);
}

void CvornAnimationFull::PlayKDefaultState() {
    LegacyAnimation* a = Anim();
    if (!a || a->isPlaying()) return;
    if (ClipState* born = a->state("born")) {
        born->setWrapMode(WrapMode::Loop);
        PlayAnim("born", false, 0, 0, 1.0f, 0);
    } else {
        PlayDefaultLoop();
    }
}

void CvornAnimationFull::onFrame() {
    if (!GlobalUpdateManager::bUpdate || !m_beReadyToUse || !m_TaskManager) return;
    CVornManager* m = Model();
    if (!m || !m->beReadyToUse()) return;
    LegacyAnimation* a = Anim();
    if (!a) return;

    // 1. Go on only when the current action has ended (or there is none).
    if (!currentAnim.empty()) {
        ClipState* cur = a->state(currentAnim);
        // A looping clip counts as ended too, once its normalised time reaches 1.
        const bool ended =
            (cur && cur->enabled() && cur->normalizedTime() >= 1.0f) || (cur && !cur->enabled());
        if (!ended) return;
    }
    AdvanceDriverQueue(*this, [&] { return a->state(KDefaultStateName) != nullptr; });
}

void CvornAnimationFull::onEnabled() {
    LegacyAnimation* a = Anim();
    if (m_replaceModel) {
        ClipState* s = a && !KDefaultStateName.empty() ? a->state(KDefaultStateName) : nullptr;
        if (s) {
            s->setWrapMode(WrapMode::Loop);
            // Puts the model in the first frame of the default action at once, before playback has
            // advanced.
            if (AnimationClip* clip = s->clip()) clip->sampleOnto(a->sceneObject(), 0);
            PlayAnim(KDefaultStateName, false, 0, 0, 1.0f, 0);
            m_replaceModel = false;
        }
        return;
    }
    if (!a) return;
    // onDisabled empties currentAnim, so after a disable the component's own default play runs
    // unless an action was set in between.
    if (!currentAnim.empty())
        a->play(currentAnim);
    else
        a->play();
}

void CvornAnimationFull::onDisabled() {
    m_replaceModel = false;
    currentAnim.clear();
    LegacyAnimation* a = Anim();
    if (!a) return;
    // Stopped before the sampling below, so that playback cannot overwrite the resting pose: the
    // first frame of "born", or else of the default action.
    a->stop();
    if (KDefaultStateName.empty()) return;
    ClipState* s = a->state("born");
    if (!s) s = a->state(KDefaultStateName);
    if (s && s->clip()) s->clip()->sampleOnto(a->sceneObject(), 0);
}

void CvornAnimationFull::onDestroyed() {
    // The queue goes with the driver: its requests end now (their end callbacks run), and with the
    // queue gone, requests those callbacks push are refused.
    std::unique_ptr<SPlayTaskManager> queue = std::move(m_TaskManager);
    ++m_queueVersion;
    if (queue) queue->EndBodyAnimTasks();
}
