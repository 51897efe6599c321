/*
 * Builds play requests and keeps them in one queue per owner id until a model can take them. The
 * three request calls share NewTask and then add their own timing and callback before appending. A
 * queue owns its tasks until the replay moves them to the model or ends them. Calls into the model
 * may come back here through callbacks, so the replay works on a local queue and a weak reference.
 */
#include "model_runtime/CVornManagerHelper.h"

#include "engine/MathUtil.h"
#include "model_runtime/CVornManager.h"

uint32_t CVornManagerHelper::RegisterAnimationQueue() {
    const uint32_t id = m_IDHelper.GetID();
    m_dicAnimationQueue[id].clear();
    return id;
}

void CVornManagerHelper::UnRegisterAnimationQueue(uint32_t id) {
    m_IDHelper.UnRegister(id);
    m_dicAnimationQueue.erase(id);
}

// Fields not set here keep the defaults of SPlayTask: an animtype other than 0, 1 or 2 leaves both
// body flags alone, and a speed of 0 means "not given" rather than "stopped". Only a bloop of
// exactly 1 loops.
std::unique_ptr<SPlayTask> CVornManagerHelper::NewTask(const std::string& name, int32_t animtype,
                                                       int32_t bloop, uint32_t uPlayerMode, float speed) {
    auto task = std::make_unique<SPlayTask>();
    task->strActionName = name;
    task->bLoopPlay = bloop == 1;
    if (animtype == 0)
        task->bUpperBody = false;
    else if (animtype == 1)
        task->bUpperBody = true;
    else if (animtype == 2)
        task->bForceFullAnim = true;
    task->dwPlayMode = uPlayerMode;
    if (speed != 0.0f) task->fAnimSpeed = speed;
    return task;
}

void CVornManagerHelper::SetAnimation(uint32_t id, const std::string& name, int32_t animtype, int32_t bloop,
                                      uint32_t uPlayerMode, float starttime, float _speed,
                                      float blendingRatio, SPlayTask::AnimCallBack callback) {
    auto task = NewTask(name, animtype, bloop, uPlayerMode, _speed);
    task->_CallBack = std::move(callback);
    task->dwStartTime = starttime;
    // Seconds to milliseconds: 0.25 becomes 250.
    task->dwNeedBlendingTime = MathUtil::toUInt32(blendingRatio * 1000.0f);
    m_dicAnimationQueue[id].push_back(std::move(task));
}

void CVornManagerHelper::SetAnimCrossFade(uint32_t id, const std::string& name, float Duratetime,
                                          int32_t animtype, int32_t bloop, uint32_t uPlayerMode,
                                          float _speed) {
    auto task = NewTask(name, animtype, bloop, uPlayerMode, _speed);
    task->dwNeedBlendingTime = MathUtil::toUInt32(Duratetime * 1000.0f);
    m_dicAnimationQueue[id].push_back(std::move(task));
}

void CVornManagerHelper::SetAnimImmediate(uint32_t id, const std::string& name, int32_t animtype,
                                          int32_t bloop, uint32_t uPlayerMode, float _speed,
                                          SPlayTask::AnimCallBack callback) {
    auto task = NewTask(name, animtype, bloop, uPlayerMode, _speed);
    task->_CallBack = std::move(callback);
    m_dicAnimationQueue[id].push_back(std::move(task));
}

void CVornManagerHelper::SetDefaultAnimate(uint32_t id, const std::string& animation) {
    m_dicDefaultAnimation[id] = animation;
}

// Looks up with find, since operator[] would add an empty queue for an unknown id just by asking.
bool CVornManagerHelper::HasAnimationQueue(uint32_t id) const {
    auto it = m_dicAnimationQueue.find(id);
    return it != m_dicAnimationQueue.end() && !it->second.empty();
}

void CVornManagerHelper::ClearAnimationQueue(uint32_t id, CVornManager* model) {
    if (model) model->ClearAnim();
    auto it = m_dicAnimationQueue.find(id);
    if (it != m_dicAnimationQueue.end()) it->second.clear();
}

void CVornManagerHelper::PushAnimationQueue(uint32_t id, CVornManager* model) {
    WeakRef<CVornManager> ref(model);
    if (model) model->ClearAnim();
    auto def = m_dicDefaultAnimation.find(id);
    if (def != m_dicDefaultAnimation.end() && ref && ref->beReadyToUse() && ref->IsValidAnimate(def->second))
        ref->SetDefaultAnim(def->second);
    // Looked up only after the model calls above: a callback that queues for a new id can rehash
    // the map and invalidate an older iterator.
    auto it = m_dicAnimationQueue.find(id);
    if (it == m_dicAnimationQueue.end()) return;
    // Taken out first: a request's callbacks may queue more for this id while the replay runs.
    std::deque<std::unique_ptr<SPlayTask>> tasks = std::move(it->second);
    // A moved-from deque is valid but its contents are unspecified, so it is emptied explicitly.
    it->second.clear();
    // Requests that can no longer reach a model (none was given, or a callback destroyed it while
    // the replay ran) end at once: their end callbacks run, so nothing waits on them for ever.
    size_t i = 0;
    for (; i < tasks.size(); ++i) {
        // Fetched anew on each pass, because the previous push may have destroyed the model.
        CVornManager* m = ref.get();
        if (!m) break;
        m->PushAnimation(std::move(tasks[i]));
    }
    // Drops the slots already moved from, which now hold null. With three requests and a model
    // lost after the first, i is 1 and the last two are ended.
    tasks.erase(tasks.begin(), tasks.begin() + static_cast<std::ptrdiff_t>(i));
    SPlayTaskManager::EndTasks(tasks);
}
