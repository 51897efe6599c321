/*
 * Plays lower-body and upper-body actions side by side from two queues, with whole-body requests
 * sharing the lower queue. pushAnim picks the queue from the request's flags and starts a request
 * that is alone there; onFrame looks first at the lower action and then at the upper one, and
 * starts what follows when one has ended. The end is read from the clip states named by
 * str_lowerAnim and str_upperAnim, which PlayAnim sets, and not from the queues. PlayAnim also
 * moves clip states between the two layers.
 */
#include "model_runtime/CvornAnimationUpperAndLower.h"

#include <cmath>

#include "engine/ClipState.h"
#include "engine/CloneMap.h"
#include "engine/SceneObject.h"
#include "engine/Time.h"
#include "model_runtime/CVornManager.h"

// The queues stay null until oninitial makes them, and pushAnim refuses requests until then.
CvornAnimationUpperAndLower::CvornAnimationUpperAndLower(const CvornAnimationUpperAndLower& o)
    : LegacyAnimationDriver(o), m_nSpineBoneID(o.m_nSpineBoneID), DefaultBlendTime(o.DefaultBlendTime) {
    KDefaultStateName = o.KDefaultStateName;
    DefaultAnimSpeed = o.DefaultAnimSpeed;
}

void CvornAnimationUpperAndLower::remapReferences(const CloneMap& map) {
    // The copied reference still points at the template's bone. Without the remap, upper actions
    // of the copy would be restricted to a bone of another skeleton.
    m_nSpineBoneID = map.remap(m_nSpineBoneID);
}

// Both queues are replaced, so running this again drops the requests they held.
void CvornAnimationUpperAndLower::oninitial() {
    m_ndxAnimCtrl = nullptr;
    Anim();
    m_TaskManager_upper = std::make_unique<SPlayTaskManager>();
    m_TaskManager_lower = std::make_unique<SPlayTaskManager>();
}

ClipState* CvornAnimationUpperAndLower::GetCurrentState() {
    return str_lowerAnim.empty() ? nullptr : GetState(str_lowerAnim);
}

void CvornAnimationUpperAndLower::ToLowerLayer(ClipState* s) {
    if (!s || s->layer() != kUpperLayer) return;
    s->setLayer(0);
    // Without this the clip would go on moving only the spine and the bones below it after its
    // return to layer 0.
    if (Transform* spine = m_nSpineBoneID.get()) s->removeMixingTransform(spine);
}

bool CvornAnimationUpperAndLower::PlayAnim(const std::string& AniName, bool NeedCrossfade,
                                           float Crossfadetime, int32_t animtype, float speed,
                                           float begintime) {
    LegacyAnimation* a = Anim();
    if (!a) return false;
    if (CVornManager* m = Model(); m && m->beReadyToUse()) {
        WeakRef<CvornAnimationUpperAndLower> self(this);
        m->SetShowOrHideRefresh(AniName);
        // The refresh may destroy the driver or change the animation component, so the driver is
        // tested first and the component is fetched again.
        if (!self || !(a = Anim())) return false;
    }
    if (!std::isfinite(speed)) speed = 1.0f;
    if (!std::isfinite(Crossfadetime) || Crossfadetime < 0.0f) Crossfadetime = 0.0f;
    ClipState* s = a->state(AniName);
    // The unit of begintime depends on the branch: setTime takes seconds, setNormalizedTime a
    // fraction. For a 2-second clip, 0.5 means 0.5 seconds in a lower play but 1 second in a
    // whole-body cross-fade.
    const bool haveStart = std::isfinite(begintime);
    switch (animtype) {
        case AnimChannel_Lower:
            // The name is stored even when the model lacks the clip. onFrame counts a missing
            // lower state as ended, so the queue is not held up.
            str_lowerAnim = AniName;
            if (!s) break;
            s->setSpeed(speed);
            ToLowerLayer(s);
            if (haveStart) s->setTime(begintime);
            NeedCrossfade ? a->crossFade(AniName, Crossfadetime) : a->play(AniName);
            break;
        case AnimChannel_All: {
            // The upper action ends with it: left enabled on its layer, it would hold the upper
            // body on its last frame under the whole-body action.
            if (!str_upperAnim.empty() && str_upperAnim != AniName)
                if (ClipState* up = a->state(str_upperAnim); up && up->layer() == kUpperLayer)
                    a->stop(str_upperAnim);
            str_upperAnim.clear();
            str_lowerAnim = AniName;
            if (!s) break;
            // Read before ToLowerLayer changes the layer. A state coming from the upper layer is
            // moved only after everything has been stopped, and its start time is set after that
            // stop so that the stop cannot undo it.
            const bool wasUpper = s->layer() == kUpperLayer;
            if (NeedCrossfade) {
                if (wasUpper) {
                    a->stop();
                    ToLowerLayer(s);
                }
                s->setSpeed(speed);
                if (haveStart) s->setNormalizedTime(begintime);
                a->crossFade(AniName, Crossfadetime);
            } else {
                s->setSpeed(speed);
                if (wasUpper) {
                    a->stop();
                    ToLowerLayer(s);
                }
                if (haveStart) s->setTime(begintime);
                a->play(AniName);
            }
            break;
        }
        case AnimChannel_Upper: {
            Transform* spine = m_nSpineBoneID.get();
            // Without a spine bone the action could not be kept to the upper body, so it is
            // refused and str_upperAnim keeps its value.
            if (!spine) return false;
            str_upperAnim = AniName;
            if (!s) break;
            s->addMixingTransform(spine, true);
            s->setLayer(kUpperLayer);
            // Replaces the wrap mode that StartTask chose, so an upper action runs once even when
            // its request asks for a loop, and onFrame can see it end.
            s->setWrapMode(WrapMode::ClampForever);
            s->setSpeed(speed);
            if (NeedCrossfade) {
                if (haveStart) s->setTime(begintime);
                a->blend(AniName, 1.0f, Crossfadetime);
            } else {
                if (haveStart) s->setNormalizedTime(begintime);
                // Even without a cross-fade the upper layer comes in over 0.3 seconds.
                a->blend(AniName, 1.0f, 0.3f);
            }
            break;
        }
        default:
            break;
    }
    return true;
}

