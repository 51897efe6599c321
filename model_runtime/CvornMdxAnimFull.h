#pragma once
// The whole-body task controller: plays requests one at a time on layer 0 of the layered
// animation component it adds to its own object, at most three queued, and crossfades the
// default action back in when the queue runs dry. It runs where a model template carries it.
#include <cstdint>
#include <memory>
#include <string>

#include "model_runtime/CvornMdxTaskController.h"

class CvornMdxAnimFull : public CvornMdxTaskController {
    ENGINE_COMPONENT(CvornMdxAnimFull)
    ENGINE_CLONEABLE(CvornMdxAnimFull)
public:
    CvornMdxAnimFull() = default;
    CvornMdxAnimFull(const CvornMdxAnimFull& other);

    std::string currentAnim;
    float KDefaultStateSpeed = 1.0f;
    std::unique_ptr<SPlayTaskManager> m_TaskManager;

    void oninitial() override;
    void SetStatesCount(int32_t Count) override { SetListCount(0, Count); }
    void AddState(int32_t index, AnimationClip* clip, const std::string& name) override {
        SetListEntry(0, index, clip, name);
    }
    void SetDefaultAnim(const std::string& animname) override;
    std::unique_ptr<State> GetCurrentState() override;
    std::unique_ptr<State> GetState(const std::string& statename) override;
    float getCurrentAnimTime() override;
    float getAnimClipLength() override;
    bool PlayAnim(const std::string& AniName, bool NeedCrossfade, float Crossfadetime, int32_t animtype,
                  float speed) override;
    std::string getCurrentAnim() override { return currentAnim; }
    std::string getCurrentUpperAnim() override { return currentAnim; }
    std::string getCurrentLowerAnim() override { return currentAnim; }
    void pushAnim(std::unique_ptr<SPlayTask> task) override;
    void ClearTask(int32_t layers) override;
    SPlayTask* getCurrentLowerAnimSPlayTask() override { return Head(); }
    SPlayTask* getCurrentUpperAnimSPlayTask() override { return Head(); }
    SPlayTask* getCurrentAnimSPlayTask() override { return Head(); }
    float getCurrentAnimSpeed() override;
    void setCurrentAnimSpeed(float speed) override;
    float getCurrentUpperAnimSpeed() override { return getCurrentAnimSpeed(); }
    void setCurrentUpperAnimSpeed(float speed) override { setCurrentAnimSpeed(speed); }
    float getCurrentLowAnimSpeed() override { return getCurrentAnimSpeed(); }
    void setCurrentLowAnimSpeed(float speed) override { setCurrentAnimSpeed(speed); }

    void onFrame() override;

private:
    SPlayTask* Head() const { return m_TaskManager ? m_TaskManager->GetBodyAnim() : nullptr; }
    std::string DefaultName() const;
};
