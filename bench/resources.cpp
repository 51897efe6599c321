// Download queue and cache writer throughput against their plain baselines, in the same run:
//   BM_QueueDownloads vs BM_PlainCurlDownloads: 200 files of 256 KB over loopback, 5 at a time.
//   BM_DownloadHandlerVsPlainCurl: the same files downloaded to disk, interleaved with plain libcurl.
//   BM_WriterThread vs BM_DirectWrites: 200 files of 256 KB written through ".part" then moved.
#include <benchmark/benchmark.h>
#include <curl/curl.h>

#include <filesystem>
#include <thread>

#include "core/Tool.h"
#include "engine/Engine.h"
#include "engine/EngineLog.h"
#include "engine/WebRequest.h"
#include "resources/Config.h"
#include "resources/DownloadHandler.h"
#include "resources/FileCacheHelper.h"
#include "resources/LoadManager.h"
#include "tests/fixtures/TestHttpServer.h"

namespace {

// The download benchmarks fetch the same set of bodies from one local server, which is built on
// first use and then kept; the write benchmarks put equally large files into one temporary
// directory. Both kinds work in batches of kFiles, and five transfers at a time is the limit on
// every download side, so the times can be compared. A batch is generally judged by its received
// byte total or by the result of each write, which is how a failed file shows up. Setup is done
// ahead of the timed loops.
constexpr int kFiles = 200;
constexpr size_t kSize = 256 * 1024;

// The first call fills the server and later calls return the same one. It is never deleted, so it
// outlives every benchmark.
TestHttpServer& Server() {
    static TestHttpServer* server = [] {
        auto* s = new TestHttpServer();
        std::string body(kSize, '\0');
        // The cast keeps the low byte, giving 7, 38, 69 and so on; i = 9 makes 286, stored as 30.
        // Since 31 is odd, each run of 256 bytes holds every value once.
        for (size_t i = 0; i < kSize; ++i) body[i] = static_cast<char>(i * 31 + 7);
        for (int i = 0; i < kFiles; ++i) s->Serve("f" + std::to_string(i) + ".bin", body);
        return s;
    }();
    return *server;
}

std::string Url(int i) {
    return Server().base() + "f" + std::to_string(i) + ".bin";
}

// The queue on its fixed step, stepped as fast as the loop can go, or at the engine's 50 Hz.
void QueueDownloads(benchmark::State& state, int stepMs) {
    // Called for its side effect: the server is built here and not inside the first timed pass.
    Server();
    EngineLog::setOutput({});
    auto* lm = Saroq::LoadManager::Instance();
    lm->SetMaxDownloadCount(5, 0);
    for (auto _ : state) {
        int done = 0;
        size_t bytes = 0;
        for (int i = 0; i < kFiles; ++i)
            lm->LoadAssets(Url(i),
                           LoadCallBack(&done, static_cast<uint64_t>(i),
                                        [&](const std::string&, const LoadObject& r) {
                                            // Counted for failed loads as well, so the wait below
                                            // still ends; the missing bytes then reveal the
                                            // failure. The callback refers to locals of this pass,
                                            // so the pass may not end before every callback has
                                            // run.
                                            ++done;
                                            if (r && r->bytes) bytes += r->bytes->size();
                                        }),
                           0, false, false, 0);
        while (done < kFiles) {
            Tool::m_startTimeMills = Tool::GetMillisTime();  // the frame stamp, from the live clock
            lm->FixedUpdate();
            if (stepMs > 0)
                std::this_thread::sleep_for(std::chrono::milliseconds(stepMs));
            else
                std::this_thread::sleep_for(std::chrono::microseconds(50));  // a fast frame rate, not a spin
        }
        // A full batch is 200 * 262144 = 52,428,800 bytes.
        if (bytes != kFiles * kSize) state.SkipWithError("short download");
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kFiles * kSize);
}

void BM_QueueDownloads(benchmark::State& state) {
    QueueDownloads(state, 0);
}
void BM_QueueDownloads_50HzSteps(benchmark::State& state) {
    QueueDownloads(state, 20);
}

// Sink's per-transfer state. The handle is there for querying the length during the transfer;
// PlainCurlBatch releases it, and afterwards only the bytes are read.
struct Body {
    CURL* easy = nullptr;
    std::vector<uint8_t> bytes;
};

// Keeps the body in memory, sized once from the announced length, as a careful client would.
size_t Sink(char* data, size_t size, size_t n, void* user) {
    auto* b = static_cast<Body*>(user);
    if (b->bytes.empty()) {
        // Stays negative when the server announces no length; the vector then simply grows as data
        // arrives.
        curl_off_t length = -1;
        if (curl_easy_getinfo(b->easy, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length) == CURLE_OK && length > 0)
            b->bytes.reserve(static_cast<size_t>(length));
    }
    b->bytes.insert(b->bytes.end(), reinterpret_cast<uint8_t*>(data),
                    reinterpret_cast<uint8_t*>(data) + size * n);
    // libcurl treats any other count as a write error and aborts the transfer.
    return size * n;
}

// Plain libcurl: a multi handle keeping 5 transfers running, each body kept in memory. Answers
// the bytes received.
size_t PlainCurlBatch() {
    CURLM* multi = curl_multi_init();
    // Full size from the start, because libcurl holds pointers to the elements and a reallocation
    // would leave them dangling.
    std::vector<Body> bodies(kFiles);
    int next = 0, running = 0, finished = 0;
    auto add = [&](int i) {
        CURL* e = curl_easy_init();
        bodies[i].easy = e;
        // The temporary string may die after this call, since libcurl copies string options.
        curl_easy_setopt(e, CURLOPT_URL, Url(i).c_str());
        curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, &Sink);
        curl_easy_setopt(e, CURLOPT_WRITEDATA, &bodies[i]);
        curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
        curl_multi_add_handle(multi, e);
    };
    // Starts the first five; after that each finished transfer adds one, so five stay active until
    // the files run out.
    for (; next < 5; ++next) add(next);
    while (finished < kFiles) {
        curl_multi_perform(multi, &running);
        int left = 0;
        while (CURLMsg* m = curl_multi_info_read(multi, &left)) {
            if (m->msg != CURLMSG_DONE) continue;
            curl_multi_remove_handle(multi, m->easy_handle);
            curl_easy_cleanup(m->easy_handle);
            // Counts failed transfers too, so the loop always reaches kFiles and the caller's byte
            // check finds the shortfall.
            ++finished;
            if (next < kFiles) add(next++);
        }
        // Sleeps until a socket is ready or 100 ms pass, and is skipped after the last file so no
        // idle wait is timed.
        if (finished < kFiles) curl_multi_poll(multi, nullptr, 0, 100, nullptr);
    }
    curl_multi_cleanup(multi);
    size_t total = 0;
    for (auto& b : bodies) total += b.bytes.size();
    return total;
}