bool CvornAnimationUpperAndLower::StartTask(SPlayTask* task, int32_t animtype) {
    LegacyAnimation* a = Anim();
    if (!a) return false;
    if (ClipState* s = a->state(task->strActionName))
        s->setWrapMode(task->bLoopPlay ? WrapMode::Loop : WrapMode::ClampForever);
    // After a false result the task may have been freed, so nothing below may read it. A true
    // result from StartTask means that the callback passed, not that PlayAnim accepted the action.
    if (!RunCallback(task, &SPlayTask::_CallBegin)) return false;
    const float blend = task->BlendSeconds();
    PlayAnim(task->strActionName, blend != 0.0f, blend, animtype, task->PlaySpeed(), task->dwStartTime);
    return true;
}

void CvornAnimationUpperAndLower::pushAnim(std::unique_ptr<SPlayTask> task) {
    LegacyAnimation* a = Anim();
    if (!task || !a || !m_TaskManager_upper || !m_TaskManager_lower || !a->state(task->strActionName)) return;
    int32_t animtype = AnimChannel_Lower;
    SPlayTaskManager* queue = m_TaskManager_lower.get();
    // The whole-body flag wins over bUpperBody: a request with both goes to the lower queue.
    if (task->bForceFullAnim) {
        animtype = AnimChannel_All;
    } else if (task->bUpperBody) {
        animtype = AnimChannel_Upper;
        queue = m_TaskManager_upper.get();
    }
    SPlayTask* raw = task.get();
    queue->PushBodyAnim(std::move(task));
    ++m_queueVersion;
    // A request stays at the head of its queue while it plays, so a count of 1 means that nothing
    // was ahead of it. With a count of 2 or more it waits for onFrame.
    if (queue->GetBodyAnimCount() == 1) StartTask(raw, animtype);
}

void CvornAnimationUpperAndLower::ClearTask(int32_t) {
    if (m_TaskManager_upper) m_TaskManager_upper->clearBodyAnimTasks();
    if (m_TaskManager_lower) m_TaskManager_lower->clearBodyAnimTasks();
    ++m_queueVersion;
}

// The names are kept on purpose: onFrame finds the disabled states through them and treats both
// actions as ended.
void CvornAnimationUpperAndLower::KillCurAnim() {
    LegacyAnimation* a = Anim();
    if (!a) return;
    for (const std::string* name : {&str_upperAnim, &str_lowerAnim})
        if (!name->empty())
            if (ClipState* s = a->state(*name)) s->setEnabled(false);
}

// The value is a point on the Time::time() clock, not a duration. With 12.5, a held request that
// does not loop ends on the first pass after 12.5, once its clip has played out.
void CvornAnimationUpperAndLower::SetCurrentAnimSPlayTaskEndtime(float Endtime) {
    if (SPlayTask* t = Head(m_TaskManager_lower)) t->dwEndTimes = Endtime;
}

float CvornAnimationUpperAndLower::getCurrentUpperAnimSpeed() {
    ClipState* s = str_upperAnim.empty() ? nullptr : GetState(str_upperAnim);
    return s ? s->speed() : getCurrentAnimSpeed();
}

void CvornAnimationUpperAndLower::setCurrentUpperAnimSpeed(float speed) {
    if (!str_upperAnim.empty()) SetStateSpeed(GetState(str_upperAnim), speed);
}

