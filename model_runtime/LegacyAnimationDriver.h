#pragma once
// What the two drivers over the legacy animation component share (the whole-body one and the
// upper/lower one): the legacy component and model they find on their object, the default action
// and its speed, clip states by name, the current state's time, length and speed, and the one-shot
// run of a request's callbacks that notices a callback which changed the queue or destroyed the
// driver.
#include <cstdint>
#include <string>
#include <string_view>

#include "engine/Component.h"
#include "engine/LegacyAnimation.h"
#include "model_runtime/ICvornMdxAnimationInterface.h"

class CVornManager;

class LegacyAnimationDriver : public Behaviour, public ICvornMdxAnimationInterface {
public:
    WeakRef<LegacyAnimation> m_ndxAnimCtrl;
    bool m_beReadyToUse = false;
    std::string KDefaultStateName;
    float DefaultAnimSpeed = 1.0f;

    // The first state added becomes the default action while none is set.
    void AddState(int32_t index, AnimationClip* clip, const std::string& name) override;
    void SetDefaultAnim(const std::string& animname, float speed) override;
    std::string GetDefaultAnim() override { return KDefaultStateName; }
    ClipState* GetState(std::string_view statename) override;
    // Of the current state: normalized time (0 without one), length (-1), speed (1).
    float getCurrentAnimTime() override;
    float getAnimClipLength() override;
    float getCurrentAnimSpeed() override;
    bool beReadyToUse() override { return m_beReadyToUse; }
    void ResetAnimation() override;
    void ReStart() override {}

    // Initialises, is ready, and finds the model component.
    void onCreated() override;

protected:
    // `takesAutoPlay`: the legacy component, once found, stops playing its default clip by itself.
    explicit LegacyAnimationDriver(bool takesAutoPlay) : takesAutoPlay_(takesAutoPlay) {}
    // A copy keeps none of the state above (each driver copies what its copies keep).
    LegacyAnimationDriver(const LegacyAnimationDriver& o) : Behaviour(o), takesAutoPlay_(o.takesAutoPlay_) {}

    // The legacy component of the object; looked up again while missing (the model component may
    // add it after the driver).
    LegacyAnimation* Anim();
    // The model component of the object, kept in the driver's own field.
    CVornManager* Model();
    virtual WeakRef<CVornManager>& ModelRef() = 0;
    // Runs and clears one of the request's callbacks. False when the callback changed the queue
    // or destroyed this driver: the caller must not touch the request again.
    bool RunCallback(SPlayTask* task, SPlayTask::AnimCallBack SPlayTask::*which);
    // Sets a state's speed (not finite: ignored); the default action's speed follows it.
    void SetStateSpeed(ClipState* s, float speed);

    // Bumped by every change of the queues, so a callback that changed them is noticed.
    uint64_t m_queueVersion = 0;

private:
    bool takesAutoPlay_;
};
