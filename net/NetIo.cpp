#include "net/NetIo.h"

#include <asio.hpp>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

namespace {
struct IoThread {
    asio::io_context io;
    std::optional<asio::executor_work_guard<asio::io_context::executor_type>> work;
    std::thread thread;
};

std::mutex g_lock;  // start, stop and the running test
bool g_running = false;

IoThread& State() {
    // Never destroyed: a completion may still hold the context while statics go away.
    static IoThread* t = new IoThread();
    return *t;
}

void StartLocked(IoThread& t) {
    if (g_running) return;
    t.io.restart();
    t.work.emplace(asio::make_work_guard(t.io));
    t.thread = std::thread([&t] { t.io.run(); });
    g_running = true;
}
}  // namespace

asio::io_context& NetIo::Context() {
    IoThread& t = State();
    std::lock_guard<std::mutex> lock(g_lock);
    StartLocked(t);
    return t.io;
}

bool NetIo::PostIfRunning(std::function<void()> work) {
    IoThread& t = State();
    std::lock_guard<std::mutex> lock(g_lock);
    if (!g_running) return false;
    asio::post(t.io, std::move(work));
    return true;
}

void NetIo::Shutdown() {
    IoThread& t = State();
    std::thread thread;
    {
        std::lock_guard<std::mutex> lock(g_lock);
        if (!g_running) return;
        g_running = false;
        t.work.reset();
        t.io.stop();
        thread = std::move(t.thread);
    }
    // Joined outside the lock: the handler that runs now may still post (and find it stopped).
    if (!thread.joinable()) return;
    if (thread.get_id() == std::this_thread::get_id())
        thread.detach();  // asked from a completion: the thread ends when it returns
    else
        thread.join();
}

bool NetIo::Running() {
    std::lock_guard<std::mutex> lock(g_lock);
    return g_running;
}
