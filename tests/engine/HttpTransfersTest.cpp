// The one transfer engine under every HTTP client: a transfer paused by its sink holds no other,
// the stall limit counts only time spent waiting for the server, and every transfer is told its
// end exactly once, whatever that end is.
#include "engine/HttpTransfers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>

#include "tests/fixtures/TestHttpServer.h"

namespace {

using namespace std::chrono_literals;
using End = HttpTransfer::End;

// These tests run real transfers against a local HTTP server and watch them from outside. A
// transfer is set up first, then submitted, and its end, status and body are compared after it
// reports done. Waiting is done by polling with a limit, so a transfer that hangs fails its test
// instead of blocking the run. Counters that are read while a transfer is still running are
// atomic, since it progresses while the test thread sleeps.
bool WaitDone(const HttpTransfer& t, std::chrono::milliseconds limit = 10s) {
    auto until = std::chrono::steady_clock::now() + limit;
    while (!t.done() && std::chrono::steady_clock::now() < until) std::this_thread::sleep_for(2ms);
    return t.done();
}

// The callback keeps a bare pointer to the counter, so the counter has to outlive the transfer's
// end. Without a counter, `onDone` stays unset.
std::shared_ptr<HttpTransfer> Make(const std::string& url, std::atomic<int>* ends = nullptr) {
    auto t = std::make_shared<HttpTransfer>();
    t->url = url;
    if (ends) t->onDone = [ends](HttpTransfer&) { ++*ends; };
    return t;
}

TEST(HttpTransfers, APausedTransferHoldsNoOther) {
    TestHttpServer server;
    server.SetChunk(1000);
    server.Serve("slow.bin", std::string(4000, 's'));
    server.Serve("quick.txt", "quick");
    // More paused transfers than the engine has lanes, so the quick one shares a lane with one.
    // Each pauses a second after every chunk: several seconds ahead of each of them.
    std::vector<std::shared_ptr<HttpTransfer>> paused;
    for (int i = 0; i < 6; ++i) {
        auto t = Make(server.base() + "slow.bin");
        t->receiveBufferBytes = 1024;
        // The sink captures a raw pointer because a shared one stored inside the transfer's own
        // callback would form a cycle and keep it alive forever. The `paused` vector holds the
        // owners meanwhile. With a sink set, storing the bytes is the sink's job.
        t->onChunk = [raw = t.get()](const char* d, size_t n, int64_t) {
            raw->received.insert(raw->received.end(), d, d + n);
            return HttpTransfer::ChunkAnswer{true, 1000};
        };
        HttpTransfers::Submit(t);
        paused.push_back(t);
    }
    // Waits until every slow transfer has received something, so that all of them have reached
    // their first pause before the quick one is submitted.
    while (std::any_of(paused.begin(), paused.end(), [](auto& t) { return t->receivedBytes.load() == 0; }))
        std::this_thread::sleep_for(2ms);
    auto quick = Make(server.base() + "quick.txt");
    HttpTransfers::Submit(quick);
    ASSERT_TRUE(WaitDone(*quick));
    EXPECT_EQ(std::string(quick->received.begin(), quick->received.end()), "quick");
    // Checked right after the quick transfer ended: if it had been queued behind a paused one,
    // that one would be done by now.
    for (auto& t : paused) EXPECT_FALSE(t->done());
    for (auto& t : paused) {
        ASSERT_TRUE(WaitDone(*t, 20s));
        EXPECT_EQ(t->end, End::Ok);
        EXPECT_EQ(t->received.size(), 4000u);
    }
}

TEST(HttpTransfers, TheStallLimitCountsOnlyTimeSpentWaitingForTheServer) {
    TestHttpServer server;
    // The server sends 500 of the 10000 bytes and then goes silent, so this transfer really is
    // waiting for the server.
    server.Stall("stalled.bin", std::string(10000, 'x'), 500);
    server.SetChunk(500);
    server.Serve("paced.bin", std::string(1500, 'p'));

    auto stalled = Make(server.base() + "stalled.bin");
    stalled->stallSeconds = 1;
    auto paced = Make(server.base() + "paced.bin");
    paced->stallSeconds = 1;
    paced->receiveBufferBytes = 512;
    // A body of 1500 bytes in chunks of 500 gives about three pauses of 1.3 seconds. Each is
    // longer than the one-second limit, so a stall clock running through pauses would end this
    // transfer.
    paced->onChunk = [](const char*, size_t, int64_t) { return HttpTransfer::ChunkAnswer{true, 1300}; };
    HttpTransfers::Submit(stalled);
    HttpTransfers::Submit(paced);
    ASSERT_TRUE(WaitDone(*stalled, 5s));
    EXPECT_EQ(stalled->end, End::Stalled);
    EXPECT_EQ(stalled->receivedBytes.load(), 500u);
    ASSERT_TRUE(WaitDone(*paced, 10s));
    EXPECT_EQ(paced->end, End::Ok);  // paused longer than the limit after every chunk
    EXPECT_EQ(paced->receivedBytes.load(), 1500u);
    server.ReleaseStalls();
}

TEST(HttpTransfers, EveryEndIsToldExactlyOnce) {
    TestHttpServer server;
    server.Serve("a.txt", "hello");
    server.Fail("missing.txt", 404);
    server.Stall("stalled.bin", std::string(10000, 'x'), 100);

    struct Case {
        const char* name;
        std::string path;
        // A plain function pointer is enough, since the lambdas below capture nothing; null leaves
        // the transfer at its defaults.
        void (*set)(HttpTransfer&);
        End end;
        long status;
    };
    // A 404 is a normal end unless the transfer asks otherwise. A refusing sink still shows status
    // 200 because the response had begun, while the local path gets no response and keeps 0.
    const Case cases[] = {
        {"whole body", "a.txt", nullptr, End::Ok, 200},
        {"error status kept as a body", "missing.txt", nullptr, End::Ok, 404},
        {"error status ends it", "missing.txt", [](HttpTransfer& t) { t.failOnHttpError = true; },
         End::HttpError, 404},
        {"the sink refuses", "a.txt",
         [](HttpTransfer& t) {
             t.onChunk = [](const char*, size_t, int64_t) { return HttpTransfer::ChunkAnswer{false, 0}; };
         },
         End::Failed, 200},
        {"a local file", "", nullptr, End::Failed, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::atomic<int> ends{0};
        auto t = Make(c.path.empty() ? "/no/such/file/anywhere" : server.base() + c.path, &ends);
        if (c.set) c.set(*t);
        HttpTransfers::Submit(t);
        ASSERT_TRUE(WaitDone(*t));
        EXPECT_EQ(t->end, c.end);
        EXPECT_EQ(t->status, c.status);
        if (c.end == End::Failed || c.end == End::HttpError) {
            EXPECT_FALSE(t->error.empty());
        }
        HttpTransfers::Abort(t);  // after its end: nothing
        // Gives a wrongly repeated callback time to arrive before the count is read.
        std::this_thread::sleep_for(20ms);
        EXPECT_EQ(ends.load(), 1);
    }

    // Aborted while running, and twice.
    std::atomic<int> ends{0};
    // The counter is shared with the shut-down case below, so it adds up over both transfers.
    auto running = Make(server.base() + "stalled.bin", &ends);
    HttpTransfers::Submit(running);
    while (running->receivedBytes.load() < 100) std::this_thread::sleep_for(2ms);
    HttpTransfers::Abort(running);
    HttpTransfers::Abort(running);
    ASSERT_TRUE(WaitDone(*running));
    EXPECT_EQ(running->end, End::Aborted);

    // Ended by the shut-down, running or still waiting; a later transfer starts the engine again.
    auto before = Make(server.base() + "stalled.bin", &ends);
    HttpTransfers::Submit(before);
    while (before->receivedBytes.load() < 100) std::this_thread::sleep_for(2ms);
    HttpTransfers::ShutDown();
    // No wait here: when the shut-down returns, the running transfer must already have its end.
    EXPECT_TRUE(before->done());
    EXPECT_EQ(before->end, End::ShutDown);
    // One end from the abort and one from the shut-down; the second abort added none.
    EXPECT_EQ(ends.load(), 2);
    EXPECT_EQ(HttpTransfers::ActiveCount(), 0u);
    auto after = Make(server.base() + "a.txt");
    HttpTransfers::Submit(after);
    ASSERT_TRUE(WaitDone(*after));
    EXPECT_EQ(after->end, End::Ok);
    server.ReleaseStalls();
}

}  // namespace
