#include "engine/WebRequest.h"

#include <curl/curl.h>

#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <deque>
#include <fstream>
#include <functional>
#include <mutex>
#include <sstream>
#include <thread>
#include <unordered_map>
#include <vector>

void WebForm::AddField(std::string name, std::string value) {
    m_parts.push_back({std::move(name), std::move(value), {}, {}});
}

void WebForm::AddBinaryData(std::string name, std::string data, std::string fileName, std::string mimeType) {
    m_parts.push_back({std::move(name), std::move(data), std::move(fileName), std::move(mimeType)});
}

struct WebRequest::State {
    // Set before Send, read by the transfer thread only.
    WebRequest::Method method = WebRequest::Method::Get;
    std::string url;
    int timeoutSeconds = 0;
    std::vector<std::pair<std::string, std::string>> headers;
    std::string body;
    std::string contentType;
    std::vector<WebForm::Part> form;
    bool isForm = false;

    // Written by the transfer thread; published by `done`.
    std::vector<uint8_t> buffer;
    std::shared_ptr<const std::vector<uint8_t>> response;
    std::string error;
    long responseCode = 0;
    WebRequest::Result result = WebRequest::Result::InProgress;
    std::atomic<uint64_t> downloaded{0};
    std::atomic<int64_t> expected{-1};
    std::atomic<bool> done{false};
    std::atomic<bool> abortRequested{false};

    // Transfer-thread only.
    CURL* easy = nullptr;
    curl_mime* mime = nullptr;
    curl_slist* headerList = nullptr;
    char errbuf[CURL_ERROR_SIZE] = {};
};

namespace {

bool StartsWith(const std::string& s, const char* prefix) {
    return s.rfind(prefix, 0) == 0;
}

bool IsNetworkAddress(const std::string& url) {
    return StartsWith(url, "http://") || StartsWith(url, "https://");
}

std::string HostOf(const std::string& url) {
    size_t start = url.find("://");
    start = start == std::string::npos ? 0 : start + 3;
    size_t end = url.find_first_of(":/?#", start);
    return url.substr(start, end == std::string::npos ? std::string::npos : end - start);
}

}  // namespace

// The one thread that runs every transfer, over a curl multi handle. Commands reach it through a
// locked queue and a wake-up of its poll.
class WebTransferThread {
public:
    // Null once the process has begun to shut the thread down.
    static WebTransferThread* Instance() {
        static WebTransferThread instance;
        return s_shutDown.load() ? nullptr : &instance;
    }

    // Stops the thread (the process is quitting); nothing when it was never made. Every request
    // still waiting or running ends with a connection error. A later request would start the
    // thread again; only the static destructor's stop is final.
    static void ShutDown() {
        if (WebTransferThread* t = s_made.load()) t->Stop();
    }

    void Submit(std::shared_ptr<WebRequest::State> st) {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_toStart.push_back(st);
        }
        Post([this, st] { Start(st); });
    }
    void Abort(std::shared_ptr<WebRequest::State> st) {
        st->abortRequested.store(true);
        Post([this, st] { Finish(st, CURLE_ABORTED_BY_CALLBACK, true); });
    }
    void ClearCookies(std::string host) {
        Post([this, host] { EraseCookies(host); });
    }

