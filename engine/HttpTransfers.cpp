/*
 * Runs transfers on a fixed set of lanes, each with a thread that starts at the first command
 * posted to it. HttpTransfers hands a transfer to the engine, which picks a lane; the lane queues
 * a Start command, and its loop drives libcurl, passes body bytes through OnData and closes the
 * transfer in Finish. Local files take a shorter way through ReadLocal. Other threads reach a
 * running lane through its locked queue and counts, so the easy handles and the running map stay
 * with one thread. The outcome is written first, then onDone runs, and the done flag is set last.
 */
#include "engine/HttpTransfers.h"

#include <curl/curl.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <deque>
#include <fstream>
#include <mutex>
#include <sstream>
#include <thread>
#include <unordered_map>

namespace {

using Clock = std::chrono::steady_clock;

bool StartsWith(const std::string& s, const char* prefix) {
    return s.rfind(prefix, 0) == 0;
}

bool IsNetworkAddress(const std::string& url) {
    return StartsWith(url, "http://") || StartsWith(url, "https://");
}

}  // namespace

// Made in Start and freed in Finish. A transfer that is still waiting, or that reads a local file,
// has none, so code that may meet one of those checks m_live first.
struct HttpTransfer::Live {
    CURL* easy = nullptr;
    curl_mime* mime = nullptr;
    curl_slist* headerList = nullptr;
    // libcurl writes its message here while the handle works, so the buffer has to live as long as
    // the handle.
    char errbuf[CURL_ERROR_SIZE] = {};
    Clock::time_point lastActivity;
    Clock::time_point resumeAt;  // while paused by the client
    bool paused = false;
    bool refused = false;  // the sink ended the transfer

    // The easy handle goes first because it still refers to the form and the header list, which
    // must outlive its use of them.
    ~Live() {
        if (easy) curl_easy_cleanup(easy);
        if (mime) curl_mime_free(mime);
        if (headerList) curl_slist_free_all(headerList);
    }
};

// One thread and its multi handle. Commands reach it through a locked queue and a wake-up of its
// poll; everything else it touches is its own.
class HttpTransferLane {
public:
    explicit HttpTransferLane(CURLSH* share) : m_share(share) { m_multi = curl_multi_init(); }
    ~HttpTransferLane() {
        Stop();
        curl_multi_cleanup(m_multi);
    }

    // The lane is recorded before the command is queued, so an Abort that comes right after knows
    // where to go. The closure holds its own reference, so the caller may drop theirs at once.
    void Submit(std::shared_ptr<HttpTransfer> t) {
        t->m_lane.store(this);
        Post([this, t] { Start(t); }, &t);
    }
    // The flag stops a transfer whose Start has not run yet; the queued Finish ends one that is
    // already running. When the flag was enough, that Finish finds the transfer done and returns.
    void Abort(std::shared_ptr<HttpTransfer> t) {
        t->m_abortAsked.store(true);
        Post([this, t] { Finish(*t, HttpTransfer::End::Aborted, CURLE_OK); }, nullptr);
    }
    void ClearCookies(std::string host) {
        Post([this, host] { EraseCookies(host); }, nullptr);
    }

    // Idempotent; never on the lane's own thread.
    void Stop() {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            // Set under the lock because Run reads it there. Run tests it once a turn, so commands
            // it has already taken still run before the thread leaves.
            m_stop = true;
        }
        curl_multi_wakeup(m_multi);
        if (m_thread.joinable()) m_thread.join();
        // The thread is gone: what it ran or had still to start is this thread's to end.
        std::vector<std::shared_ptr<HttpTransfer>> left;
        // Copied out first, because Finish erases from m_running and would upset a loop over it.
        for (auto& [easy, t] : m_running) left.push_back(t);
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            for (auto& t : m_waiting) left.push_back(t);
            m_waiting.clear();
            // Queued commands are dropped unrun: a transfer whose Start was among them is also in
            // m_waiting and so gets its ending below.
            m_commands.clear();
        }
        // Outside the lock, since Finish may take m_mutex itself and calls the client's onDone.
        for (auto& t : left) Finish(*t, HttpTransfer::End::ShutDown, CURLE_OK);
        m_running.clear();
    }

    // m_runningCount follows the size of m_running, so that other threads can ask for it without
    // touching the lane's map.
    size_t ActiveCount() {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_waiting.size() + m_runningCount;
    }

