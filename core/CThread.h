#pragma once
// A wrapper of one worker thread that calls a function once or in a loop until told to stop.
//
// Standard threads can neither be killed nor suspended from outside, so: End waits up to its
// time-out and answers whether the body stopped, and the wrapper's destruction waits for the body
// to return (never detaching a thread that still uses this object); pausing is cooperative, a
// looping body is held between two calls while paused.
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

class CThread {
public:
    using pThreadFunc = void (*)(void*);

    enum class Priority { Lowest, BelowNormal, Normal, AboveNormal, Highest };

    CThread() { Init(); }
    CThread(const CThread&) = delete;
    CThread& operator=(const CThread&) = delete;
    ~CThread();

    void Init();
    void SetThreadFunc(pThreadFunc func, void* lpVoid);
    bool Begin(bool bLoop, int nPriority);
    bool Begin(bool bLoop) { return Begin(bLoop, 0); }
    bool Begin(bool bLoop, int nPriority, unsigned stackSize) { return Begin(bLoop, nPriority); }
    // Records the mapped priority; 0 without a thread, else 1. The platform's scheduler is not
    // changed (ordinary threads may not raise their priority there).
    int SetThreadPriority(int nPriority);
    Priority GetPriority() const { return m_priority; }
    // Asks the body to stop and waits until it has, or until uTimeOut ms have passed; answers
    // whether it stopped.
    bool End(float uTimeOut);
    bool End() { return End(5000.0f); }
    void Dispose() { End(); }

    bool IsStop() const { return m_bIsStop.load(); }
    bool IsWillStop() const { return m_bWillStop.load(); }
    bool IsPause() const { return m_bPause.load(); }
    void Wait() {}
    void Wait(unsigned unWaitTime) {}
    void SetPause(bool bPause);

private:
    void Run();

    pThreadFunc m_func = nullptr;
    void* m_fParamete = nullptr;
    std::thread m_thread;
    std::atomic<bool> m_bLoop{false};
    std::atomic<bool> m_bWillStop{false};
    std::atomic<bool> m_bIsStop{true};
    std::atomic<bool> m_bPause{false};
    int m_nPriority = 0;
    Priority m_priority = Priority::Normal;
    std::mutex m_mutex;
    std::condition_variable m_cv;
};