private:
    WebTransferThread() {
        curl_global_init(CURL_GLOBAL_DEFAULT);
        m_multi = curl_multi_init();
        m_share = curl_share_init();
        curl_share_setopt(m_share, CURLSHOPT_SHARE, CURL_LOCK_DATA_COOKIE);
        s_made.store(this);
    }
    ~WebTransferThread() {
        s_shutDown.store(true);
        Stop();
        curl_multi_cleanup(m_multi);
        curl_share_cleanup(m_share);
    }

    // Idempotent; on the thread that quits, never on the transfer thread.
    void Stop() {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_stop = true;
        }
        curl_multi_wakeup(m_multi);
        if (m_thread.joinable()) m_thread.join();
        // The thread is gone: what it ran or had still to start is this thread's to end.
        std::vector<std::shared_ptr<WebRequest::State>> left;
        for (auto& [easy, st] : m_running) {
            curl_multi_remove_handle(m_multi, easy);
            Release(*st);
            left.push_back(st);
        }
        m_running.clear();
        for (auto& st : m_toStart) left.push_back(st);
        m_toStart.clear();
        m_commands.clear();
        for (auto& st : left) {
            if (st->done.load()) continue;
            st->error = "Transfers have shut down";
            st->result = WebRequest::Result::ConnectionError;
            st->response = std::make_shared<const std::vector<uint8_t>>(std::move(st->buffer));
            st->done.store(true, std::memory_order_release);
        }
    }

    void Post(std::function<void()> fn) {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_commands.push_back(std::move(fn));
            if (!m_thread.joinable()) {
                m_stop = false;
                m_thread = std::thread([this] { Run(); });
            }
        }
        curl_multi_wakeup(m_multi);
    }

    void Run() {
        for (;;) {
            std::deque<std::function<void()>> commands;
            {
                std::lock_guard<std::mutex> lock(m_mutex);
                if (m_stop) return;
                commands.swap(m_commands);
            }
            for (auto& c : commands) c();
            int running = 0;
            curl_multi_perform(m_multi, &running);
            int left = 0;
            while (CURLMsg* msg = curl_multi_info_read(m_multi, &left)) {
                if (msg->msg != CURLMSG_DONE) continue;
                auto it = m_running.find(msg->easy_handle);
                if (it == m_running.end()) continue;
                Finish(it->second, msg->data.result, false);
            }
            curl_multi_poll(m_multi, nullptr, 0, 1000, nullptr);
        }
    }

    static size_t OnData(char* ptr, size_t size, size_t n, void* user) {
        auto* st = static_cast<WebRequest::State*>(user);
        if (st->buffer.empty()) {
            curl_off_t length = -1;
            if (curl_easy_getinfo(st->easy, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length) == CURLE_OK &&
                length > 0) {
                st->expected.store(length, std::memory_order_relaxed);
                if (length < (curl_off_t(1) << 30)) st->buffer.reserve(static_cast<size_t>(length));
            }
        }
        st->buffer.insert(st->buffer.end(), reinterpret_cast<uint8_t*>(ptr),
                          reinterpret_cast<uint8_t*>(ptr) + size * n);
        st->downloaded.fetch_add(size * n, std::memory_order_relaxed);
        return size * n;
    }

    void Start(const std::shared_ptr<WebRequest::State>& st) {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            std::erase(m_toStart, st);
        }
        if (st->abortRequested.load()) return;  // the abort command that follows completes it
        if (!IsNetworkAddress(st->url)) {
            ReadLocal(*st);
            return;
        }
        CURL* e = curl_easy_init();
        st->easy = e;
        curl_easy_setopt(e, CURLOPT_URL, st->url.c_str());
        curl_easy_setopt(e, CURLOPT_ERRORBUFFER, st->errbuf);
        curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, &OnData);
        curl_easy_setopt(e, CURLOPT_WRITEDATA, st.get());
        curl_easy_setopt(e, CURLOPT_FOLLOWLOCATION, 1L);
        curl_easy_setopt(e, CURLOPT_MAXREDIRS, 8L);
        curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
        curl_easy_setopt(e, CURLOPT_SHARE, m_share);
        curl_easy_setopt(e, CURLOPT_COOKIEFILE, "");
        curl_easy_setopt(e, CURLOPT_TIMEOUT, static_cast<long>(st->timeoutSeconds));
        for (const auto& [name, value] : st->headers)
            st->headerList = curl_slist_append(st->headerList, (name + ": " + value).c_str());
        if (st->method == WebRequest::Method::Post && st->isForm) {
            st->mime = curl_mime_init(e);
            for (const auto& p : st->form) {
                curl_mimepart* part = curl_mime_addpart(st->mime);
                curl_mime_name(part, p.name.c_str());
                curl_mime_data(part, p.data.data(), p.data.size());
                if (!p.fileName.empty()) {
                    curl_mime_filename(part, p.fileName.c_str());
                    curl_mime_type(part, p.mimeType.c_str());
                }
            }
            curl_easy_setopt(e, CURLOPT_MIMEPOST, st->mime);
        } else if (st->method != WebRequest::Method::Get) {
            if (st->method == WebRequest::Method::Put) curl_easy_setopt(e, CURLOPT_CUSTOMREQUEST, "PUT");
            curl_easy_setopt(e, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(st->body.size()));
            curl_easy_setopt(e, CURLOPT_POSTFIELDS, st->body.data());
            if (!st->contentType.empty())
                st->headerList =
                    curl_slist_append(st->headerList, ("Content-Type: " + st->contentType).c_str());
        }
        if (st->headerList) curl_easy_setopt(e, CURLOPT_HTTPHEADER, st->headerList);
        m_running.emplace(e, st);
        curl_multi_add_handle(m_multi, e);
    }

    static void ReadLocal(WebRequest::State& st) {
        std::string path = StartsWith(st.url, "file://") ? st.url.substr(7) : st.url;
        std::ifstream in(path, std::ios::binary);
        std::ostringstream buf;
        if (in) buf << in.rdbuf();
        if (!in || in.bad()) {
            st.error = "Cannot read file: " + path;
            st.result = WebRequest::Result::ConnectionError;
        } else {
            std::string content = buf.str();
            st.buffer.assign(content.begin(), content.end());
            st.downloaded.store(st.buffer.size());
            st.expected.store(static_cast<int64_t>(st.buffer.size()));
            st.responseCode = 200;
            st.result = WebRequest::Result::Success;
        }
        st.response = std::make_shared<const std::vector<uint8_t>>(std::move(st.buffer));
        st.done.store(true, std::memory_order_release);
    }

    void Finish(const std::shared_ptr<WebRequest::State>& keep, CURLcode code, bool aborted) {
        WebRequest::State& st = *keep;
        if (st.done.load()) return;
        if (aborted || st.abortRequested.load()) {
            st.error = "Request aborted";
            st.result = WebRequest::Result::ConnectionError;
        } else if (code != CURLE_OK) {
            st.error = st.errbuf[0] ? st.errbuf : curl_easy_strerror(code);
            st.result = WebRequest::Result::ConnectionError;
        } else {
            curl_easy_getinfo(st.easy, CURLINFO_RESPONSE_CODE, &st.responseCode);
            if (st.responseCode >= 400) {
                st.error = "HTTP/1.1 " + std::to_string(st.responseCode);
                st.result = WebRequest::Result::ProtocolError;
            } else {
                st.result = WebRequest::Result::Success;
            }
        }
        if (st.easy) {
            if (st.responseCode == 0) curl_easy_getinfo(st.easy, CURLINFO_RESPONSE_CODE, &st.responseCode);
            curl_multi_remove_handle(m_multi, st.easy);
            m_running.erase(st.easy);
            Release(st);
        }
        st.response = std::make_shared<const std::vector<uint8_t>>(std::move(st.buffer));
        st.done.store(true, std::memory_order_release);
    }

    static void Release(WebRequest::State& st) {
        if (st.easy) curl_easy_cleanup(st.easy);
        if (st.mime) curl_mime_free(st.mime);
        if (st.headerList) curl_slist_free_all(st.headerList);
        st.easy = nullptr;
        st.mime = nullptr;
        st.headerList = nullptr;
    }

    // Drops the cookies of one host (all of them for an empty host) from the shared store.
    void EraseCookies(const std::string& host) {
        CURL* e = curl_easy_init();
        curl_easy_setopt(e, CURLOPT_SHARE, m_share);
        curl_easy_setopt(e, CURLOPT_COOKIEFILE, "");
        std::vector<std::string> keep;
        if (!host.empty()) {
            curl_slist* cookies = nullptr;
            curl_easy_getinfo(e, CURLINFO_COOKIELIST, &cookies);
            for (curl_slist* c = cookies; c; c = c->next) {
                std::string line = c->data;
                std::string domain = line.substr(0, line.find('\t'));
                if (StartsWith(domain, "#HttpOnly_")) domain = domain.substr(10);
                if (!domain.empty() && domain.front() == '.') domain = domain.substr(1);
                if (domain != host) keep.push_back(line);
            }
            curl_slist_free_all(cookies);
        }
        curl_easy_setopt(e, CURLOPT_COOKIELIST, "ALL");
        for (const auto& line : keep) curl_easy_setopt(e, CURLOPT_COOKIELIST, line.c_str());
        curl_easy_cleanup(e);
    }

    CURLM* m_multi = nullptr;
    CURLSH* m_share = nullptr;
    std::thread m_thread;
    std::mutex m_mutex;
    bool m_stop = false;
    std::deque<std::function<void()>> m_commands;
    std::unordered_map<CURL*, std::shared_ptr<WebRequest::State>> m_running;
    // Submitted and not yet taken up by the thread (under m_mutex).
    std::vector<std::shared_ptr<WebRequest::State>> m_toStart;
    static inline std::atomic<bool> s_shutDown{false};
    static inline std::atomic<WebTransferThread*> s_made{nullptr};
};

