#pragma once
// The animation driver of models whose clips are baked for skinning on the graphics processor:
// the clips live in the object's GPU-skinning player and are played there by name. It takes the
// same requests, queue and play modes as the whole-body driver; the model component treats such a
// model as not frame-driven (no legacy animation, every action name valid, no frame-keyed tracks).
#include <cstdint>
#include <memory>
#include <string>

#include "engine/AnimationClip.h"
#include "engine/CloneMap.h"
#include "engine/Component.h"
#include "kits/gpuskin/GpuSkinningPlayer.h"
#include "model_runtime/ICvornMdxAnimationInterface.h"

class CVornManager;

class CGPUAnimationCtrl : public Behaviour, public ICvornMdxAnimationInterface {
    ENGINE_COMPONENT(CGPUAnimationCtrl)
    ENGINE_CLONEABLE(CGPUAnimationCtrl)

public:
    CGPUAnimationCtrl();
    // A template copy starts fresh: its own queue, no current action; it reads its player again.
    CGPUAnimationCtrl(const CGPUAnimationCtrl& other);
    ~CGPUAnimationCtrl() override;

    WeakRef<GpuSkinningPlayer> playerMono;
    std::unique_ptr<SPlayTaskManager> m_TaskManager;
    float speed = 1.0f;
    std::string currentAnim;
    std::string KDefaultStateName;
    float DefaultAnimSpeed = 1.0f;
    WrapMode wrapMode = WrapMode::Loop;  // for the next play
    WeakRef<CVornManager> m_model;

    void oninitial() override {}
    void AddState(int32_t, AnimationClip*, const std::string&) override {}
    void SetDefaultAnim(const std::string& animname, float speed) override;
    std::string GetDefaultAnim() override;
    ClipState* GetCurrentState() override { return nullptr; }
    ClipState* GetState(std::string_view) override { return nullptr; }
    // The player's normalized time; 0 without a player.
    float getCurrentAnimTime() override;
    // The player's length of the current action; -1 without a player (as a driver with no clip).
    float getAnimClipLength() override;
    // False without a player or when the player refuses the clip; the current action then stays.
    bool PlayAnim(const std::string& AniName, bool NeedCrossfade, float Crossfadetime, int32_t animtype,
                  float speed, float begintime) override;
    std::string getCurrentAnim() override { return currentAnim; }
    std::string getCurrentUpperAnim() override { return currentAnim; }
    std::string getCurrentLowerAnim() override { return currentAnim; }
    bool beReadyToUse() override { return true; }
    void pushAnim(std::unique_ptr<SPlayTask> task) override;
    void ClearTask(int32_t layers) override;
    // Loops the default action at once; the queue is left as it is.
    void KillCurAnim() override;
    SPlayTask* getCurrentLowerAnimSPlayTask() override { return Head(); }
    SPlayTask* getCurrentUpperAnimSPlayTask() override { return Head(); }
    SPlayTask* getCurrentAnimSPlayTask() override { return Head(); }
    void SetCurrentAnimSPlayTaskEndtime(float Endtime) override;
    int32_t GetTaskNum() override { return m_TaskManager ? m_TaskManager->GetBodyAnimCount() : 0; }
    float getCurrentAnimSpeed() override { return speed; }
    // Ignores a speed that is not finite.
    void setCurrentAnimSpeed(float speed) override;
    float getCurrentUpperAnimSpeed() override { return speed; }
    void setCurrentUpperAnimSpeed(float s) override { setCurrentAnimSpeed(s); }
    float getCurrentLowAnimSpeed() override { return speed; }
    void setCurrentLowAnimSpeed(float s) override { setCurrentAnimSpeed(s); }
    void ResetAnimation() override {}
    void ReStart() override {}
    void SetReplaceAnimation() override {}

    void SetWrapMode(WrapMode mode) { wrapMode = mode; }

    void onCreated() override { EnsureCreated(); }
    void onDestroyed() override;
    void onFrame() override;
    void remapReferences(const CloneMap& map) override;

private:
    template <class D, class H>
    friend void AdvanceDriverQueue(D&, H);
    // The creation steps: player, its init, the model's action list from the player's clips and
    // the default action. Run at creation, or at the first call when the model component asks
    // earlier (it may be created first on the same object).
    void EnsureCreated();
    CVornManager* Model();
    SPlayTask* Head() const { return m_TaskManager ? m_TaskManager->GetBodyAnim() : nullptr; }
    bool StartTask(SPlayTask* task);
    bool RunCallback(SPlayTask* task, SPlayTask::AnimCallBack SPlayTask::*which);
    void PlayDefaultLoop();

    bool m_created = false;
    uint64_t m_queueVersion = 0;
};
