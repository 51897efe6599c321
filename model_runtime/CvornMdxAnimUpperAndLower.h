#pragma once
// The upper/lower task controller: lower-body requests play on layer 0 of the layered animation
// component (the whole skeleton), upper-body requests on layer 1, masked to "Bip01 Spine1" and
// every bone below it, so an attack plays over a run from the spine up. A whole-body request stops
// layer 1 and plays on layer 0. Two unbounded queues; every crossfade lasts 0.3 s. It runs where a
// model template carries it and never runs the requests' callbacks.
#include <cstdint>
#include <memory>
#include <string>

#include "engine/Transform.h"
#include "model_runtime/CvornMdxTaskController.h"

class CvornMdxAnimUpperAndLower : public CvornMdxTaskController {
    ENGINE_COMPONENT(CvornMdxAnimUpperAndLower)
    ENGINE_CLONEABLE(CvornMdxAnimUpperAndLower)
public:
    enum enumPlayerAnimChannel : int32_t {
        AnimChannel_Lower = 0,
        AnimChannel_Upper = 1,
        AnimChannel_All = 2
    };
    enum enumPlayerType : int32_t { Charater = 0, Monster = 1 };

    CvornMdxAnimUpperAndLower() = default;
    CvornMdxAnimUpperAndLower(const CvornMdxAnimUpperAndLower& other);
    void remapReferences(const CloneMap& map) override;

    float KDefaultStateSpeed = 1.0f;
    WeakRef<Transform> m_nSpineBoneID, m_nRightHandBoneID, m_nLeftHandBoneID, m_nBackBoneID;
    WeakRef<Transform> nWeaponBoneID, nWeaponBone1ID, nWeaponBone2ID;
    std::string m_nSpineBone = "Bip01 Spine1";
    std::string m_nRightFinger = "Bip01 R Finger11";
    std::string m_nLeftFinger = "Bip01 L Finger11";
    std::string m_nBackBone = "Bip01 Spine2";
    std::string m_nRightHandBone = "Bip01 R Hand";
    std::string m_nLeftHandBone = "Bip01 L Hand";
    std::string m_WeaponBone = "WeaponBone";
    std::string m_WeaponBone1 = "WeaponBone1";
    std::string m_WeaponBone2 = "WeaponBone2";
    std::string UpperAnim;  // empty: the upper body follows the lower one
    std::string LowerAnim;
    std::unique_ptr<SPlayTaskManager> m_TaskManager_upper, m_TaskManager_lower;

    void oninitial() override;
    void SetStatesCount(int32_t Count) override;
    void AddState(int32_t index, AnimationClip* clip, const std::string& name) override;
    void SetDefaultAnim(const std::string& animname) override;
    std::unique_ptr<State> GetCurrentState() override;
    std::unique_ptr<State> GetState(const std::string& statename) override;
    float getCurrentAnimTime() override;
    float getAnimClipLength() override;
    bool PlayAnim(const std::string& AniName, bool NeedCrossfade, float Crossfadetime, int32_t animtype,
                  float speed) override;
    std::string getCurrentAnim() override { return !UpperAnim.empty() ? UpperAnim : LowerAnim; }
    std::string getCurrentUpperAnim() override { return UpperAnim; }
    std::string getCurrentLowerAnim() override { return LowerAnim; }
    void pushAnim(std::unique_ptr<SPlayTask> task) override;
    void ClearTask(int32_t layers) override;
    SPlayTask* getCurrentLowerAnimSPlayTask() override { return Head(m_TaskManager_lower); }
    SPlayTask* getCurrentUpperAnimSPlayTask() override { return Head(m_TaskManager_upper); }
    SPlayTask* getCurrentAnimSPlayTask() override;
    float getCurrentAnimSpeed() override;
    void setCurrentAnimSpeed(float speed) override;
    float getCurrentUpperAnimSpeed() override;
    void setCurrentUpperAnimSpeed(float speed) override;
    float getCurrentLowAnimSpeed() override;
    void setCurrentLowAnimSpeed(float speed) override;

    void BindPlayerBones();
    void BindMonsterBones();
    void BindWeaponBones();
    // The engine's look-up by name below parent, then each child's subtree in order, depth first.
    static Transform* DeepFindChild(Transform* parent, const std::string& targetName);

    void onFrame() override;

private:
    static SPlayTask* Head(const std::unique_ptr<SPlayTaskManager>& q) {
        return q ? q->GetBodyAnim() : nullptr;
    }
    std::string DefaultName() const;
    void PlayOnLayer(int32_t layer, const std::string& name, bool crossfade, float speed);
    void SetStateSpeed(std::unique_ptr<State> s, float speed);
    Transform* Find(const std::string& name);
};