WebRequest::WebRequest(Method method, std::string url, Kind kind)
    : m_method(method), m_url(std::move(url)), m_kind(kind), m_state(std::make_shared<State>()) {
    m_state->method = method;
    m_state->url = m_url;
}

WebRequest::~WebRequest() {
    if (m_sent && !m_state->done.load())
        if (auto* t = WebTransferThread::Instance()) t->Abort(m_state);
}

std::shared_ptr<WebRequest> WebRequest::Get(std::string url, Kind kind) {
    return std::shared_ptr<WebRequest>(new WebRequest(Method::Get, std::move(url), kind));
}

std::shared_ptr<WebRequest> WebRequest::Post(std::string url, const WebForm& form) {
    auto r = std::shared_ptr<WebRequest>(new WebRequest(Method::Post, std::move(url), Kind::Plain));
    r->m_state->form = form.parts();
    r->m_state->isForm = true;
    return r;
}

std::shared_ptr<WebRequest> WebRequest::Post(std::string url, std::string body, std::string contentType) {
    auto r = std::shared_ptr<WebRequest>(new WebRequest(Method::Post, std::move(url), Kind::Plain));
    r->m_state->body = std::move(body);
    r->m_state->contentType = std::move(contentType);
    return r;
}

std::shared_ptr<WebRequest> WebRequest::Put(std::string url, std::string body, std::string contentType) {
    auto r = std::shared_ptr<WebRequest>(new WebRequest(Method::Put, std::move(url), Kind::Plain));
    r->m_state->body = std::move(body);
    r->m_state->contentType = std::move(contentType);
    return r;
}

