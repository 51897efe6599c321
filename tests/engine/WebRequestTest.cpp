/*
 * Runs web requests against a local HTTP server and files on disk, and checks what each reports
 * when it succeeds, fails, stalls, is aborted or is shut down. A request is created, sent, and
 * then works in the background, so the tests poll it with the two wait helpers under a deadline
 * and read the outcome only once it is done. Stalled downloads stop after their first 1000 bytes,
 * which gives the tests a transfer that is surely under way when they abort it or shut the
 * transfers down.
 */
#include "engine/WebRequest.h"

#include <gtest/gtest.h>

#include <unistd.h>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "tests/fixtures/TestHttpServer.h"

namespace {

// Polls every 2 ms on the steady clock, which changes to the system time do not affect. The state
// is read once more after the loop, so a request that finishes right at the deadline still counts.
bool WaitDone(const WebRequest& r, int ms = 10000) {
    auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (!r.isDone() && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    return r.isDone();
}

// Until the transfer holds `n` bytes (a stalled server's first part), at most 5 s.
void WaitBytes(const WebRequest& r, uint64_t n) {
    // Gives up silently at the deadline, so callers check the byte count themselves afterwards.
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (r.downloadedBytes() < n && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
}

TEST(WebRequest, GetsHttpFilePathsAndReportsErrorStatuses) {
    TestHttpServer server;
    server.Serve("a.txt", "hello");
    server.Fail("missing.txt", 404);
    server.Fail("broken.txt", 500);

    auto ok = WebRequest::Get(server.base() + "a.txt");
    auto missing = WebRequest::Get(server.base() + "missing.txt");
    auto broken = WebRequest::Get(server.base() + "broken.txt");
    // All three are sent before the first wait, so they may be in progress together.
    ok->Send();
    missing->Send();
    broken->Send();
    ASSERT_TRUE(WaitDone(*ok));
    EXPECT_EQ(ok->result(), WebRequest::Result::Success);
    EXPECT_EQ(ok->text(), "hello");
    EXPECT_EQ(ok->error(), "");
    EXPECT_EQ(ok->downloadProgress(), 1.0f);
    ASSERT_TRUE(WaitDone(*missing));
    EXPECT_EQ(missing->result(), WebRequest::Result::ProtocolError);
    EXPECT_EQ(missing->responseCode(), 404);
    EXPECT_NE(missing->error(), "");
    ASSERT_TRUE(WaitDone(*broken));
    EXPECT_EQ(broken->responseCode(), 500);

    // The process id in the name keeps test runs at the same time out of each other's directory.
    auto dir = std::filesystem::temp_directory_path() / ("webrequest_test_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    // The file starts with the three-byte UTF-8 byte order mark. text() drops it and gives 4
    // characters, while data() keeps all 7 bytes.
    std::ofstream(dir / "f.bin", std::ios::binary) << "\xEF\xBB\xBFtext";
    auto plain = WebRequest::Get((dir / "f.bin").string());
    auto url = WebRequest::Get("file://" + (dir / "f.bin").string());
    auto none = WebRequest::Get((dir / "none.bin").string());
    plain->Send();
    url->Send();
    none->Send();
    ASSERT_TRUE(WaitDone(*plain) && WaitDone(*url) && WaitDone(*none));
    EXPECT_EQ(plain->text(), "text");
    EXPECT_EQ(url->data(), "\xEF\xBB\xBFtext");
    EXPECT_EQ(none->result(), WebRequest::Result::ConnectionError);
    std::filesystem::remove_all(dir);
}

TEST(WebRequest, TimesOutAndAbortsAStalledTransfer) {
    TestHttpServer server;
    // The two requests below load the same stalled file: one must end by its own timeout, the
    // other by Abort().
    server.Stall("slow.bin", std::string(100000, 'x'), 1000);
    auto timed = WebRequest::Get(server.base() + "slow.bin");
    timed->SetTimeout(1);
    timed->Send();
    auto aborted = WebRequest::Get(server.base() + "slow.bin");
    aborted->Send();
    WaitBytes(*aborted, 1000);
    EXPECT_EQ(aborted->downloadedBytes(), 1000u);
    // The transfer has to be under way here, or the abort would be tested on a request that had
    // not started or had already ended.
    EXPECT_FALSE(aborted->isDone());
    aborted->Abort();
    ASSERT_TRUE(WaitDone(*aborted, 2000));
    EXPECT_EQ(aborted->error(), "Request aborted");
    ASSERT_TRUE(WaitDone(*timed, 5000));
    EXPECT_EQ(timed->result(), WebRequest::Result::ConnectionError);
    EXPECT_NE(timed->error(), "");
}

// The quit's stop ends what runs and what waits at once, and joins the thread; the engine still
// answers a request made afterwards.
TEST(WebRequest, ShutDownEndsRunningAndWaitingTransfersAndJoins) {
    TestHttpServer server;
    server.Stall("slow.bin", std::string(100000, 'x'), 1000);
    server.Serve("a.txt", "hello");
    auto running = WebRequest::Get(server.base() + "slow.bin");
    running->Send();
    // Waiting for the first bytes makes sure that this transfer is running, not queued, when the
    // stop comes.
    WaitBytes(*running, 1000);
    ASSERT_EQ(running->downloadedBytes(), 1000u);
    auto waiting = WebRequest::Get(server.base() + "a.txt");
    waiting->Send();
    WebRequest::ShutDownTransfers();
    WebRequest::ShutDownTransfers();  // twice: nothing more
    for (auto* r : {running.get(), waiting.get()}) {
        ASSERT_TRUE(r->isDone());  // at once, no waiting
        // The small file may have arrived before the stop, so success is allowed as well. The
        // stalled one cannot have finished, and its error is checked without this condition after
        // the loop.
        if (r->result() != WebRequest::Result::Success) {
            EXPECT_EQ(r->result(), WebRequest::Result::ConnectionError);
            EXPECT_EQ(r->error(), "Transfers have shut down");
        }
    }
    EXPECT_EQ(running->error(), "Transfers have shut down");

    auto later = WebRequest::Get(server.base() + "a.txt");
    later->Send();
    ASSERT_TRUE(WaitDone(*later));
    EXPECT_EQ(later->text(), "hello");
}

TEST(WebRequest, PostsFormsAndPuts) {
    // The handlers write to these two by reference, so they are declared before the server and
    // outlive it. They are read only once the request is done.
    std::string got;
    std::string method;
    TestHttpServer server([&](httplib::Server& raw) {
        raw.Post("/up", [&](const httplib::Request& req, httplib::Response& res) {
            method = "POST";
            got = req.get_file_value("log_file").filename + ":" + req.get_file_value("log_file").content +
                  ":" + req.get_file_value("name").content;
            res.set_content("ok", "text/plain");
        });
        raw.Put("/put", [&](const httplib::Request& req, httplib::Response& res) {
            method = "PUT";
            got = req.body;
            res.set_content("put", "text/plain");
        });
    });
    WebForm form;
    form.AddField("name", "v");
    // The length of 3 is given because a plain literal would end at the zero byte. The expected
    // string below counts 7 for the file name, 3 for the content, 1 for the field and 2 colons:
    // 13.
    form.AddBinaryData("log_file", std::string("a\0b", 3), "log.txt");
    auto post = WebRequest::Post(server.base() + "up", form);
    post->Send();
    ASSERT_TRUE(WaitDone(*post));
    EXPECT_EQ(post->text(), "ok");
    EXPECT_EQ(got, std::string("log.txt:a\0b:v", 13));
    auto put = WebRequest::Put(server.base() + "put", "raw bytes");
    put->Send();
    ASSERT_TRUE(WaitDone(*put));
    EXPECT_EQ(method, "PUT");
    EXPECT_EQ(got, "raw bytes");
}

}  // namespace
