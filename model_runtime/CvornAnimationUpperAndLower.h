#pragma once
// The upper/lower animation driver over the legacy animation component: lower-body requests play
// on clip layer 0 over the whole skeleton, upper-body requests on clip layer 5 restricted to the
// spine bone and everything below it, so an upper-body action plays over a lower-body one; a
// whole-body request clears the upper action. Two unbounded queues. The model component takes it
// as its driver when the model's template carries one.
#include <cstdint>
#include <memory>
#include <string>

#include "engine/Component.h"
#include "engine/LegacyAnimation.h"
#include "engine/Transform.h"
#include "model_runtime/ICvornMdxAnimationInterface.h"

class CVornManager;

class CvornAnimationUpperAndLower : public Behaviour, public ICvornMdxAnimationInterface {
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

    CvornAnimationUpperAndLower() = default;
    // A template copy keeps its spine bone and defaults, and starts with empty queues.
    CvornAnimationUpperAndLower(const CvornAnimationUpperAndLower& other);
    void remapReferences(const CloneMap& map) override;

    WeakRef<LegacyAnimation> m_ndxAnimCtrl;
    std::string str_upperAnim;
    std::string str_lowerAnim;
    bool m_beReadyToUse = false;
    std::string KDefaultStateName;
    float DefaultAnimSpeed = 1.0f;
    WeakRef<CVornManager> m_vornManager;
    WeakRef<Transform> m_nSpineBoneID;
    float DefaultBlendTime = 0.1f;
    std::unique_ptr<SPlayTaskManager> m_TaskManager_upper, m_TaskManager_lower;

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
    std::string getCurrentAnim() override { return str_lowerAnim; }
    std::string getCurrentUpperAnim() override { return str_upperAnim; }
    std::string getCurrentLowerAnim() override { return str_lowerAnim; }
    bool beReadyToUse() override { return m_beReadyToUse; }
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
    float getCurrentAnimSpeed() override;
    void setCurrentAnimSpeed(float speed) override;
    float getCurrentUpperAnimSpeed() override;
    void setCurrentUpperAnimSpeed(float speed) override;
    float getCurrentLowAnimSpeed() override { return getCurrentAnimSpeed(); }
    void setCurrentLowAnimSpeed(float speed) override;
    void ResetAnimation() override;
    void ReStart() override {}
    void SetReplaceAnimation() override {}

    void SetSpineBoneID(Transform* _Spine1) { m_nSpineBoneID = _Spine1; }
    void PlayKDefaultState();

    void onCreated() override;
    void onDestroyed() override;
    void onFrame() override;

private:
    static SPlayTask* Head(const std::unique_ptr<SPlayTaskManager>& q) {
        return q ? q->GetBodyAnim() : nullptr;
    }
    LegacyAnimation* Anim();
    CVornManager* Model();
    // Wrap mode, begin callback, play. False when the callback changed the queues or destroyed
    // the driver (then nothing is played).
    bool StartTask(SPlayTask* task, int32_t animtype);
    bool RunCallback(SPlayTask* task, SPlayTask::AnimCallBack SPlayTask::*which);
    void PlayDefault();
    // A state that last played as an upper action goes back to layer 0 over the whole body.
    void ToLowerLayer(ClipState* s);
    void SetStateSpeed(ClipState* s, float speed);

    uint64_t m_queueVersion = 0;
};
