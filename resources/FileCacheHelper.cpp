#include "resources/FileCacheHelper.h"
#include "engine/FileWrite.h"

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <system_error>

namespace fs = std::filesystem;

void FileCacheHelper::CacheFileInfo::Release() {
    std::lock_guard<std::mutex> lock(m_guard);
    m_released = true;
    result.store(WriteResult::eNone, std::memory_order_release);
    autoRelase = false;
    filepath.clear();
    data.reset();
}

std::string FileCacheHelper::CacheFileInfo::path() const {
    std::lock_guard<std::mutex> lock(m_guard);
    return filepath;
}

FileCacheHelper* FileCacheHelper::GetInstance() {
    if (!m_Instance) m_Instance.reset(new FileCacheHelper());
    return m_Instance.get();
}

void FileCacheHelper::OnApplicationQuit() {
    if (!m_Instance) return;
    m_Instance->Dispose();
    m_Instance.reset();
}

FileCacheHelper::FileCacheHelper() {
    writeThread = std::thread([this] { Run(); });
}

FileCacheHelper::~FileCacheHelper() {
    Dispose();
}

FileCacheHelper::CacheFileInfoPtr FileCacheHelper::WriteFileData(
    std::string path, std::shared_ptr<const std::vector<uint8_t>> data, bool autoRelase) {
    auto info = std::make_shared<CacheFileInfo>(std::move(path), std::move(data), autoRelase);
    WriteFileData(info);
    return info;
}

void FileCacheHelper::WriteFileData(CacheFileInfoPtr cacheFileInfo) {
    if (!cacheFileInfo) return;
    {
        std::lock_guard<std::mutex> guard(cacheFileInfo->m_guard);
        cacheFileInfo->m_released = false;  // queued again: its write counts once more
    }
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (!bClose.load()) {
            waitCacheFile.push_back(std::move(cacheFileInfo));
            m_wake.notify_one();
            return;
        }
    }
    // The writer has stopped: the write fails at once instead of waiting for ever.
    Complete(*cacheFileInfo, false);
}

void FileCacheHelper::Complete(CacheFileInfo& info, bool ok) {
    bool autoRelease = false;
    {
        std::lock_guard<std::mutex> guard(info.m_guard);
        if (info.m_released) return;  // released during the write: it stays released
        autoRelease = info.autoRelase;
        if (!autoRelease)
            info.result.store(ok ? WriteResult::eSuccessful : WriteResult::eDuskFull,
                              std::memory_order_release);
    }
    if (autoRelease) info.Release();  // nobody polls such handles
}

void FileCacheHelper::Dispose() {
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        bClose.store(true);
    }
    m_wake.notify_all();
    if (writeThread.joinable() && writeThread.get_id() != std::this_thread::get_id()) writeThread.join();
}

std::string FileCacheHelper::WriteThroughTemp(const std::string& filepath, const uint8_t* data, size_t size) {
    return FileWrite::ReplaceFile(filepath, data, size, filepath + TEMP_FILE_SUFFIX);
}

void FileCacheHelper::Run() {
    for (;;) {
        CacheFileInfoPtr info;
        {
            std::unique_lock<std::mutex> lock(m_mutex);
            // Sleeps while there is nothing to write; a queued write wakes it at once.
            m_wake.wait(lock, [this] { return bClose.load() || !waitCacheFile.empty(); });
            // Stopping finishes what was queued first, so every handle gets its result.
            if (waitCacheFile.empty()) return;
            info = std::move(waitCacheFile.front());
            waitCacheFile.pop_front();
        }
        // The entry is taken under its guard: the main thread may release it at any time, and
        // the bytes taken here stay alive for the write whatever it does.
        std::string filepath;
        std::shared_ptr<const std::vector<uint8_t>> bytes;
        {
            std::lock_guard<std::mutex> guard(info->m_guard);
            if (info->m_released) continue;  // given up before its turn
            filepath = info->filepath;
            bytes = info->data;
        }
        Complete(*info, bytes && WriteThroughTemp(filepath, bytes->data(), bytes->size()).empty());
    }
}
