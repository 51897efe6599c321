#include "engine/MainThread.h"

#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <thread>
#include <vector>

#include "engine/EngineLog.h"

namespace {
std::thread::id g_mainId = std::this_thread::get_id();
std::mutex g_mutex;
std::vector<std::function<void()>> g_queue;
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
    std::lock_guard<std::mutex> lock(g_mutex);
    g_queue.push_back(std::move(work));
}

void MainThread::runPosted() {
    std::vector<std::function<void()>> batch;
    {
        std::lock_guard<std::mutex> lock(g_mutex);
        batch.swap(g_queue);
    }
    for (auto& w : batch) {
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
    std::lock_guard<std::mutex> lock(g_mutex);
    g_queue.clear();
}
