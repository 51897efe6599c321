/*
 * Runs a function on one worker thread, once or repeatedly, and coordinates stopping and pausing
 * through atomic flags, a mutex and a condition variable. Begin sets the flags and starts Run; End
 * raises the stop request and waits for Run to report that it has finished. The function must be
 * set before Begin, and a finished thread must be joined through End before Begin works again.
 */
#include "core/CThread.h"

#include <chrono>

CThread::~CThread() {
    End();
    // End may have timed out; this join then waits without limit, because Run still uses the
    // members of this object.
    if (m_thread.joinable()) m_thread.join();
}

void CThread::Init() {
    m_func = nullptr;
    m_fParamete = nullptr;
    m_bLoop = false;
    m_bWillStop = false;
    m_bPause = false;
    m_bIsStop = true;
    m_nPriority = 0;
}

void CThread::SetThreadFunc(pThreadFunc func, void* lpVoid) {
    m_func = func;
    m_fParamete = lpVoid;
}

bool CThread::Begin(bool bLoop, int nPriority) {
    if (m_func == nullptr || m_thread.joinable()) return false;
    m_bLoop = bLoop;
    m_nPriority = nPriority;
    m_bWillStop = false;
    m_bIsStop = false;
    m_bPause = false;
    m_thread = std::thread([this] { Run(); });
    SetThreadPriority(nPriority);
    return true;
}

int CThread::SetThreadPriority(int nPriority) {
    if (!m_thread.joinable()) return 0;
    m_nPriority = nPriority;
    if (nPriority < -1)
        m_priority = Priority::Lowest;
    else if (nPriority == -1)
        m_priority = Priority::BelowNormal;
    else if (nPriority == 0)
        m_priority = Priority::Normal;
    else if (nPriority == 1)
        m_priority = Priority::AboveNormal;
    else
        m_priority = Priority::Highest;
    return 1;
}

void CThread::Run() {
    if (!m_bLoop) {
        m_func(m_fParamete);
    } else {
        while (!m_bWillStop) {
            {
                std::unique_lock<std::mutex> lock(m_mutex);
                // A stop request also ends this wait, so End can stop a paused loop.
                m_cv.wait(lock, [this] { return !m_bPause || m_bWillStop; });
            }
            if (m_bWillStop) break;
            m_func(m_fParamete);
        }
        m_bWillStop = false;
    }
    {
        // Changing the flag under the mutex keeps End from missing it between testing the flag and
        // going to sleep.
        std::lock_guard<std::mutex> lock(m_mutex);
        m_bIsStop = true;
    }
    m_cv.notify_all();
}

bool CThread::End(float uTimeOut) {
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        if (m_bIsStop) {
            lock.unlock();
            if (m_thread.joinable()) m_thread.join();
            return true;
        }
        m_bWillStop = true;
    }
    m_cv.notify_all();
    std::unique_lock<std::mutex> lock(m_mutex);
    // A negative time-out counts as 0: the flag is tested without waiting.
    const auto limit = std::chrono::duration<float, std::milli>(uTimeOut < 0 ? 0 : uTimeOut);
    const bool stopped = m_cv.wait_for(lock, limit, [this] { return m_bIsStop.load(); });
    lock.unlock();
    if (stopped && m_thread.joinable()) m_thread.join();
    return stopped;
}

void CThread::SetPause(bool bPause) {
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_bPause == bPause) return;
        m_bPause = bPause;
    }
    m_cv.notify_all();
}
