/*
 * Finds the legacy animation component and the model on the driver's object, caches both weakly
 * and looks them up again when a reference reads null. State queries go through the component by
 * name and fall back to fixed values without a current state. The callback runner and the speed
 * setter serve the derived drivers, which own the queues and share the version counter with this
 * base.
 */
#include "model_runtime/LegacyAnimationDriver.h"

#include <cmath>

#include "engine/ClipState.h"
#include "engine/SceneObject.h"
#include "model_runtime/CVornManager.h"

LegacyAnimation* LegacyAnimationDriver::Anim() {
    if (LegacyAnimation* a = m_ndxAnimCtrl.get()) return a;
    SceneObject* o = sceneObject();
    LegacyAnimation* a = o ? o->get<LegacyAnimation>() : nullptr;
    m_ndxAnimCtrl = a;
    // Reached only after a fresh look-up, since a cached component returns earlier; automatic play
    // is not switched off again on each call.
    if (a && takesAutoPlay_) a->setPlayAutomatically(false);
    return a;
}

CVornManager* LegacyAnimationDriver::Model() {
    // Refers to the derived driver's own field, so the assignment below caches the model there.
    WeakRef<CVornManager>& ref = ModelRef();
    if (CVornManager* m = ref.get()) return m;
    SceneObject* o = sceneObject();
    CVornManager* m = o ? o->get<CVornManager>() : nullptr;
    ref = m;
    return m;
}

void LegacyAnimationDriver::onCreated() {
    oninitial();
    m_beReadyToUse = true;
    Model();
}

void LegacyAnimationDriver::AddState(int32_t, AnimationClip* clip, const std::string& name) {
    LegacyAnimation* a = Anim();
    if (!a || !clip) return;
    a->addClip(clip, name);
    if (KDefaultStateName.empty()) KDefaultStateName = name;
}

void LegacyAnimationDriver::SetDefaultAnim(const std::string& animname, float speed) {
    KDefaultStateName = animname;
    DefaultAnimSpeed = speed;
}

ClipState* LegacyAnimationDriver::GetState(std::string_view statename) {
    LegacyAnimation* a = Anim();
    return a ? a->state(statename) : nullptr;
}

float LegacyAnimationDriver::getCurrentAnimTime() {
    ClipState* s = GetCurrentState();
    return s ? s->normalizedTime() : 0.0f;
}

float LegacyAnimationDriver::getAnimClipLength() {
    ClipState* s = GetCurrentState();
    return s ? s->length() : -1.0f;
}

float LegacyAnimationDriver::getCurrentAnimSpeed() {
    ClipState* s = GetCurrentState();
    return s ? s->speed() : 1.0f;
}

void LegacyAnimationDriver::ResetAnimation() {
    if (LegacyAnimation* a = Anim()) a->stop();
}

bool LegacyAnimationDriver::RunCallback(SPlayTask* task, SPlayTask::AnimCallBack SPlayTask::*which) {
    if (!(task->*which)) return true;
    // Moved out first: the callback may clear the queue, which frees the request.
    SPlayTask::AnimCallBack cb = std::move(task->*which);
    // A moved-from callable is not guaranteed to be empty; the explicit null keeps it from running
    // twice.
    task->*which = nullptr;
    const std::string action = task->strActionName;
    const uint64_t version = m_queueVersion;
    WeakRef<LegacyAnimationDriver> self(this);
    cb(action);
    // self comes first because a destroyed driver's m_queueVersion must not be read.
    return self && m_queueVersion == version;
}

void LegacyAnimationDriver::SetStateSpeed(ClipState* s, float speed) {
    if (!s || !std::isfinite(speed)) return;
    s->setSpeed(speed);
    // Setting the default action to 1.5 makes DefaultAnimSpeed 1.5 as well; another state's speed
    // leaves it alone.
    if (s->name() == KDefaultStateName) DefaultAnimSpeed = speed;
}
