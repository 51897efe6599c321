#pragma once
// One background thread that writes queued byte arrays to files, each through target + ".part"
// moved over the target when complete, reporting every write's result in the handle it queued.
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

class FileCacheHelper {
public:
    enum class WriteResult : int32_t { eNone = 0, eSuccessful = 1, eDuskFull = 2 };

    class CacheFileInfo {
    public:
        // A script that queued a write polls its handle: the script's box keeps it alive.
        using LuaHeldStrongly = void;

        CacheFileInfo(std::string path, std::shared_ptr<const std::vector<uint8_t>> bytes, bool autoRelease)
            : filepath(std::move(path)), data(std::move(bytes)), autoRelase(autoRelease) {}
        bool IsDone() const { return result.load(std::memory_order_acquire) != WriteResult::eNone; }
        bool IsSuccessful() const {
            return result.load(std::memory_order_acquire) == WriteResult::eSuccessful;
        }
        // May run while the writer works on the entry: the write goes on with what it took, and
        // the released handle stays released.
        void Release();
        // The target path; reads the empty text once released.
        std::string path() const;

        std::string filepath;
        std::shared_ptr<const std::vector<uint8_t>> data;
        // Written by the writer thread once all file work for the entry is finished.
        std::atomic<WriteResult> result{WriteResult::eNone};
        bool autoRelase;

    private:
        friend class FileCacheHelper;
        // Guards filepath, data, autoRelase and the released mark between the writer and Release.
        mutable std::mutex m_guard;
        bool m_released = false;
    };
    using CacheFileInfoPtr = std::shared_ptr<CacheFileInfo>;

    static constexpr const char* TEMP_FILE_SUFFIX = ".part";

    static FileCacheHelper* GetInstance();
    static void OnApplicationQuit();

    CacheFileInfoPtr WriteFileData(std::string path, std::shared_ptr<const std::vector<uint8_t>> data,
                                   bool autoRelase);
    void WriteFileData(CacheFileInfoPtr cacheFileInfo);
    // Stops the writer once every queued write is finished (each handle gets its result) and
    // joins it. A write queued afterwards fails at once.
    void Dispose();
    ~FileCacheHelper();

    // The write itself, shared with the synchronous writers: target + ".part" then moved over it.
    // Empty text on success, else what failed; the target is untouched by a failure.
    static std::string WriteThroughTemp(const std::string& filepath, const uint8_t* data, size_t size);

private:
    FileCacheHelper();
    void Run();
    // Sets the result of a finished write, or releases an auto-release handle; a handle released
    // meanwhile stays released.
    static void Complete(CacheFileInfo& info, bool ok);

    static inline std::unique_ptr<FileCacheHelper> m_Instance;
    std::thread writeThread;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::deque<CacheFileInfoPtr> waitCacheFile;
    std::atomic<bool> bClose{false};
};