void BM_PlainCurlDownloads(benchmark::State& state) {
    Server();
    for (auto _ : state)
        if (PlainCurlBatch() != kFiles * kSize) state.SkipWithError("short download");
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kFiles * kSize);
}

// Declared ahead because a benchmark uses it before its definition.
std::string BenchDir();

// File downloads, 5 at a time without a throttle, each checked and moved over its target. Answers
// the bytes received.
size_t DownloadHandlerBatch(const std::string& dir) {
    std::vector<std::unique_ptr<DownloadHandler>> running;
    int next = 0;
    size_t total = 0;
    while (next < kFiles || !running.empty()) {
        while (running.size() < 5 && next < kFiles) {
            running.push_back(std::make_unique<DownloadHandler>(
                Url(next), dir + "/h" + std::to_string(next) + ".bin", 0, kSize));
            running.back()->StartDownload();
            ++next;
        }
        // The index moves only when nothing is erased: removing entry 1 of three brings the third
        // to index 1, which must be looked at next.
        for (size_t i = 0; i < running.size();) {
            // The result and byte count are read only once the done flag is seen.
            if (running[i]->IsDone.load()) {
                if (!running[i]->GetResult().isHttpError()) total += running[i]->DownloadedBytes.load();
                // Erasing destroys the handler and frees its slot for the next file.
                running.erase(running.begin() + static_cast<std::ptrdiff_t>(i));
            } else {
                ++i;
            }
        }
        // A finished file is noticed only at the next poll, so this pause is part of the measured
        // time.
        std::this_thread::sleep_for(std::chrono::microseconds(50));
    }
    return total;
}