private:
    // `waiting`: a transfer to count as waiting until the thread takes it up.
    void Post(std::function<void()> fn, const std::shared_ptr<HttpTransfer>* waiting) {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            if (waiting) m_waiting.push_back(*waiting);
            m_commands.push_back(std::move(fn));
            if (!m_thread.joinable()) {
                m_stop = false;
                m_thread = std::thread([this] { Run(); });
            }
        }
        // A wake-up sent while the thread is not polling makes its next poll return at once, so a
        // command posted between the queue swap and the poll does not wait for the poll to time
        // out.
        curl_multi_wakeup(m_multi);
    }

    void Run() {
        std::deque<std::function<void()>> commands;
        for (;;) {
            {
                std::lock_guard<std::mutex> lock(m_mutex);
                if (m_stop) return;
                commands.swap(m_commands);
            }
            // Run without the lock: a command can end in onDone, and a callback that submits
            // another transfer to this lane would otherwise lock m_mutex twice on one thread.
            for (auto& c : commands) c();
            commands.clear();
            int running = 0;
            curl_multi_perform(m_multi, &running);
            int left = 0;
            while (CURLMsg* msg = curl_multi_info_read(m_multi, &left)) {
                if (msg->msg != CURLMSG_DONE) continue;
                auto it = m_running.find(msg->easy_handle);
                if (it == m_running.end()) continue;
                HttpTransfer& t = *it->second;
                // The result is passed by value because msg is no longer valid once Finish removes
                // the handle. A refused chunk shows up here as a write error.
                Finish(t, t.m_live->refused ? HttpTransfer::End::Failed : HttpTransfer::End::Ok,
                       msg->data.result);
            }
            curl_multi_poll(m_multi, nullptr, 0, Tend(), nullptr);
        }
    }

    // Resumes paused transfers that are due, ends stalled ones, and answers how long the poll
    // may sleep before the next of those is due.
    int Tend() {
        if (m_running.empty()) return 1000;
        const Clock::time_point now = Clock::now();
        Clock::time_point next = now + std::chrono::seconds(1);
        // Gathered here and ended after the loop, because Finish erases from the map being walked.
        // The map's references keep these pointers valid until then.
        std::vector<HttpTransfer*> stalled;
        for (auto& [easy, t] : m_running) {
            HttpTransfer::Live& live = *t->m_live;
            if (live.paused) {
                if (now >= live.resumeAt) {
                    // Cleared before the resume call, since libcurl may deliver held data through
                    // OnData before that call returns, and the sink may then pause again.
                    live.paused = false;
                    live.lastActivity = now;  // time spent paused is not time spent waiting
                    curl_easy_pause(easy, CURLPAUSE_CONT);
                } else {
                    next = std::min(next, live.resumeAt);
                    continue;
                }
            }
            if (t->stallSeconds > 0) {
                const Clock::time_point limit = live.lastActivity + std::chrono::seconds(t->stallSeconds);
                if (now >= limit)
                    stalled.push_back(t.get());
                else
                    next = std::min(next, limit);
            }
        }
        for (HttpTransfer* t : stalled) Finish(*t, HttpTransfer::End::Stalled, CURLE_OK);
        auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(next - now).count();
        return static_cast<int>(std::clamp<int64_t>(ms, 0, 1000));
    }

    // libcurl's write callback, run on the lane's thread from inside perform or a resume. Any
    // answer other than the full byte count ends the transfer with a write error.
    static size_t OnData(char* ptr, size_t size, size_t n, void* user) {
        auto* t = static_cast<HttpTransfer*>(user);
        HttpTransfer::Live& live = *t->m_live;
        const size_t count = size * n;
        // The length is asked for while nothing has been counted yet, by which time the headers
        // have been read. Without a Content-Length it stays -1.
        if (t->receivedBytes.load(std::memory_order_relaxed) == 0) {
            curl_off_t length = -1;
            if (curl_easy_getinfo(live.easy, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length) == CURLE_OK &&
                length >= 0)
                t->announcedBytes.store(length, std::memory_order_relaxed);
        }
        const int64_t announced = t->announcedBytes.load(std::memory_order_relaxed);
        if (t->onChunk) {
            HttpTransfer::ChunkAnswer a = t->onChunk(ptr, count, announced);
            if (!a.keepGoing) {
                // Remembered because libcurl reports just a write error; Run reads this flag to
                // choose the ending.
                live.refused = true;
                return CURL_WRITEFUNC_ERROR;
            }
            if (a.pauseMs > 0) {
                // The chunk is taken; only what follows waits.
                live.paused = true;
                live.resumeAt = Clock::now() + std::chrono::milliseconds(a.pauseMs);
                curl_easy_pause(live.easy, CURLPAUSE_RECV);
            }
        } else {
            // The announced length is the server's word, so memory is reserved ahead only below 1
            // GiB (1073741824 bytes). A longer or unannounced body is still kept, and the vector
            // grows as it arrives.
            if (t->received.empty() && announced > 0 && announced < (int64_t(1) << 30))
                t->received.reserve(static_cast<size_t>(announced));
            t->received.insert(t->received.end(), reinterpret_cast<uint8_t*>(ptr),
                               reinterpret_cast<uint8_t*>(ptr) + count);
        }
        t->receivedBytes.fetch_add(count, std::memory_order_relaxed);
        // Taken after the sink has returned, so the time it spends on a chunk does not count
        // towards the stall limit.
        live.lastActivity = Clock::now();
        return count;
    }

    // Takes the transfer off the waiting list, then either ends it, reads it from disk or sets up
    // a curl handle. All of it runs on the lane's thread.
    void Start(const std::shared_ptr<HttpTransfer>& keep) {
        HttpTransfer& t = *keep;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            auto it = std::find(m_waiting.begin(), m_waiting.end(), keep);
            if (it != m_waiting.end()) m_waiting.erase(it);
        }
        if (t.done()) return;
        if (t.m_abortAsked.load()) {  // the abort command that follows may not have come yet
            Finish(t, HttpTransfer::End::Aborted, CURLE_OK);
            return;
        }
        if (!IsNetworkAddress(t.url)) {
            ReadLocal(t);
            return;
        }
        // The header only declares Live, so the pointer carries its own deleter from here, where
        // the type is complete.
        t.m_live = std::unique_ptr<HttpTransfer::Live, void (*)(HttpTransfer::Live*)>(
            new HttpTransfer::Live, [](HttpTransfer::Live* l) { delete l; });
        HttpTransfer::Live& live = *t.m_live;
        CURL* e = curl_easy_init();
        live.easy = e;
        live.lastActivity = Clock::now();
        curl_easy_setopt(e, CURLOPT_URL, t.url.c_str());
        curl_easy_setopt(e, CURLOPT_ERRORBUFFER, live.errbuf);
        curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, &OnData);
        // A raw pointer: the reference that m_running holds keeps the transfer alive while the
        // handle can call back.
        curl_easy_setopt(e, CURLOPT_WRITEDATA, &t);
        if (t.followRedirects) {
            curl_easy_setopt(e, CURLOPT_FOLLOWLOCATION, 1L);
            curl_easy_setopt(e, CURLOPT_MAXREDIRS, 8L);
        }
        // Keeps libcurl from using signals for its timeouts, which do not mix with several
        // threads.
        curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
        if (t.useCookies) {
            curl_easy_setopt(e, CURLOPT_SHARE, m_share);
            curl_easy_setopt(e, CURLOPT_COOKIEFILE, "");
        }
        curl_easy_setopt(e, CURLOPT_TIMEOUT, t.timeoutSeconds);
        // Turns a status of 400 or above into CURLE_HTTP_RETURNED_ERROR, which Finish maps to
        // HttpError.
        if (t.failOnHttpError) curl_easy_setopt(e, CURLOPT_FAILONERROR, 1L);
        if (t.receiveBufferBytes > 0) curl_easy_setopt(e, CURLOPT_BUFFERSIZE, t.receiveBufferBytes);
        for (const auto& [name, value] : t.headers)
            live.headerList = curl_slist_append(live.headerList, (name + ": " + value).c_str());
        // A form wins over `method` and `body`; neither is looked at when isForm is set.
        if (t.isForm) {
            live.mime = curl_mime_init(e);
            for (const auto& p : t.form) {
                curl_mimepart* part = curl_mime_addpart(live.mime);
                curl_mime_name(part, p.name.c_str());
                curl_mime_data(part, p.data.data(), p.data.size());
                if (!p.fileName.empty()) {
                    curl_mime_filename(part, p.fileName.c_str());
                    curl_mime_type(part, p.mimeType.c_str());
                }
            }
            curl_easy_setopt(e, CURLOPT_MIMEPOST, live.mime);
        } else if (t.method != HttpTransfer::Method::Get) {
            if (t.method == HttpTransfer::Method::Put)
                curl_easy_setopt(e, CURLOPT_CUSTOMREQUEST, "PUT");
            else
                curl_easy_setopt(e, CURLOPT_POST, 1L);
            // The size is given explicitly so that a body with zero bytes in it is sent whole.
            curl_easy_setopt(e, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(t.body.size()));
            // libcurl keeps this pointer and does not copy the bytes, so `body` must not change
            // until the transfer is done. Setting it selects a POST; for Put, the custom request
            // above replaces the verb.
            curl_easy_setopt(e, CURLOPT_POSTFIELDS, t.body.data());
            if (!t.contentType.empty())
                live.headerList =
                    curl_slist_append(live.headerList, ("Content-Type: " + t.contentType).c_str());
        }
        if (live.headerList) curl_easy_setopt(e, CURLOPT_HTTPHEADER, live.headerList);
        // Entered before the handle joins the multi handle, so Run can look up whatever libcurl
        // reports about it.
        m_running.emplace(e, keep);
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            ++m_runningCount;
        }
        curl_multi_add_handle(m_multi, e);
    }

    // A "file://" address or a plain path, read whole here so the caller's thread never waits on
    // the disk. The sink, when there is one, takes the bytes as one chunk.
    static void ReadLocal(HttpTransfer& t) {
        const std::string path = StartsWith(t.url, "file://") ? t.url.substr(7) : t.url;
        std::ifstream in(path, std::ios::binary);
        std::ostringstream buf;
        if (in) buf << in.rdbuf();
        // The input stream is tested, not `buf`: inserting an empty file sets the fail bit on
        // `buf` alone, so an empty file still counts as read.
        if (!in || in.bad()) {
            t.error = "Cannot read file: " + path;
            t.end = HttpTransfer::End::Failed;
        } else {
            const std::string content = buf.str();
            t.announcedBytes.store(static_cast<int64_t>(content.size()));
            // Reported like a web success, so a client that checks the status needs no special
            // case for files.
            t.status = 200;
            t.end = HttpTransfer::End::Ok;
            // An empty file never reaches the sink. A pause in the sink's answer has no effect
            // here, as no further chunk follows.
            if (t.onChunk && !content.empty()) {
                if (!t.onChunk(content.data(), content.size(), static_cast<int64_t>(content.size()))
                         .keepGoing)
                    t.end = HttpTransfer::End::Failed;
            } else {
                t.received.assign(content.begin(), content.end());
            }
            t.receivedBytes.store(content.size());
        }
        if (t.onDone) t.onDone(t);
        t.m_done.store(true, std::memory_order_release);
    }

    // Sets the outcome once, frees the library's handles, tells the client.
    void Finish(HttpTransfer& t, HttpTransfer::End end, CURLcode code) {
        // Several paths can end one transfer, such as an abort queued behind a normal completion;
        // the first one wins and onDone runs once.
        if (t.done()) return;
        std::shared_ptr<HttpTransfer> keep;  // the map may hold the last reference
        if (t.m_live && t.m_live->easy) {
            CURL* e = t.m_live->easy;
            curl_easy_getinfo(e, CURLINFO_RESPONSE_CODE, &t.status);
            // Callers that end a transfer themselves pass CURLE_OK, which leaves their `end` as
            // given and the messages empty. A 404 with failOnHttpError arrives as Ok with
            // CURLE_HTTP_RETURNED_ERROR and becomes HttpError.
            if (code != CURLE_OK) {
                if (end == HttpTransfer::End::Ok)
                    end = code == CURLE_HTTP_RETURNED_ERROR ? HttpTransfer::End::HttpError
                                                            : HttpTransfer::End::Failed;
                t.summary = curl_easy_strerror(code);
                // libcurl may leave the buffer empty, in which case the general text for the code
                // stands in.
                t.error = t.m_live->errbuf[0] ? t.m_live->errbuf : t.summary;
            }
            // The handle has to leave the multi handle before it is cleaned up, which the reset of
            // m_live below does.
            curl_multi_remove_handle(m_multi, e);
            auto it = m_running.find(e);
            if (it != m_running.end()) {
                keep = it->second;
                m_running.erase(it);
                std::lock_guard<std::mutex> lock(m_mutex);
                --m_runningCount;
            }
        }
        t.m_live.reset();
        t.end = end;
        if (t.onDone) t.onDone(t);
        // The release pairs with the acquire in done(): a thread that sees true also sees all the
        // fields written before.
        t.m_done.store(true, std::memory_order_release);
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
    std::deque<std::function<void()>> m_commands;                        // under m_mutex
    std::vector<std::shared_ptr<HttpTransfer>> m_waiting;                // under m_mutex
    size_t m_runningCount = 0;                                           // under m_mutex
    std::unordered_map<CURL*, std::shared_ptr<HttpTransfer>> m_running;  // the lane's thread
};