void WebRequest::SetRequestHeader(const std::string& name, const std::string& value) {
    if (!m_sent) m_state->headers.emplace_back(name, value);
}

void WebRequest::Send() {
    if (m_sent) return;
    m_sent = true;
    m_state->timeoutSeconds = m_timeoutSeconds;
    if (auto* t = WebTransferThread::Instance()) {
        t->Submit(m_state);
    } else {
        m_state->error = "Transfers have shut down";
        m_state->result = Result::ConnectionError;
        m_state->done.store(true, std::memory_order_release);
    }
}

void WebRequest::Abort() {
    if (!m_sent || m_state->done.load()) return;
    if (auto* t = WebTransferThread::Instance()) t->Abort(m_state);
}

bool WebRequest::isDone() const {
    return m_state->done.load(std::memory_order_acquire);
}

uint64_t WebRequest::downloadedBytes() const {
    return m_state->downloaded.load(std::memory_order_relaxed);
}

WebRequest::Result WebRequest::result() const {
    return isDone() ? m_state->result : Result::InProgress;
}

std::string WebRequest::error() const {
    return isDone() ? m_state->error : std::string();
}

long WebRequest::responseCode() const {
    return isDone() ? m_state->responseCode : 0;
}

float WebRequest::downloadProgress() const {
    if (isDone()) return 1.0f;
    int64_t expected = m_state->expected.load(std::memory_order_relaxed);
    if (expected <= 0) return 0.0f;
    return static_cast<float>(static_cast<double>(downloadedBytes()) / static_cast<double>(expected));
}

std::string_view WebRequest::data() const {
    if (!isDone() || !m_state->response) return {};
    return std::string_view(reinterpret_cast<const char*>(m_state->response->data()),
                            m_state->response->size());
}

std::shared_ptr<const std::vector<uint8_t>> WebRequest::body() const {
    static const auto empty = std::make_shared<const std::vector<uint8_t>>();
    return isDone() && m_state->response ? m_state->response : empty;
}

std::string WebRequest::text() const {
    std::string_view d = data();
    // A UTF-8 byte-order mark is not part of the text.
    if (d.size() >= 3 && static_cast<unsigned char>(d[0]) == 0xEF &&
        static_cast<unsigned char>(d[1]) == 0xBB && static_cast<unsigned char>(d[2]) == 0xBF)
        return std::string(d.substr(3));
    return std::string(d);
}

void WebRequest::ShutDownTransfers() {
    WebTransferThread::ShutDown();
}

void WebRequest::ClearCookieCache() {
    if (auto* t = WebTransferThread::Instance()) t->ClearCookies({});
}

void WebRequest::ClearCookieCache(const std::string& url) {
    std::string host = HostOf(url);
    if (auto* t = WebTransferThread::Instance(); t && !host.empty()) t->ClearCookies(host);
}
