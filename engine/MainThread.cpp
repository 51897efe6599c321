/*
 * Remembers one thread id as the main thread and passes work to it through a shared queue. Other
 * threads push with post(), and runPosted() drains the queue and runs the jobs on its caller's
 * thread.
 */
#include "engine/MainThread.h"

#include <cstdio>
#include <cstdlib>
#include <thread>
#include <vector>

#include "engine/EngineLog.h"
#include "engine/HandOffQueue.h"

namespace {
std::thread::id g_mainId = std::this_thread::get_id();
HandOffQueue<std::function<void()>> g_queue;
}  // namespace

void MainThread::bindToCurrentThread() {
    g_mainId = std::this_thread::get_id();
}

bool MainThread::isCurrent() {
    return std::this_thread::get_id() == g_mainId;
}

void MainThread::assertCurrent(const char* what) {
    if (isCurrent()) return;
    std::fprintf(stderr, "main-thread only: %s called from another thread\n", what ? what : "?");
    std::fflush(stderr);
    std::abort();
}

void MainThread::post(std::function<void()> work) {
    g_queue.push(std::move(work));
}

void MainThread::runPosted() {
    std::vector<std::function<void()>> batch;
    // A job that posts again adds to g_queue, not to this batch, so the loop ends.
    g_queue.takeAll(batch);
    for (auto& w : batch) {
        // Caught per job, so one that throws does not drop the rest.
        try {
            w();
        } catch (const std::exception& e) {
            EngineLog::exception(e.what(), "main-thread work");
        } catch (...) {
            EngineLog::exception("unknown exception", "main-thread work");
        }
    }
}

void MainThread::clearPosted() {
    g_queue.clear();
}