// The lanes and the cookie store they share (under its own locks, since lanes run at once).
class HttpTransferEngine {
public:
    static constexpr size_t kLanes = 4;

    // Built on first use. Once the destructor has begun this answers null, and callers then end or
    // ignore the request.
    static HttpTransferEngine* Instance() {
        static HttpTransferEngine instance;
        return s_exiting.load() ? nullptr : &instance;
    }
    // Null until the first use, so that ShutDown and ActiveCount do not build an engine just to
    // find it idle.
    static HttpTransferEngine* Made() { return s_made.load(); }

    // Ties go to the earlier lane, as only a smaller count replaces the best: with 2, 1, 1 and 3
    // active, the second lane is taken.
    void Submit(std::shared_ptr<HttpTransfer> t) {
        HttpTransferLane* best = m_lanes.front().get();
        size_t least = SIZE_MAX;
        for (auto& lane : m_lanes) {
            const size_t n = lane->ActiveCount();
            if (n < least) {
                least = n;
                best = lane.get();
            }
        }
        best->Submit(std::move(t));
    }
    void Abort(const std::shared_ptr<HttpTransfer>& t) {
        // Without a lane it was never submitted here, so it is not running.
        if (HttpTransferLane* lane = t->m_lane.load()) lane->Abort(t);
    }
    // One lane is enough, because the cookie store is common to all of them.
    void ClearCookies(std::string host) { m_lanes.front()->ClearCookies(std::move(host)); }
    void Stop() {
        for (auto& lane : m_lanes) lane->Stop();
    }
    size_t ActiveCount() {
        size_t n = 0;
        for (auto& lane : m_lanes) n += lane->ActiveCount();
        return n;
    }

private:
    HttpTransferEngine() {
        HttpTransfers::SetUp();
        m_share = curl_share_init();
        curl_share_setopt(m_share, CURLSHOPT_LOCKFUNC, &Lock);
        curl_share_setopt(m_share, CURLSHOPT_UNLOCKFUNC, &Unlock);
        curl_share_setopt(m_share, CURLSHOPT_USERDATA, this);
        // Only cookies are shared; connections stay with each lane's multi handle.
        curl_share_setopt(m_share, CURLSHOPT_SHARE, CURL_LOCK_DATA_COOKIE);
        for (size_t i = 0; i < kLanes; ++i) m_lanes.push_back(std::make_unique<HttpTransferLane>(m_share));
        s_made.store(this);
    }
    ~HttpTransferEngine() {
        s_exiting.store(true);
        // The lanes must go before the share, whose clean-up libcurl refuses while handles still
        // use it.
        m_lanes.clear();  // each stops and joins its thread
        curl_share_cleanup(m_share);
    }

