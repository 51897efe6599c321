#include "resources/FileInfoHandle.h"

#include <cerrno>
#include <condition_variable>
#include <cstdio>
#include <deque>
#include <filesystem>
#include <mutex>
#include <system_error>
#include <thread>

#include "engine/FileWrite.h"

namespace fs = std::filesystem;

namespace {

// One save: target folder, temporary file, move over the target. Answers the failure text, empty
// on success.
std::string Save(const SharedBytes& bytes, const std::string& file, const std::string& temp) {
    // No bytes is a failed save, never an empty file over the target.
    if (!bytes) return "no bytes to save to " + file;
    return FileWrite::ReplaceFile(file, bytes->data(), bytes->size(), temp);
}

}  // namespace

// Only the latest save started reports to the handle, and only while the handle exists.
struct FileInfoHandle::Saves {
    std::mutex m;
    FileInfoHandle* owner = nullptr;
    uint64_t started = 0;
};

namespace {

struct SaveJob {
    std::shared_ptr<FileInfoHandle::Saves> saves;
    uint64_t ticket;
    SharedBytes bytes;  // its own reference, so Dispose cannot pull the bytes away mid-write
    std::string file;
    std::string temp;
};

// The one worker of every script save, in the order they were started (so two saves of a handle
// never share its temporary file). It runs while there is work and ends when the queue is empty,
// so no thread outlives the program's statics once WaitForSaves returned.
class SaveWorker {
public:
    // Never destroyed: a save of a handle nobody waited for may still be ending while the
    // process exits, and must not meet a destroyed queue.
    static SaveWorker& Instance() {
        static SaveWorker* w = new SaveWorker;
        return *w;
    }
    void Push(SaveJob job) {
        std::lock_guard lock(m_mutex);
        m_jobs.push_back(std::move(job));
        ++m_pending;
        if (!m_running) {
            m_running = true;
            std::thread([this] { Run(); }).detach();
        }
    }
    void WaitIdle() {
        std::unique_lock lock(m_mutex);
        m_idle.wait(lock, [&] { return m_pending == 0; });
    }

private:
    void Run() {
        std::unique_lock lock(m_mutex);
        while (!m_jobs.empty()) {
            SaveJob job = std::move(m_jobs.front());
            m_jobs.pop_front();
            lock.unlock();
            std::string failure = Save(job.bytes, job.file, job.temp);
            {
                std::lock_guard g(job.saves->m);
                if (job.saves->owner && job.ticket + 1 == job.saves->started) {
                    job.saves->owner->error = std::move(failure);
                    job.saves->owner->IsDone.store(true, std::memory_order_release);
                }
            }
            job = SaveJob{};
            lock.lock();
            --m_pending;
        }
        m_running = false;
        // Notified under the lock: the waiter may return and the process end right after.
        m_idle.notify_all();
    }

    std::mutex m_mutex;
    std::condition_variable m_idle;
    std::deque<SaveJob> m_jobs;
    size_t m_pending = 0;  // queued or being saved
    bool m_running = false;
};

}  // namespace

FileInfoHandle::FileInfoHandle(std::string file, SharedBytes bytes, bool isWww)
    : m_File(std::move(file)), datas(std::move(bytes)), bWww(isWww), m_saves(std::make_shared<Saves>()) {
    TEMP_FILE_SUFFIX = ".part" + std::to_string(GetIndex(m_File));
    m_saves->owner = this;
}

FileInfoHandle::~FileInfoHandle() {
    std::lock_guard lock(m_saves->m);
    m_saves->owner = nullptr;
}

uint32_t FileInfoHandle::GetIndex(const std::string& name) {
    return ++dicCache[name];
}

void FileInfoHandle::Dispose() {
    datas.reset();
    IsDone = false;
}

void FileInfoHandle::SetError(std::string e) {
    std::lock_guard lock(m_saves->m);
    error = std::move(e);
}

void FileInfoHandle::StartDownload() {
    uint64_t ticket = 0;
    {
        std::lock_guard lock(m_saves->m);
        ticket = m_saves->started++;
        IsDone = false;
        error.clear();
    }
    _tempFilePath = m_File + TEMP_FILE_SUFFIX;
    SaveWorker::Instance().Push({m_saves, ticket, datas, m_File, _tempFilePath});
}

void FileInfoHandle::WaitForSaves() {
    SaveWorker::Instance().WaitIdle();
}
