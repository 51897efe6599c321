/*
 * Downloads one URL into a temporary file next to the target and moves it over the target only
 * after the checks pass. StartDownload submits a transfer that feeds TakeChunk, which writes and
 * hashes each piece, and ends in Finished, which calls Close and then Complete. IsDone is set
 * last, after the result is settled. Dispose cancels and waits for m_ended, so no callback can
 * reach a destroyed handler.
 */
#include "resources/DownloadHandler.h"
#include "engine/FileWrite.h"
#include "engine/HttpTransfers.h"

#include <nettle/md5.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <system_error>

#include "core/Logger.h"

namespace fs = std::filesystem;

namespace {

// Turns the speed setting into a pause per chunk: 512 doubles the default pause, 1024 and above
// keep it, and 0 means no pause.
int32_t SleepTimeFor(int32_t speed) {
    if (speed == 0) return 0;
    // Single precision as the setting was always computed; a higher speed never goes below 33 ms.
    float factor = std::max(1.0f, 1024.0f / static_cast<float>(speed));
    float ms = factor * static_cast<float>(DownloadHandler::DEFAULT_SLEEP_TIME);
    // As a float the literal is 2^31, and casting that or more to int32_t is undefined; the
    // negated test would also catch NaN.
    if (!(ms < 2147483647.0f)) return INT32_MAX;
    return static_cast<int32_t>(ms);
}

std::string Hex(const uint8_t* d, size_t n) {
    static const char* digits = "0123456789abcdef";
    std::string s;
    for (size_t i = 0; i < n; ++i) {
        s += digits[d[i] >> 4];
        s += digits[d[i] & 15];
    }
    return s;
}

std::string Lower(std::string s) {
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

}  // namespace

DownloadHandler::DownloadHandler(std::string url, std::string file, int32_t speed, uint64_t size)
    : m_File(std::move(file)), m_Url(std::move(url)), m_SleepTime(SleepTimeFor(speed)), totlesize(size) {
    _tempFilePath = m_File + TEMP_FILE_SUFFIX;
}

// Dispose must come first, since a running transfer still updates the MD5 context freed here.
DownloadHandler::~DownloadHandler() {
    Dispose();
    delete static_cast<md5_ctx*>(m_md5);
}

void DownloadHandler::StartDownload() {
    // m_transfer stays set after the end, so a finished handler cannot start again; one that
    // failed to create its file can.
    if (m_transfer) return;  // one download per handler
    m_cancel = false;
    m_Result.error.clear();
    DownloadedBytes = 0;
    IsDone = false;
    try {
        auto slash = m_File.rfind('/');
        // A file directly under "/" has slash at 0 and needs no folder made.
        if (slash != std::string::npos && slash > 0) fs::create_directories(m_File.substr(0, slash));
        std::error_code ec;
        fs::remove(_tempFilePath, ec);
        m_FileStream = std::fopen(_tempFilePath.c_str(), "wb");
        if (!m_FileStream) throw std::runtime_error("cannot create " + _tempFilePath);
        std::setvbuf(m_FileStream, nullptr, _IOFBF, DEFAULT_BUFFER);
    } catch (const std::exception& e) {
        Fail(e.what());
        return;
    }
    if (!m_md5) m_md5 = new md5_ctx;
    md5_init(static_cast<md5_ctx*>(m_md5));

    m_transfer = std::make_shared<HttpTransfer>();
    HttpTransfer& t = *m_transfer;
    t.url = m_Url;
    t.failOnHttpError = true;
    t.receiveBufferBytes = static_cast<long>(DEFAULT_BUFFER);
    t.stallSeconds = DEFAULT_DOWNLOAD_TIMEOUT;
    // The handler outlives its transfer: Dispose (and so the destructor) waits for its end.
    t.onChunk = [this](const char* data, size_t size, int64_t) {
        HttpTransfer::ChunkAnswer a;
        a.keepGoing = TakeChunk(data, size);
        a.pauseMs = m_SleepTime;
        return a;
    };
    t.onDone = [this](HttpTransfer& done) { Finished(done); };
    {
        std::lock_guard<std::mutex> lock(m_endMutex);
        // Cleared before Submit, because a fast transfer could finish first; clearing afterwards
        // would wipe its signal and leave Dispose waiting forever.
        m_ended = false;
    }
    HttpTransfers::Submit(m_transfer);
}

float DownloadHandler::Progress() const {
    // A size of 0 means the size is not known: progress stays 0 and the size checks do not apply.
    if (totlesize == 0) return 0.0f;
    return static_cast<float>(DownloadedBytes.load()) / static_cast<float>(totlesize);
}

// Returning false stops the transfer. Bytes are counted before the write, but hashed only once the
// whole chunk is written.
bool DownloadHandler::TakeChunk(const char* data, size_t count) {
    if (m_cancel) return false;
    DownloadedBytes += count;
    if (FileWrite::Write(data, count, m_FileStream) != count) {
        m_writeFailed = true;
        return false;
    }
    md5_update(static_cast<md5_ctx*>(m_md5), count, reinterpret_cast<const uint8_t*>(data));
    return true;
}

void DownloadHandler::Finished(HttpTransfer& t) {
    if (!m_cancel) {
        switch (t.end) {
            case HttpTransfer::End::Stalled:
                m_Result.error = "The operation has timed out: no data for " +
                                 std::to_string(DEFAULT_DOWNLOAD_TIMEOUT) + " seconds from " + m_Url;
                break;
            case HttpTransfer::End::Failed:
            case HttpTransfer::End::HttpError:
                // After a failed write TakeChunk itself stopped the transfer, so its error is only
                // a consequence; Close sets the real cause.
                if (!m_writeFailed) m_Result.error = t.error;
                break;
            case HttpTransfer::End::ShutDown:
                m_Result.error = "Transfers have shut down";
                break;
            default:
                break;
        }
    }
    // The file must be closed before Complete moves it, so that buffered bytes are written out
    // first.
    Close();
    Complete();
    std::lock_guard<std::mutex> lock(m_endMutex);
    m_ended = true;
    // Signalled with the lock held: Dispose cannot go on, and the handler cannot be destroyed,
    // until this function releases the mutex as its last step.
    m_endSignal.notify_all();
}

// Ends a start that failed before any transfer existed, so nothing else will set IsDone.
void DownloadHandler::Fail(const std::string& why) {
    Close();
    Logger::LogError("DownloadHandler " + m_Url + ": " + why);
    if (m_Result.error.empty()) m_Result.error = why;
    std::error_code ec;
    fs::remove(_tempFilePath, ec);
    if (!m_cancel) IsDone.store(true, std::memory_order_release);
}

// Gives the verdict once the file is closed. A cancelled download leaves IsDone false, so whoever
// polls it must not wait on a disposed handler.
void DownloadHandler::Complete() {
    std::error_code ec;
    if (m_cancel) {
        // A cancelled download never replaces the target, whatever arrived.
        fs::remove(_tempFilePath, ec);
        return;
    }
    if (m_Result.error.empty() && m_md5) {
        uint64_t got = DownloadedBytes.load();
        uint8_t digest[MD5_DIGEST_SIZE];
        md5_digest(static_cast<md5_ctx*>(m_md5), MD5_DIGEST_SIZE, digest);
        // Only too many bytes are caught here; too few already gave an error in Close. With 100
        // listed, 120 bytes fail here and 90 fail there.
        if (totlesize > 0 && got > totlesize)
            m_Result.error = "File Check Error: " + std::to_string(got) + " bytes, the list says " +
                             std::to_string(totlesize);
        else if (!m_expectedMd5.empty() && Lower(m_expectedMd5) != Hex(digest, MD5_DIGEST_SIZE))
            m_Result.error =
                "File Check Error: MD5 " + Hex(digest, MD5_DIGEST_SIZE) + ", the list says " + m_expectedMd5;
    }
    if (m_Result.error.empty()) {
        const std::string moved = FileWrite::MoveOver(_tempFilePath, m_File);
        // An empty text from MoveOver means success; of the failures, only a missing file keeps
        // its own wording.
        if (!moved.empty()) m_Result.error = moved == "File Not Exists" ? moved : "File Move Error";
    }
    if (!m_Result.error.empty()) fs::remove(_tempFilePath, ec);
    // The release store makes m_Result visible to a thread that reads IsDone as true with acquire
    // order.
    IsDone.store(true, std::memory_order_release);
}

void DownloadHandler::Close() {
    // Tested before the disk errors, so "Disk Full" wins when a failed write also left the
    // download short.
    if (DownloadedBytes.load() < totlesize) m_Result.error = "Http Error";
    if (m_FileStream) {
        // fclose writes out the last buffered bytes, so a full disk may show up only here.
        bool failed = std::fclose(m_FileStream) != 0;
        m_FileStream = nullptr;
        if (failed || m_writeFailed) m_Result.error = "Disk Full";
    } else if (m_writeFailed) {
        m_Result.error = "Disk Full";
    }
}

// The flag is set before the abort, so a chunk still arriving is refused and Complete deletes the
// temporary file. It must not be called from the transfer's own callbacks: the wait ends only when
// Finished has run. A second call returns at once, as m_ended stays true.
void DownloadHandler::Dispose() {
    m_cancel = true;
    if (m_transfer) {
        HttpTransfers::Abort(m_transfer);
        std::unique_lock<std::mutex> lock(m_endMutex);
        m_endSignal.wait(lock, [this] { return m_ended; });
    }
    Close();
}