    static void Lock(CURL*, curl_lock_data data, curl_lock_access, void* user) {
        static_cast<HttpTransferEngine*>(user)->LockOf(data).lock();
    }
    static void Unlock(CURL*, curl_lock_data data, void* user) {
        static_cast<HttpTransferEngine*>(user)->LockOf(data).unlock();
    }
    // One mutex for each kind of shared data, so locks on different kinds do not hold each other
    // up.
    std::mutex& LockOf(curl_lock_data data) {
        return m_shareLocks[static_cast<size_t>(data) % m_shareLocks.size()];
    }

    CURLSH* m_share = nullptr;
    std::array<std::mutex, CURL_LOCK_DATA_LAST> m_shareLocks;
    std::vector<std::unique_ptr<HttpTransferLane>> m_lanes;
    static inline std::atomic<bool> s_exiting{false};
    static inline std::atomic<HttpTransferEngine*> s_made{nullptr};
};

void HttpTransfers::SetUp() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// A transfer object serves once: its done flag is never cleared, so submitting it again after it
// ended does nothing.
void HttpTransfers::Submit(std::shared_ptr<HttpTransfer> t) {
    if (!t || t->done()) return;
    if (HttpTransferEngine* e = HttpTransferEngine::Instance()) {
        e->Submit(std::move(t));
        return;
    }
    // The engine is gone with the process: the transfer never reaches a thread.
    t->end = HttpTransfer::End::ShutDown;
    if (t->onDone) t->onDone(*t);
    t->m_done.store(true, std::memory_order_release);
}

// Returns before the transfer has ended; the ending comes on the lane's thread and shows through
// done() or onDone.
void HttpTransfers::Abort(const std::shared_ptr<HttpTransfer>& t) {
    if (!t || t->done()) return;
    if (HttpTransferEngine* e = HttpTransferEngine::Instance()) e->Abort(t);
}

void HttpTransfers::ClearCookies(std::string host) {
    if (HttpTransferEngine* e = HttpTransferEngine::Instance()) e->ClearCookies(std::move(host));
}

// Must not be called from onChunk or onDone on a lane's thread, since Stop would then wait for the
// very thread it runs on.
void HttpTransfers::ShutDown() {
    if (HttpTransferEngine* e = HttpTransferEngine::Made()) e->Stop();
}

size_t HttpTransfers::ActiveCount() {
    HttpTransferEngine* e = HttpTransferEngine::Made();
    return e ? e->ActiveCount() : 0;
}