void CvornAnimationUpperAndLower::setCurrentLowAnimSpeed(float speed) {
    if (!str_lowerAnim.empty()) SetStateSpeed(GetState(str_lowerAnim), speed);
}

void CvornAnimationUpperAndLower::setCurrentAnimSpeed(float speed) {
    setCurrentLowAnimSpeed(speed);
    setCurrentUpperAnimSpeed(speed);
}

void CvornAnimationUpperAndLower::PlayDefault() {
    ClipState* s = KDefaultStateName.empty() ? nullptr : GetState(KDefaultStateName);
    if (!s) return;
    s->setWrapMode(WrapMode::Loop);
    // Fades in over DefaultBlendTime, 0.1 seconds unless changed, where PlayKDefaultState cuts
    // straight over.
    PlayAnim(KDefaultStateName, true, DefaultBlendTime, AnimChannel_Lower, DefaultAnimSpeed, 0.0f);
}

void CvornAnimationUpperAndLower::PlayKDefaultState() {
    ClipState* s = KDefaultStateName.empty() ? nullptr : GetState(KDefaultStateName);
    if (!s) return;
    s->setWrapMode(WrapMode::Loop);
    PlayAnim(KDefaultStateName, false, 0.0f, AnimChannel_Lower, DefaultAnimSpeed, 0.0f);
}

void CvornAnimationUpperAndLower::onFrame() {
    LegacyAnimation* a = Anim();
    if (!m_beReadyToUse || !m_TaskManager_lower || !m_TaskManager_upper || !a) return;

    SPlayTask* head = Head(m_TaskManager_lower);
    ClipState* lower = str_lowerAnim.empty() ? nullptr : a->state(str_lowerAnim);
    const bool lowerEnded =
        str_lowerAnim.empty() || !lower || !lower->enabled() || lower->normalizedTime() >= 1.0f;
    if (lowerEnded) {
        // What follows depends on the head. A looping request stays and a held one stays until its
        // end time, both running their callback when in hold mode; other requests give way to the
        // next. With an empty queue the default action starts again from 0 each time it ends.
        bool next = !head;
        if (head && head->bLoopPlay) {
            if (head->IsHoldMode() && !RunCallback(head, &SPlayTask::_CallBack)) return;
        } else if (head && head->IsHoldMode()) {
            if (!RunCallback(head, &SPlayTask::_CallBack)) return;
            if (Time::time() > head->dwEndTimes) {
                m_TaskManager_lower->RemoveCurrAnim();
                ++m_queueVersion;
                PlayDefault();
            }
        } else {
            next = true;
        }
        if (next) {
            m_TaskManager_lower->RemoveCurrAnim();
            ++m_queueVersion;
            if (SPlayTask* t = Head(m_TaskManager_lower)) {
                // Whole-body requests share this queue, so the channel is worked out again from
                // the flag.
                if (!StartTask(t, t->bForceFullAnim ? AnimChannel_All : AnimChannel_Lower)) return;
            } else if (ClipState* d = KDefaultStateName.empty() ? nullptr : a->state(KDefaultStateName)) {
                d->setWrapMode(WrapMode::Loop);
                PlayAnim(KDefaultStateName, true, DefaultBlendTime, AnimChannel_Lower, DefaultAnimSpeed,
                         0.0f);
                str_lowerAnim = KDefaultStateName;
            }
        }
    }

    // The upper action.
    if (!(a = Anim()) || str_upperAnim.empty()) return;
    ClipState* upper = a->state(str_upperAnim);
    const bool upperEnded = upper && (!upper->enabled() || upper->normalizedTime() >= 1.0f);
    if (!upperEnded) return;
    m_TaskManager_upper->RemoveCurrAnim();
    ++m_queueVersion;
    if (SPlayTask* t = Head(m_TaskManager_upper)) {
        // The ended action gives way: left enabled, it would hold the upper body on its last
        // frame under the next one and after it.
        if (t->strActionName != str_upperAnim) a->stop(str_upperAnim);
        StartTask(t, AnimChannel_Upper);
    } else {
        // With the upper clip stopped, the lower action shows on the whole body again.
        a->stop(str_upperAnim);
        str_upperAnim.clear();
    }
}

void CvornAnimationUpperAndLower::onDestroyed() {
    // The queue goes with the driver: its requests end now (their end callbacks run), and with the
    // queue gone, requests those callbacks push are refused.
    std::unique_ptr<SPlayTaskManager> lower = std::move(m_TaskManager_lower);
    // Both queues are taken before either ends its requests; otherwise an end callback from the
    // lower queue could still push onto the upper one.
    std::unique_ptr<SPlayTaskManager> upper = std::move(m_TaskManager_upper);
    ++m_queueVersion;
    if (lower) lower->EndBodyAnimTasks();
    if (upper) upper->EndBodyAnimTasks();
}
