#pragma once
// The whole-body animation driver over the legacy animation component: starts the head request of
// its queue, notices each updating frame when it has ended, runs its callbacks and starts the next
// request or loops the model's default action.
#include <cstdint>
#include <memory>
#include <string>

#include "engine/Component.h"
#include "engine/LegacyAnimation.h"
#include "model_runtime/ICvornMdxAnimationInterface.h"

class CVornManager;

class CvornAnimationFull : public Behaviour, public ICvornMdxAnimationInterface {
    ENGINE_COMPONENT(CvornAnimationFull)
    ENGINE_CLONEABLE(CvornAnimationFull)

public:
    CvornAnimationFull();
    // A template copy starts fresh: its own queue, no current action, defaults from the model.
    CvornAnimationFull(const CvornAnimationFull& other);
    ~CvornAnimationFull() override;

    WeakRef<LegacyAnimation> m_ndxAnimCtrl;
    std::string currentAnim;
    bool m_beReadyToUse = false;
    std::string KDefaultStateName;
    float DefaultAnimSpeed = 1.0f;
    WeakRef<CVornManager> m_model;
    std::unique_ptr<SPlayTaskManager> m_TaskManager;
    bool m_replaceModel = false;

    void oninitial() override;
    void AddState(int32_t index, AnimationClip* clip, const std::string& name) override;
    void SetDefaultAnim(const std::string& animname, float speed) override;
    std::string GetDefaultAnim() override { return KDefaultStateName; }
    ClipState* GetCurrentState() override;
    ClipState* GetState(std::string_view statename) override;
    float getCurrentAnimTime() override;
    float getAnimClipLength() override;
    bool PlayAnim(const std::string& AniName, bool NeedCrossfade, float Crossfadetime, int32_t animtype,
                  float speed, float begintime) override;
    std::string getCurrentAnim() override { return currentAnim; }
    std::string getCurrentUpperAnim() override { return currentAnim; }
    std::string getCurrentLowerAnim() override { return currentAnim; }
    bool beReadyToUse() override { return m_beReadyToUse; }
    void pushAnim(std::unique_ptr<SPlayTask> task) override;
    void ClearTask(int32_t layers) override;
    void KillCurAnim() override;
    SPlayTask* getCurrentLowerAnimSPlayTask() override { return Head(); }
    SPlayTask* getCurrentUpperAnimSPlayTask() override { return Head(); }
    SPlayTask* getCurrentAnimSPlayTask() override { return Head(); }
    void SetCurrentAnimSPlayTaskEndtime(float Endtime) override;
    int32_t GetTaskNum() override { return m_TaskManager ? m_TaskManager->GetBodyAnimCount() : 0; }
    float getCurrentAnimSpeed() override;
    void setCurrentAnimSpeed(float speed) override;
    float getCurrentUpperAnimSpeed() override { return getCurrentAnimSpeed(); }
    void setCurrentUpperAnimSpeed(float speed) override { setCurrentAnimSpeed(speed); }
    float getCurrentLowAnimSpeed() override { return getCurrentAnimSpeed(); }
    void setCurrentLowAnimSpeed(float speed) override { setCurrentAnimSpeed(speed); }
    void ResetAnimation() override;
    void ReStart() override {}
    void SetReplaceAnimation() override { m_replaceModel = true; }

    // When nothing plays: loops "born" when the model has it, else the default action.
    void PlayKDefaultState();

    void onCreated() override;
    void onEnabled() override;
    void onDisabled() override;
    void onDestroyed() override;
    void onFrame() override;

private:
    template <class D, class H>
    friend void AdvanceDriverQueue(D&, H);
    // The legacy component of the object; looked up again while missing (the model component may
    // add it after this driver).
    LegacyAnimation* Anim();
    SPlayTask* Head() const { return m_TaskManager ? m_TaskManager->GetBodyAnim() : nullptr; }
    // Starts a request taken from the queue: wrap mode, begin callback, play. False when the
    // callback changed the queue or removed the model (then nothing is played).
    bool StartTask(SPlayTask* task);
    // Runs and clears one of the request's callbacks. False when the callback changed the queue
    // or destroyed this driver: the caller must not touch the request again.
    bool RunCallback(SPlayTask* task, SPlayTask::AnimCallBack SPlayTask::*which);
    void PlayDefaultLoop();
    CVornManager* Model();

    // Bumped by every change of the queue, so a callback that changed it is noticed.
    uint64_t m_queueVersion = 0;
};
