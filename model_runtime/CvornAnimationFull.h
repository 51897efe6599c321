#pragma once
// The whole-body animation driver over the legacy animation component: starts the head request of
// its queue, notices each updating frame when it has ended, runs its callbacks and starts the next
// request or loops the model's default action.
#include <cstdint>
#include <memory>
#include <string>

#include "model_runtime/LegacyAnimationDriver.h"

class CVornManager;

class CvornAnimationFull : public LegacyAnimationDriver {
    ENGINE_COMPONENT(CvornAnimationFull)
    ENGINE_CLONEABLE(CvornAnimationFull)

public:
    CvornAnimationFull();
    // A template copy starts fresh: its own queue, no current action, defaults from the model.
    CvornAnimationFull(const CvornAnimationFull& other);
    ~CvornAnimationFull() override;

    std::string currentAnim;
    WeakRef<CVornManager> m_model;
    std::unique_ptr<SPlayTaskManager> m_TaskManager;
    bool m_replaceModel = false;

    void oninitial() override;
    ClipState* GetCurrentState() override;
    bool PlayAnim(const std::string& AniName, bool NeedCrossfade, float Crossfadetime, int32_t animtype,
                  float speed, float begintime) override;
    std::string getCurrentAnim() override { return currentAnim; }
    std::string getCurrentUpperAnim() override { return currentAnim; }
    std::string getCurrentLowerAnim() override { return currentAnim; }
    void pushAnim(std::unique_ptr<SPlayTask> task) override;
    void ClearTask(int32_t layers) override;
    void KillCurAnim() override;
    SPlayTask* getCurrentLowerAnimSPlayTask() override { return Head(); }
    SPlayTask* getCurrentUpperAnimSPlayTask() override { return Head(); }
    SPlayTask* getCurrentAnimSPlayTask() override { return Head(); }
    void SetCurrentAnimSPlayTaskEndtime(float Endtime) override;
    int32_t GetTaskNum() override { return m_TaskManager ? m_TaskManager->GetBodyAnimCount() : 0; }
    void setCurrentAnimSpeed(float speed) override;
    float getCurrentUpperAnimSpeed() override { return getCurrentAnimSpeed(); }
    void setCurrentUpperAnimSpeed(float speed) override { setCurrentAnimSpeed(speed); }
    float getCurrentLowAnimSpeed() override { return getCurrentAnimSpeed(); }
    void setCurrentLowAnimSpeed(float speed) override { setCurrentAnimSpeed(speed); }
    void SetReplaceAnimation() override { m_replaceModel = true; }

    // When nothing plays: loops "born" when the model has it, else the default action.
    void PlayKDefaultState();

    void onEnabled() override;
    void onDisabled() override;
    void onDestroyed() override;
    void onFrame() override;

private:
    template <class D, class H>
    friend void AdvanceDriverQueue(D&, H);
    SPlayTask* Head() const { return m_TaskManager ? m_TaskManager->GetBodyAnim() : nullptr; }
    // Starts a request taken from the queue: wrap mode, begin callback, play. False when the
    // callback changed the queue or removed the model (then nothing is played).
    bool StartTask(SPlayTask* task);
    void PlayDefaultLoop();
    WeakRef<CVornManager>& ModelRef() override { return m_model; }
};
