/*
 * Runs DownloadHandler against a test HTTP server and judges it by its public state and by the
 * files left on disk. Each transfer test sets up a response, builds a handler from address, target
 * path, speed and expected size, starts it and waits for IsDone before reading the result. The
 * target must change only after a complete download, while the neighbouring .part file must be
 * gone whether the download succeeds, fails or is disposed. An expected size or speed of 0
 * switches that feature off, and several tests rely on this to isolate one cause of failure.
 */
#include "resources/DownloadHandler.h"

#include <gtest/gtest.h>
#include "tests/fixtures/TestHttpServer.h"
#include "tests/resources/Md5.h"
#include "tests/resources/TempDir.h"

namespace {

class DownloadHandlerTest : public ::testing::Test {
protected:
    TestHttpServer server;
    TempDir dir;
    // 100003 bytes; the different ending makes a lost or repeated tail show up when the contents
    // are compared.
    std::string body = std::string(100000, 'a') + "end";

    std::string Target() { return dir / "cache/sub/file.bin"; }
    // False means the deadline passed first. Callers assert on it, because the result is
    // meaningful only once IsDone is set.
    bool Finish(DownloadHandler& h, int ms = 10000) {
        return WaitFor([&] { return h.IsDone.load(); }, ms);
    }
};

TEST_F(DownloadHandlerTest, PauseFollowsTheSpeedSetting) {
    // The pauses fit 33 * 1024 / speed cut to a whole number: 33792 / 400 = 84.48 gives 84. The
    // pause never drops below 33 for a nonzero speed, so 2048 gives 33 rather than 16, and a
    // negative speed gives 33 too. Only 0 means no pause.
    const std::pair<int, int> cases[] = {{1024, 33}, {2048, 33}, {512, 66}, {400, 84},
                                         {100, 337}, {1, 33792}, {-5, 33},  {0, 0}};
    for (auto [speed, ms] : cases) EXPECT_EQ(DownloadHandler("u", "f", speed, 0).sleepTime(), ms) << speed;
}

TEST_F(DownloadHandlerTest, ExactBodyReplacesTheTargetAndStaleTempIsGone) {
    server.Serve("f.bin", body);
    WriteAll(Target(), "old");
    // If the handler appended to this leftover, the target would start with the old text and both
    // the digest and the content check would fail.
    WriteAll(Target() + ".part", "stale temp from an earlier run");
    DownloadHandler h(server.base() + "f.bin", Target(), 0, body.size());
    h.SetExpectedMd5(Md5Hex(body));
    h.StartDownload();
    ASSERT_TRUE(Finish(h));
    EXPECT_EQ(h.GetResult().error, "");
    EXPECT_FALSE(h.GetResult().isHttpError());
    EXPECT_EQ(ReadAll(Target()), body);
    EXPECT_FALSE(std::filesystem::exists(Target() + ".part"));
    EXPECT_EQ(h.DownloadedBytes.load(), body.size());
    EXPECT_FLOAT_EQ(h.Progress(), 1.0f);
}

// Every failure leaves the old target as it was and no temporary file behind.
TEST_F(DownloadHandlerTest, FailuresLeaveTheTargetAlone) {
    struct Case {
        const char* name;
        // Run at the start of each pass, since all cases share the one name f.bin on the server.
        std::function<void()> serve;
        // 0 gives the handler no size to compare with, so the error must come from the status or
        // the transfer itself.
        uint64_t size;
        std::string md5;
        std::string expectIn;
    };
    std::string shortBody = body.substr(0, body.size() - 1);
    // The same cut at 5000 bytes reads differently by size: with a listed size the shortfall gives
    // "Http Error", without one the transfer's own message comes through. Too many bytes or a
    // wrong digest get past the transfer and are caught by the file check.
    const Case cases[] = {
        {"short body", [&] { server.Serve("f.bin", shortBody); }, body.size(), "", "Http Error"},
        {"404", [&] { server.Fail("f.bin", 404); }, 0, "", "404"},
        {"500", [&] { server.Fail("f.bin", 500); }, 0, "", "500"},
        {"cut with size", [&] { server.Cut("f.bin", body, 5000); }, body.size(), "", "Http Error"},
        {"cut without size", [&] { server.Cut("f.bin", body, 5000); }, 0, "", "transfer closed"},
        {"wrong bytes", [&] { server.Serve("f.bin", std::string(body.size(), 'z')); }, body.size(),
         Md5Hex(body), "File Check Error"},
        {"longer than listed", [&] { server.Serve("f.bin", body + "x"); }, body.size(), "",
         "File Check Error"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        c.serve();
        WriteAll(Target(), "old");
        DownloadHandler h(server.base() + "f.bin", Target(), 0, c.size);
        if (!c.md5.empty()) h.SetExpectedMd5(c.md5);
        h.StartDownload();
        ASSERT_TRUE(Finish(h));
        EXPECT_NE(h.GetResult().error.find(c.expectIn), std::string::npos) << h.GetResult().error;
        EXPECT_EQ(ReadAll(Target()), "old");
        EXPECT_FALSE(std::filesystem::exists(Target() + ".part"));
    }
}

TEST_F(DownloadHandlerTest, ProgressStaysZeroWithoutASizeAndThrottleSlowsTheTransfer) {
    // Chunks as large as the handler's buffer keep the number of reads, and so the number of
    // pauses, predictable.
    server.SetChunk(DownloadHandler::DEFAULT_BUFFER);
    server.Serve("f.bin", body);  // three reads of the full buffer
    DownloadHandler h(server.base() + "f.bin", Target(), 1024, 0);
    auto start = std::chrono::steady_clock::now();
    h.StartDownload();
    while (!h.IsDone) EXPECT_EQ(h.Progress(), 0.0f);
    EXPECT_EQ(h.GetResult().error, "");
    // Speed 1024 means 33 ms per read, so three reads take at least 99 ms.
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(3 * 33));
}

TEST_F(DownloadHandlerTest, StalledReadTimesOut) {
    server.Stall("f.bin", body, 1000);
    WriteAll(Target(), "old");
    DownloadHandler h(server.base() + "f.bin", Target(), 0, body.size());
    h.StartDownload();
    // Nine seconds leaves room above the 5 s stall timeout, which has to expire before the handler
    // can finish.
    ASSERT_TRUE(Finish(h, 9000));
    EXPECT_EQ(h.GetResult().error, "Http Error");  // short of the listed size, whatever the cause
    EXPECT_EQ(ReadAll(Target()), "old");
}

TEST_F(DownloadHandlerTest, DisposeInterruptsABlockedReadAndNeverCompletes) {
    server.Stall("f.bin", body, 1000);
    WriteAll(Target(), "old");
    DownloadHandler h(server.base() + "f.bin", Target(), 0, 0);
    h.StartDownload();
    // Waiting for the first 1000 bytes makes sure the transfer is under way and stuck in a read
    // when Dispose is called.
    ASSERT_TRUE(WaitFor([&] { return h.DownloadedBytes.load() >= 1000; }));
    auto start = std::chrono::steady_clock::now();
    h.Dispose();
    // Well below the 5 s stall timeout: a dispose that waited for the timeout fails, a slow machine does not.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(4000));
    EXPECT_FALSE(h.IsDone.load());
    // Even without a size to compare with, the partial body never replaces the target.
    EXPECT_EQ(ReadAll(Target()), "old");
    EXPECT_FALSE(std::filesystem::exists(Target() + ".part"));
}

TEST_F(DownloadHandlerTest, FullDiskEndsWithDiskFull) {
    std::string mnt = dir / "small";
    std::filesystem::create_directories(mnt);
    server.Serve("f.bin", body);
    WriteAll(mnt + "/file.bin", "old");
    // The body of 100003 bytes must exceed the 65536 allowed below, or the write would succeed and
    // the test would prove nothing.
    ASSERT_GT(body.size(), 64u * 1024);
    SmallDisk disk(64 * 1024);
    {
        DownloadHandler h(server.base() + "f.bin", mnt + "/file.bin", 0, body.size());
        h.StartDownload();
        ASSERT_TRUE(Finish(h));
        EXPECT_EQ(h.GetResult().error, "Disk Full");
        EXPECT_EQ(ReadAll(mnt + "/file.bin"), "old");
        EXPECT_FALSE(std::filesystem::exists(mnt + "/file.bin.part"));
    }
}

}  // namespace