// The two sides interleaved in every iteration, so the ratio is immune to the machine's drift:
// counter "ratio" is file downloads over plain libcurl in memory.
void BM_DownloadHandlerVsPlainCurl(benchmark::State& state) {
    Server();
    const std::string dir = BenchDir();
    double handlerSec = 0, plainSec = 0;
    for (auto _ : state) {
        auto t0 = std::chrono::steady_clock::now();
        if (DownloadHandlerBatch(dir) != kFiles * kSize) state.SkipWithError("short download");
        // Ends the first side and starts the second, so no time falls between them.
        auto t1 = std::chrono::steady_clock::now();
        if (PlainCurlBatch() != kFiles * kSize) state.SkipWithError("short download");
        auto t2 = std::chrono::steady_clock::now();
        handlerSec += std::chrono::duration<double>(t1 - t0).count();
        plainSec += std::chrono::duration<double>(t2 - t1).count();
    }
    state.counters["handler_ms"] = 1000 * handlerSec / static_cast<double>(state.iterations());
    state.counters["plain_ms"] = 1000 * plainSec / static_cast<double>(state.iterations());
    state.counters["ratio"] = plainSec > 0 ? handlerSec / plainSec : 0;
}

// Creating a directory that already exists is no error, so repeated calls are fine. The prefixes
// h, w and d keep the benchmarks' files apart.
std::string BenchDir() {
    auto dir = std::filesystem::temp_directory_path() / "gc_bench_writer";
    std::filesystem::create_directories(dir);
    return dir.string();
}

void BM_WriterThread(benchmark::State& state) {
    const std::string dir = BenchDir();
    // One read-only buffer is shared by all queued writes, so filling it is not timed.
    auto data = std::make_shared<const std::vector<uint8_t>>(kSize, 0x5A);
    FileCacheHelper* writer = FileCacheHelper::GetInstance();
    for (auto _ : state) {
        std::vector<FileCacheHelper::CacheFileInfoPtr> handles;
        for (int i = 0; i < kFiles; ++i)
            handles.push_back(writer->WriteFileData(dir + "/w" + std::to_string(i) + ".bin", data, false));
        // Writes finish in queue order: waiting for the last is waiting for all.
        while (!handles.back()->IsDone()) std::this_thread::sleep_for(std::chrono::microseconds(50));
        // Done does not mean written, so each handle is asked for its own outcome.
        for (auto& h : handles)
            if (!h->IsSuccessful()) state.SkipWithError("write failed");
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kFiles * kSize);
}

void BM_DirectWrites(benchmark::State& state) {
    const std::string dir = BenchDir();
    std::vector<uint8_t> data(kSize, 0x5A);
    for (auto _ : state) {
        // The same file count and size on the calling thread, one after another. WriteThroughTemp
        // answers an empty text on success.
        for (int i = 0; i < kFiles; ++i)
            if (!FileCacheHelper::WriteThroughTemp(dir + "/d" + std::to_string(i) + ".bin", data.data(),
                                                   data.size())
                     .empty())
                state.SkipWithError("write failed");
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kFiles * kSize);
}

}  // namespace

// Wall-clock time is used because much of the work happens in waits or off this thread, where its
// CPU time would miss it.
BENCHMARK(BM_PlainCurlDownloads)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2);
BENCHMARK(BM_DownloadHandlerVsPlainCurl)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3);
BENCHMARK(BM_QueueDownloads)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2);
// A fixed three passes, as the 20 ms sleeps make each one slow.
BENCHMARK(BM_QueueDownloads_50HzSteps)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_DirectWrites)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2);
BENCHMARK(BM_WriterThread)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2);
namespace {
// The same files through WebRequest alone, without the load queue or the disk, which shows how
// much of the other times the request layer accounts for. A request counts once it is done,
// whatever its outcome.
void BM_WebRequestsOnly(benchmark::State& state) {
    Server();
    for (auto _ : state) {
        std::vector<std::shared_ptr<WebRequest>> running;
        int next = 0, finished = 0;
        while (finished < kFiles) {
            while (running.size() < 5 && next < kFiles) {
                running.push_back(WebRequest::Get(Url(next++)));
                running.back()->Send();
            }
            for (size_t i = 0; i < running.size();) {
                if (running[i]->isDone()) {
                    running.erase(running.begin() + i);
                    ++finished;
                } else {
                    ++i;
                }
            }
            // Yields instead of sleeping, so completion is noticed sooner than with the 50
            // microsecond pauses, at the price of a busy core.
            std::this_thread::yield();
        }
    }
}
}  // namespace
BENCHMARK(BM_WebRequestsOnly)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2);
