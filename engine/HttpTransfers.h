#pragma once
// The process's one HTTP transfer engine. Every transfer (the engine's web requests, the scripts'
// requests, file downloads) runs on it: a few lanes, each a thread with its own multi handle, a new
// transfer going to the least busy lane, all sharing one cookie store. Several lanes, because a
// client's chunk sink may do real work (a download writes and digests its file) and one thread
// would serialise that work across every transfer. A client fills an HttpTransfer, submits it, and either
// polls `done()` or is told on the transfer thread through `onDone`. Any thread may submit and abort.
//
// The transfer library's global set-up happens once, in SetUp(); the program calls it at launch,
// before any other thread runs, and the engine calls it too so that tools and tests need not.
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

class HttpTransfer {
public:
    enum class Method { Get, Post, Put };
    enum class End {
        Running,
        Ok,         // the whole body arrived (any status unless failOnHttpError)
        HttpError,  // status >= 400 with failOnHttpError: no body kept
        Failed,     // the transfer library's error (connect, cut, timeout, a refused chunk)
        Stalled,    // no body byte for stallSeconds (time spent paused by the client excluded)
        Aborted,    // Abort() was called
        ShutDown,   // the engine shut down first
    };
    struct FormPart {
        std::string name;
        std::string data;
        std::string fileName;  // empty for a text field
        std::string mimeType;
    };
    // What a chunk sink answers: false ends the transfer (End::Failed); pauseMs > 0 holds the
    // receive side for that long after this chunk without holding the other transfers.
    struct ChunkAnswer {
        bool keepGoing = true;
        int pauseMs = 0;
    };

    // The request; fixed once submitted.
    std::string url;
    Method method = Method::Get;
    std::vector<std::pair<std::string, std::string>> headers;
    std::string body;  // Post or Put body when `form` is empty
    std::string contentType;
    std::vector<FormPart> form;  // a multipart form post
    bool isForm = false;
    long timeoutSeconds = 0;  // the whole transfer; 0: none
    int stallSeconds = 0;     // 0: no stall limit
    bool failOnHttpError = false;
    bool followRedirects = true;  // at most 8
    bool useCookies = true;       // the process's shared cookie store
    long receiveBufferBytes = 0;  // 0: the library's default

    // Transfer thread: each chunk of the body with the announced length (-1 unknown). Without a
    // sink the body is kept in `received`.
    std::function<ChunkAnswer(const char* data, size_t size, int64_t announced)> onChunk;
    // Transfer thread, exactly once, after `end` and the fields below are set and before done()
    // turns true.
    std::function<void(HttpTransfer&)> onDone;

    // The outcome, readable once done() is true.
    End end = End::Running;
    long status = 0;
    std::string error;    // the library's message for Failed and HttpError; empty otherwise
    std::string summary;  // the library's short name of that error kind ("Couldn't connect to server")
    std::vector<uint8_t> received;
    std::atomic<uint64_t> receivedBytes{0};
    std::atomic<int64_t> announcedBytes{-1};

    bool done() const { return m_done.load(std::memory_order_acquire); }

private:
    friend class HttpTransfers;
    friend class HttpTransferEngine;
    friend class HttpTransferLane;
    std::atomic<bool> m_done{false};
    std::atomic<bool> m_abortAsked{false};
    std::atomic<class HttpTransferLane*> m_lane{nullptr};
    struct Live;  // the library's handles and the engine's bookkeeping, transfer thread only
    std::unique_ptr<Live, void (*)(Live*)> m_live{nullptr, nullptr};
};

class HttpTransfers {
public:
    // The library's global set-up, once per process; later calls do nothing.
    static void SetUp();
    // Queues the transfer; it starts on the transfer thread's next turn. After the engine shut
    // down it ends at once with End::ShutDown (onDone runs on the calling thread then).
    static void Submit(std::shared_ptr<HttpTransfer> t);
    // Ends the transfer with End::Aborted unless it already ended.
    static void Abort(const std::shared_ptr<HttpTransfer>& t);
    // Drops the cookies of one host, or all of them for an empty host.
    static void ClearCookies(std::string host);
    // Stops and joins the thread: transfers still waiting or running end with End::ShutDown. A
    // later submit starts the thread again, except once the process is exiting.
    static void ShutDown();

    // How many transfers are running or waiting to start (for tests and summaries).
    static size_t ActiveCount();
};
