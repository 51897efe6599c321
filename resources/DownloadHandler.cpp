#include "resources/DownloadHandler.h"
#include "engine/FileWrite.h"

#include <curl/curl.h>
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

int64_t NowMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

int32_t SleepTimeFor(int32_t speed) {
    if (speed == 0) return 0;
    // Single precision as the setting was always computed; a higher speed never goes below 33 ms.
    float factor = std::max(1.0f, 1024.0f / static_cast<float>(speed));
    float ms = factor * static_cast<float>(DownloadHandler::DEFAULT_SLEEP_TIME);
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

DownloadHandler::~DownloadHandler() {
    Dispose();
    delete static_cast<md5_ctx*>(m_md5);
}

void DownloadHandler::StartDownload() {
    if (m_worker.joinable()) return;  // one download per handler
    m_cancel = false;
    m_Result.error.clear();
    DownloadedBytes = 0;
    IsDone = false;
    m_worker = std::thread([this] { Work(); });
}

float DownloadHandler::Progress() const {
    if (totlesize == 0) return 0.0f;
    return static_cast<float>(DownloadedBytes.load()) / static_cast<float>(totlesize);
}

bool DownloadHandler::Pause() {
    if (m_SleepTime <= 0) return !m_cancel;
    std::unique_lock<std::mutex> lock(m_waitMutex);
    m_wait.wait_for(lock, std::chrono::milliseconds(m_SleepTime), [this] { return m_cancel.load(); });
    m_lastActivityMs = NowMs();  // time spent pausing is not time spent waiting for the server
    return !m_cancel;
}

size_t DownloadHandler::OnBody(char* data, size_t size, size_t n, void* user) {
    auto* self = static_cast<DownloadHandler*>(user);
    size_t count = size * n;
    if (self->m_cancel) return CURL_WRITEFUNC_ERROR;
    self->DownloadedBytes += count;
    if (FileWrite::Write(data, count, self->m_FileStream) != count) {
        self->m_writeFailed = true;
        return CURL_WRITEFUNC_ERROR;
    }
    md5_update(static_cast<md5_ctx*>(self->m_md5), count, reinterpret_cast<const uint8_t*>(data));
    self->m_lastActivityMs = NowMs();
    if (!self->Pause()) return CURL_WRITEFUNC_ERROR;
    return count;
}

void DownloadHandler::Work() {
    try {
        auto slash = m_File.rfind('/');
        if (slash != std::string::npos && slash > 0) fs::create_directories(m_File.substr(0, slash));
        std::error_code ec;
        fs::remove(_tempFilePath, ec);
        m_FileStream = std::fopen(_tempFilePath.c_str(), "wb");
        if (!m_FileStream) throw std::runtime_error("cannot create " + _tempFilePath);
        std::setvbuf(m_FileStream, nullptr, _IOFBF, DEFAULT_BUFFER);
        if (!m_md5) m_md5 = new md5_ctx;
        md5_init(static_cast<md5_ctx*>(m_md5));

        CURL* easy = curl_easy_init();
        CURLM* multi = curl_multi_init();
        {
            std::lock_guard<std::mutex> lock(m_waitMutex);
            m_multi = multi;
        }
        char errbuf[CURL_ERROR_SIZE] = {};
        curl_easy_setopt(easy, CURLOPT_URL, m_Url.c_str());
        curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, errbuf);
        curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &DownloadHandler::OnBody);
        curl_easy_setopt(easy, CURLOPT_WRITEDATA, this);
        curl_easy_setopt(easy, CURLOPT_BUFFERSIZE, static_cast<long>(DEFAULT_BUFFER));
        curl_easy_setopt(easy, CURLOPT_FAILONERROR, 1L);
        curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 1L);
        curl_easy_setopt(easy, CURLOPT_MAXREDIRS, 8L);
        curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
        curl_multi_add_handle(multi, easy);

        m_lastActivityMs = NowMs();
        CURLcode code = CURLE_OK;
        bool timedOut = false;
        for (;;) {
            int running = 0;
            curl_multi_perform(multi, &running);
            int left = 0;
            bool finished = false;
            while (CURLMsg* msg = curl_multi_info_read(multi, &left)) {
                if (msg->msg == CURLMSG_DONE) {
                    code = msg->data.result;
                    finished = true;
                }
            }
            if (finished || m_cancel) break;
            if (NowMs() - m_lastActivityMs > int64_t(DEFAULT_DOWNLOAD_TIMEOUT) * 1000) {
                timedOut = true;
                break;
            }
            curl_multi_poll(multi, nullptr, 0, 100, nullptr);
        }
        if (!m_cancel) {
            if (timedOut)
                m_Result.error = "The operation has timed out: no data for " +
                                 std::to_string(DEFAULT_DOWNLOAD_TIMEOUT) + " seconds from " + m_Url;
            else if (code != CURLE_OK && !m_writeFailed)
                m_Result.error = errbuf[0] ? std::string(errbuf) : std::string(curl_easy_strerror(code));
        }
        {
            std::lock_guard<std::mutex> lock(m_waitMutex);
            m_multi = nullptr;
        }
        curl_multi_remove_handle(multi, easy);
        curl_easy_cleanup(easy);
        curl_multi_cleanup(multi);
        Close();
        Complete();
    } catch (const std::exception& e) {
        Close();
        Logger::LogError("DownloadHandler " + m_Url + ": " + e.what());
        if (m_Result.error.empty()) m_Result.error = e.what();
        std::error_code ec;
        fs::remove(_tempFilePath, ec);
        if (!m_cancel) IsDone.store(true, std::memory_order_release);
    }
}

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
        if (totlesize > 0 && got > totlesize)
            m_Result.error = "File Check Error: " + std::to_string(got) + " bytes, the list says " +
                             std::to_string(totlesize);
        else if (!m_expectedMd5.empty() && Lower(m_expectedMd5) != Hex(digest, MD5_DIGEST_SIZE))
            m_Result.error =
                "File Check Error: MD5 " + Hex(digest, MD5_DIGEST_SIZE) + ", the list says " + m_expectedMd5;
    }
    if (m_Result.error.empty()) {
        const std::string moved = FileWrite::MoveOver(_tempFilePath, m_File);
        if (!moved.empty()) m_Result.error = moved == "File Not Exists" ? moved : "File Move Error";
    }
    if (!m_Result.error.empty()) fs::remove(_tempFilePath, ec);
    IsDone.store(true, std::memory_order_release);
}

void DownloadHandler::Close() {
    if (DownloadedBytes.load() < totlesize) m_Result.error = "Http Error";
    if (m_FileStream) {
        bool failed = std::fclose(m_FileStream) != 0;
        m_FileStream = nullptr;
        if (failed || m_writeFailed) m_Result.error = "Disk Full";
    } else if (m_writeFailed) {
        m_Result.error = "Disk Full";
    }
}

void DownloadHandler::Dispose() {
    {
        std::lock_guard<std::mutex> lock(m_waitMutex);
        m_cancel = true;
        if (m_multi) curl_multi_wakeup(static_cast<CURLM*>(m_multi));
    }
    m_wait.notify_all();
    if (m_worker.joinable()) m_worker.join();
    Close();
}
