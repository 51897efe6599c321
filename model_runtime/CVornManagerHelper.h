#pragma once
// Holds the animation requests and default actions of units and effect instances whose model is
// not ready yet, under an owner id each takes when set up, and replays them onto the model
// component once it is ready. Main thread only.
#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <unordered_map>

#include "core/IDHelper.h"
#include "core/Singleton.h"
#include "model_runtime/SPlayTask.h"

class CVornManager;

class CVornManagerHelper : public Singleton<CVornManagerHelper> {
public:
    std::unordered_map<uint32_t, std::deque<std::unique_ptr<SPlayTask>>> m_dicAnimationQueue;
    std::unordered_map<uint32_t, std::string> m_dicDefaultAnimation;
    IDHelper m_IDHelper{0xFFFF};

    // A new owner id (1 to 65534) with an empty queue; 0 when every id is taken.
    uint32_t RegisterAnimationQueue();
    // Frees the id and drops its requests; its default action stays for a later owner of the id.
    void UnRegisterAnimationQueue(uint32_t id);

    void SetAnimation(uint32_t id, const std::string& name, int32_t animtype, int32_t bloop,
                      uint32_t uPlayerMode, float starttime, float _speed, float blendingRatio,
                      SPlayTask::AnimCallBack callback);
    void SetAnimCrossFade(uint32_t id, const std::string& name, float Duratetime, int32_t animtype,
                          int32_t bloop, uint32_t uPlayerMode, float _speed);
    void SetAnimImmediate(uint32_t id, const std::string& name, int32_t animtype, int32_t bloop,
                          uint32_t uPlayerMode, float _speed, SPlayTask::AnimCallBack callback);
    void SetDefaultAnimate(uint32_t id, const std::string& animation);
    bool HasAnimationQueue(uint32_t id) const;
    void ClearAnimationQueue(uint32_t id, CVornManager* model);
    // Replays the id's default action and requests, oldest first, onto its now-ready model.
    void PushAnimationQueue(uint32_t id, CVornManager* model);

private:
    friend class Singleton<CVornManagerHelper>;
    CVornManagerHelper() = default;
    std::unique_ptr<SPlayTask> NewTask(const std::string& name, int32_t animtype, int32_t bloop,
                                       uint32_t uPlayerMode, float speed);
};
