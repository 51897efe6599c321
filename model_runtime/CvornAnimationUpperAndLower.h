#pragma once
// The upper/lower animation driver over the legacy animation component: lower-body requests play
// on clip layer 0 over the whole skeleton, upper-body requests on clip layer 5 restricted to the
// spine bone and everything below it, so an upper-body action plays over a lower-body one; a
// whole-body request clears the upper action. Two unbounded queues. The model component takes it
// as its driver when the model's template carries one.
#include <cstdint>
#include <memory>
#include <string>

#include "engine/Transform.h"
#include "model_runtime/LegacyAnimationDriver.h"

class CVornManager;

class CvornAnimationUpperAndLower : public LegacyAnimationDriver {
    ENGINE_COMPONENT(CvornAnimationUpperAndLower)
    ENGINE_CLONEABLE(CvornAnimationUpperAndLower)
public:
    enum enumPlayerAnimChannel : int32_t {
        AnimChannel_Lower = 0,
        AnimChannel_Upper = 1,
        AnimChannel_All = 2
    };
    enum enumPlayerType : int32_t { Charater = 0, Monster = 1 };
    // The clip layer upper-body actions play on.
    static constexpr int kUpperLayer = 5;

    CvornAnimationUpperAndLower() : LegacyAnimationDriver(false) {}
    // A template copy keeps its spine bone and defaults, and starts with empty queues.
    CvornAnimationUpperAndLower(const CvornAnimationUpperAndLower& other);
    void remapReferences(const CloneMap& map) override;

    std::string str_upperAnim;
    std::string str_lowerAnim;
    WeakRef<CVornManager> m_vornManager;
    WeakRef<Transform> m_nSpineBoneID;
    float DefaultBlendTime = 0.1f;
    std::unique_ptr<SPlayTaskManager> m_TaskManager_upper, m_TaskManager_lower;

    void oninitial() override;
    ClipState* GetCurrentState() override;
    bool PlayAnim(const std::string& AniName, bool NeedCrossfade, float Crossfadetime, int32_t animtype,
                  float speed, float begintime) override;
    std::string getCurrentAnim() override { return str_lowerAnim; }
    std::string getCurrentUpperAnim() override { return str_upperAnim; }
    std::string getCurrentLowerAnim() override { return str_lowerAnim; }
    void pushAnim(std::unique_ptr<SPlayTask> task) override;
    void ClearTask(int32_t layers) override;
    void KillCurAnim() override;
    SPlayTask* getCurrentLowerAnimSPlayTask() override { return Head(m_TaskManager_lower); }
    SPlayTask* getCurrentUpperAnimSPlayTask() override { return Head(m_TaskManager_upper); }
    SPlayTask* getCurrentAnimSPlayTask() override { return Head(m_TaskManager_lower); }
    void SetCurrentAnimSPlayTaskEndtime(float Endtime) override;
    int32_t GetTaskNum() override {
        return m_TaskManager_lower ? m_TaskManager_lower->GetBodyAnimCount() : 0;
    }
    void setCurrentAnimSpeed(float speed) override;
    float getCurrentUpperAnimSpeed() override;
    void setCurrentUpperAnimSpeed(float speed) override;
    float getCurrentLowAnimSpeed() override { return getCurrentAnimSpeed(); }
    void setCurrentLowAnimSpeed(float speed) override;
    void SetReplaceAnimation() override {}

    void SetSpineBoneID(Transform* _Spine1) { m_nSpineBoneID = _Spine1; }
    void PlayKDefaultState();

    void onDestroyed() override;
    void onFrame() override;

private:
    static SPlayTask* Head(const std::unique_ptr<SPlayTaskManager>& q) {
        return q ? q->GetBodyAnim() : nullptr;
    }
    WeakRef<CVornManager>& ModelRef() override { return m_vornManager; }
    // Wrap mode, begin callback, play. False when the callback changed the queues or destroyed
    // the driver (then nothing is played).
    bool StartTask(SPlayTask* task, int32_t animtype);
    void PlayDefault();
    // A state that last played as an upper action goes back to layer 0 over the whole body.
    void ToLowerLayer(ClipState* s);
};
