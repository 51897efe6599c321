/*
 * A stateless, purely virtual contract: the setup methods give a driver its clips by name and a
 * default action, and requests then drive playback. A request enters by transfer of ownership and
 * is seen again only through plain pointers, so its lifetime is the driver's affair. The trailing
 * numbers follow the declaration order from 0.
 */
#pragma once
// The animation driver contract through which the model component plays, queues, clears and
// times actions. A driver is a component on the model's root object (the whole-body driver over
// the legacy animation component, or the GPU-skinned one); the model component is its only caller.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "model_runtime/SPlayTask.h"

class AnimationClip;
class ClipState;

class ICvornMdxAnimationInterface {
public:
    // Virtual so that deleting a driver through this contract runs the driver's own destructor.
    virtual ~ICvornMdxAnimationInterface() = default;

    virtual void oninitial() = 0;                                                            // 0
    // The legacy drivers' shared base ignores the index and registers the clip by name alone; a
    // null clip adds nothing.
    virtual void AddState(int32_t index, AnimationClip* clip, const std::string& name) = 0;  // 1
    virtual void SetDefaultAnim(const std::string& animname, float speed) = 0;               // 2
    virtual std::string GetDefaultAnim() = 0;                                                // 3
    virtual ClipState* GetCurrentState() = 0;                                                // 4
    // The legacy base returns null when its object has no animation component, so test the result
    // before use.
    virtual ClipState* GetState(std::string_view statename) = 0;                             // 5
    // Normalized in the legacy base, not seconds: 0.5 s into a 2 s clip reads 0.25.
    virtual float getCurrentAnimTime() = 0;                                                  // 6
    // The legacy base answers -1 without a current state, so check the sign before calculating
    // with it.
    virtual float getAnimClipLength() = 0;                                                   // 7
    virtual bool PlayAnim(const std::string& AniName, bool NeedCrossfade, float Crossfadetime,
                          int32_t animtype, float speed, float begintime) = 0;  // 8
    virtual std::string getCurrentAnim() = 0;                                   // 9
    virtual std::string getCurrentUpperAnim() = 0;                              // 10
    virtual std::string getCurrentLowerAnim() = 0;                              // 11
    virtual bool beReadyToUse() = 0;                                            // 12
    // Takes the request; a refused one is dropped.
    virtual void pushAnim(std::unique_ptr<SPlayTask> task) = 0;      // 13
    virtual void ClearTask(int32_t layers) = 0;                      // 14
    virtual void KillCurAnim() = 0;                                  // 15
    // This getter and the two after it lend a pointer to a queued request; clearing the queue
    // frees it, so do not keep one.
    virtual SPlayTask* getCurrentLowerAnimSPlayTask() = 0;           // 16
    virtual SPlayTask* getCurrentUpperAnimSPlayTask() = 0;           // 17
    virtual SPlayTask* getCurrentAnimSPlayTask() = 0;                // 18
    virtual void SetCurrentAnimSPlayTaskEndtime(float Endtime) = 0;  // 19
    virtual int32_t GetTaskNum() = 0;                                // 20
    virtual float getCurrentAnimSpeed() = 0;                         // 21
    virtual void setCurrentAnimSpeed(float speed) = 0;               // 22
    virtual float getCurrentUpperAnimSpeed() = 0;                    // 23
    virtual void setCurrentUpperAnimSpeed(float speed) = 0;          // 24
    virtual float getCurrentLowAnimSpeed() = 0;                      // 25
    virtual void setCurrentLowAnimSpeed(float speed) = 0;            // 26
    virtual void ResetAnimation() = 0;                               // 27
    // Empty in the legacy base, where ResetAnimation stops the component.
    virtual void ReStart() = 0;                                      // 28
    virtual void SetReplaceAnimation() = 0;                          // 29
};
