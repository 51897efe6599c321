#pragma once
// One play request of a model and the driver's queue of them. The head of the queue is the
// request playing now; the drivers start it, notice when it ends, run its callbacks and start the
// next request or the model's default action.
#include <cfloat>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

// Play mode of a request. The whole-body and GPU-skinned drivers give eHoldOnLastFrame and
// eWaitOnLastFrame their own rule (hold until the end time); every other mode plays normally.
enum PlayStateEnum : int32_t {
    eNormalPlay = 0,
    eNormalPlayLink = 1,
    eHoldOnFirstFrame = 2,
    eHoldOnLastFrame = 3,
    eHoldOnHitFrame = 4,
    eWaitOnLastFrame = 5,
    eSingleFrame = 6,
    eFinishFrame = 7,
    eBlendFrame = 8,
    eHideFrame = 9,
};

struct SPlayTask {
    // Called with the action name; begin callbacks answer a value nobody reads.
    using AnimCallBack = std::function<void(const std::string&)>;

    std::string strActionName;
    std::string strBackupName;   // reserved
    uint32_t dwOneLoopTime = 0;  // reserved
    uint32_t dwLoopTimes = 0;    // reserved
    uint32_t dwTimeOut = 0;      // reserved
    uint32_t dwPlayMode = eNormalPlay;
    int32_t nSingleFrameID = 0;  // reserved
    int32_t nBlendFrame0 = 0;    // reserved
    int32_t nBlendFrame1 = 0;    // reserved
    float fBlendFactor = 0;      // reserved
    bool bUpperBody = false;
    bool bLoopPlay = false;
    uint32_t dwNeedBlendingTime = 0;  // milliseconds; 0 starts without fading
    bool bForceFullAnim = false;
    float dwEndTimes = FLT_MAX;  // game time (s) after which a mode 3 or 5 request ends
    float dwStartTime = 0;       // start point as normalized time
    float fAnimSpeed = 1;        // 0 is played as 1
    AnimCallBack _CallBack;      // run once when the request is found ended
    AnimCallBack _CallBegin;     // run once just before the request starts

    bool IsHoldMode() const { return dwPlayMode == eHoldOnLastFrame || dwPlayMode == eWaitOnLastFrame; }
    // The blend time in seconds, with the fraction (150 ms is 0.15 s).
    float BlendSeconds() const { return static_cast<float>(dwNeedBlendingTime) / 1000.0f; }
    float PlaySpeed() const { return fAnimSpeed == 0.0f ? 1.0f : fAnimSpeed; }
};

// A driver's request queue; element 0 is the current request. The queue owns its requests.
class SPlayTaskManager {
public:
    std::vector<std::unique_ptr<SPlayTask>> m_PlayTasksQueue;

    void PushBodyAnim(std::unique_ptr<SPlayTask> task) {
        if (task) m_PlayTasksQueue.push_back(std::move(task));
    }
    SPlayTask* GetBodyAnim() const {
        return m_PlayTasksQueue.empty() ? nullptr : m_PlayTasksQueue.front().get();
    }
    void RemoveCurrAnim() {
        if (!m_PlayTasksQueue.empty()) m_PlayTasksQueue.erase(m_PlayTasksQueue.begin());
    }
    int32_t GetBodyAnimCount() const { return static_cast<int32_t>(m_PlayTasksQueue.size()); }
    void clearBodyAnimTasks() { m_PlayTasksQueue.clear(); }
    // For a queue whose driver goes: every request is taken out and its end callback, when it has
    // not run yet, runs once with the action name, so nothing waits on a request that can no
    // longer play. Requests the callbacks queue meanwhile are not ended again.
    void EndBodyAnimTasks() {
        std::vector<std::unique_ptr<SPlayTask>> tasks = std::move(m_PlayTasksQueue);
        m_PlayTasksQueue.clear();
        EndTasks(tasks);
    }
    // Runs the end callback of each request that has one, once, in order.
    template <class Tasks>
    static void EndTasks(Tasks& tasks) {
        for (auto& t : tasks) {
            if (!t || !t->_CallBack) continue;
            SPlayTask::AnimCallBack cb = std::move(t->_CallBack);
            t->_CallBack = nullptr;
            cb(t->strActionName);
        }
    }
    static void ResetPlayTask(SPlayTask* pTask) {
        if (!pTask) return;
        pTask->strActionName.clear();
        pTask->dwStartTime = 0;
        pTask->dwPlayMode = 0;
        pTask->dwOneLoopTime = 0;
        pTask->dwNeedBlendingTime = 0;
        pTask->dwTimeOut = 2147483647u;
        pTask->dwLoopTimes = 2147483647u;
    }
};
