#pragma once
// One HTTP file download straight into a file, on the process's transfer engine, at a throttled
// rate: the body goes to the target + ".part", which is moved over the target only when the
// download succeeded.
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

class HttpTransfer;

class DownloadHandler {
public:
    static constexpr const char* TEMP_FILE_SUFFIX = ".part";
    static constexpr int32_t DEFAULT_SLEEP_TIME = 33;
    static constexpr int32_t DEFAULT_DOWNLOAD_SPEED = 1024;
    static constexpr size_t DEFAULT_BUFFER = (1024 / 30) * 1024;
    static constexpr int32_t DEFAULT_DOWNLOAD_TIMEOUT = 5;

    struct Result {
        std::string error;
        bool isHttpError() const { return !error.empty(); }
    };

    // speed in kilobytes per second; 0 turns the pause off. totlesize 0: no size known.
    DownloadHandler(std::string url, std::string file, int32_t speed, uint64_t totlesize);
    ~DownloadHandler();
    DownloadHandler(const DownloadHandler&) = delete;
    DownloadHandler& operator=(const DownloadHandler&) = delete;

    // The file-list digest the body must have (32 hexadecimal digits, any case); a body of another
    // digest, or longer than totlesize, fails instead of replacing the target.
    void SetExpectedMd5(std::string md5) { m_expectedMd5 = std::move(md5); }

    void StartDownload();
    float Progress() const;
    // Final once IsDone is true.
    const Result& GetResult() const { return m_Result; }
    // Requests cancellation (a blocked read is interrupted at once), waits for the transfer's end,
    // closes. A cancelled download never becomes done.
    void Dispose();
    void Close();

    int32_t sleepTime() const { return m_SleepTime; }
    const std::string& file() const { return m_File; }
    const std::string& url() const { return m_Url; }

    std::atomic<uint64_t> DownloadedBytes{0};
    std::atomic<bool> IsDone{false};

private:
    // Both on the transfer thread.
    bool TakeChunk(const char* data, size_t size);
    void Finished(HttpTransfer& t);
    void Complete();
    void Fail(const std::string& why);

    std::string m_File;
    std::string m_Url;
    int32_t m_SleepTime;
    Result m_Result;
    uint64_t totlesize;
    std::string _tempFilePath;
    std::string m_expectedMd5;

    std::FILE* m_FileStream = nullptr;
    bool m_writeFailed = false;
    void* m_md5 = nullptr;  // running digest of the body
    std::shared_ptr<HttpTransfer> m_transfer;
    std::atomic<bool> m_cancel{false};
    std::mutex m_endMutex;
    std::condition_variable m_endSignal;
    bool m_ended = true;  // no transfer running (under m_endMutex)
};
