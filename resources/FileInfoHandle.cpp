#include "resources/FileInfoHandle.h"

#include <cerrno>
#include <condition_variable>
#include <cstdio>
#include <filesystem>
#include <mutex>
#include <system_error>
#include <thread>

#include "engine/FileWrite.h"

namespace fs = std::filesystem;

namespace {

// Saves running in the whole process, for WaitForSaves.
struct Running {
    std::mutex m;
    std::condition_variable none;
    int count = 0;
};
Running& RunningSaves() {
    static Running r;
    return r;
}

// One save: target folder, temporary file, move over the target. Answers the failure text, empty
// on success.
std::string Save(const SharedBytes& bytes, const std::string& file, const std::string& temp) {
    // No bytes is a failed save, never an empty file over the target.
    if (!bytes) return "no bytes to save to " + file;
    return FileWrite::ReplaceFile(file, bytes->data(), bytes->size(), temp);
}

}  // namespace

// Saves run in the order they were started (each waits for its turn on its own worker, so two
// saves never share the temporary file); only the latest one started reports to the handle, and
// only while the handle exists.
struct FileInfoHandle::Saves {
    std::mutex m;
    std::condition_variable turnChanged;
    FileInfoHandle* owner = nullptr;
    uint64_t started = 0;
    uint64_t turn = 0;
};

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
    {
        std::lock_guard lock(RunningSaves().m);
        ++RunningSaves().count;
    }
    // The worker keeps its own reference to the bytes, so Dispose cannot pull them away mid-write.
    std::thread([saves = m_saves, ticket, bytes = datas, file = m_File, temp = _tempFilePath] {
        {
            std::unique_lock lock(saves->m);
            saves->turnChanged.wait(lock, [&] { return saves->turn == ticket; });
        }
        std::string failure = Save(bytes, file, temp);
        {
            std::lock_guard lock(saves->m);
            if (saves->owner && ticket + 1 == saves->started) {
                saves->owner->error = std::move(failure);
                saves->owner->IsDone.store(true, std::memory_order_release);
            }
            ++saves->turn;
        }
        saves->turnChanged.notify_all();
        Running& running = RunningSaves();
        std::lock_guard lock(running.m);
        // Notified under the lock: the waiter may return and the process end right after.
        if (--running.count == 0) running.none.notify_all();
    }).detach();
}

void FileInfoHandle::WaitForSaves() {
    Running& running = RunningSaves();
    std::unique_lock lock(running.m);
    running.none.wait(lock, [&] { return running.count == 0; });
}
