#pragma once
// The contract of the task controllers that run play requests on the layered animation component
// (the whole-body one on one layer, the upper/lower one on two). It mirrors the model component's
// driver contract, with the layered component's state views and without the operations only the
// model component needs. Whoever configures a controller calls SetStatesCount, AddState and
// SetDefaultAnim before it first runs, then pushes requests.
#include <cstdint>
#include <memory>
#include <string>

#include "model_runtime/SPlayTask.h"

class AnimationClip;
class State;

class ICvornMdxInterface {
public:
    virtual ~ICvornMdxInterface() = default;

    virtual void oninitial() = 0;                                                            // 0
    virtual void SetStatesCount(int32_t Count) = 0;                                          // 1
    virtual void AddState(int32_t index, AnimationClip* clip, const std::string& name) = 0;  // 2
    virtual void SetDefaultAnim(const std::string& animname) = 0;                            // 3
    virtual std::unique_ptr<State> GetCurrentState() = 0;                                    // 4
    virtual std::unique_ptr<State> GetState(const std::string& statename) = 0;               // 5
    virtual float getCurrentAnimTime() = 0;                                                  // 6
    virtual float getAnimClipLength() = 0;                                                   // 7
    virtual bool PlayAnim(const std::string& AniName, bool NeedCrossfade, float Crossfadetime,
                          int32_t animtype,
                          float speed) = 0;                      // 8
    virtual std::string getCurrentAnim() = 0;                    // 9
    virtual std::string getCurrentUpperAnim() = 0;               // 10
    virtual std::string getCurrentLowerAnim() = 0;               // 11
    virtual bool beReadyToUse() = 0;                             // 12
    virtual void pushAnim(std::unique_ptr<SPlayTask> task) = 0;  // 13
    virtual void ClearTask(int32_t layers) = 0;                  // 14
    virtual SPlayTask* getCurrentLowerAnimSPlayTask() = 0;       // 15
    virtual SPlayTask* getCurrentUpperAnimSPlayTask() = 0;       // 16
    virtual SPlayTask* getCurrentAnimSPlayTask() = 0;            // 17
    virtual float getCurrentAnimSpeed() = 0;                     // 18
    virtual void setCurrentAnimSpeed(float speed) = 0;           // 19
    virtual float getCurrentUpperAnimSpeed() = 0;                // 20
    virtual void setCurrentUpperAnimSpeed(float speed) = 0;      // 21
    virtual float getCurrentLowAnimSpeed() = 0;                  // 22
    virtual void setCurrentLowAnimSpeed(float speed) = 0;        // 23
};
