#include "resources/FileCacheHelper.h"

#include <gtest/gtest.h>

#include <ctime>

#include "resources/FileInfoHandle.h"
#include "tests/resources/TempDir.h"

namespace {

using WR = FileCacheHelper::WriteResult;

class FileCacheHelperTest : public ::testing::Test {
protected:
    TempDir dir;
    void TearDown() override { FileCacheHelper::OnApplicationQuit(); }
    FileCacheHelper& writer() { return *FileCacheHelper::GetInstance(); }
};

TEST_F(FileCacheHelperTest, WritesInQueueOrderThroughATemporaryFile) {
    auto empty = writer().WriteFileData(dir / "a/empty.bin", MakeSharedBytes(""), false);
    auto first = writer().WriteFileData(dir / "a/b/f.bin", MakeSharedBytes("first"), false);
    auto second = writer().WriteFileData(dir / "a/b/f.bin", MakeSharedBytes("second"), false);
    ASSERT_TRUE(WaitFor([&] { return second->IsDone(); }));
    EXPECT_TRUE(empty->IsSuccessful());
    EXPECT_TRUE(first->IsSuccessful());
    EXPECT_EQ(ReadAll(dir / "a/b/f.bin"), "second");
    EXPECT_TRUE(std::filesystem::exists(dir / "a/empty.bin"));
    EXPECT_EQ(ReadAll(dir / "a/empty.bin"), "");
    EXPECT_FALSE(std::filesystem::exists(dir / "a/b/f.bin.part"));
    second->Release();
    EXPECT_FALSE(second->IsDone());
    EXPECT_EQ(second->data, nullptr);
}

TEST_F(FileCacheHelperTest, FailuresAreReportedPerEntryAndKeepTheTarget) {
    WriteAll(dir / "blocked", "a file where a folder must go");
    WriteAll(dir / "keep.bin", "old");
    WriteAll(dir / "keep.bin.part/inside", "x");  // the temporary name is taken by a folder
    auto a = writer().WriteFileData(dir / "blocked/x.bin", MakeSharedBytes("x"), false);
    auto b = writer().WriteFileData(dir / "keep.bin", MakeSharedBytes("new"), false);
    auto c = writer().WriteFileData(dir / "ok.bin", nullptr, false);
    auto d = writer().WriteFileData(dir / "ok.bin", MakeSharedBytes("fine"), false);
    ASSERT_TRUE(WaitFor([&] { return d->IsDone(); }));
    EXPECT_EQ(a->result.load(), WR::eDuskFull);
    EXPECT_EQ(b->result.load(), WR::eDuskFull);
    EXPECT_EQ(c->result.load(), WR::eDuskFull);
    EXPECT_TRUE(d->IsSuccessful());  // the writer goes on after failures
    EXPECT_EQ(ReadAll(dir / "keep.bin"), "old");
}

TEST_F(FileCacheHelperTest, AutoReleasedHandlesReadAsNotDone) {
    auto a = writer().WriteFileData(dir / "auto.bin", MakeSharedBytes("a"), true);
    auto b = writer().WriteFileData(dir / "after.bin", MakeSharedBytes("b"), false);
    ASSERT_TRUE(WaitFor([&] { return b->IsDone(); }));
    EXPECT_EQ(ReadAll(dir / "auto.bin"), "a");
    EXPECT_FALSE(a->IsDone());
    EXPECT_EQ(a->filepath, "");
}

// A handle released while it waits or while it is being written stays released, and the writer
// never works from bytes that were taken away from it.
TEST_F(FileCacheHelperTest, ReleasingAQueuedHandleNeverCorruptsTheWrite) {
    const std::string big(4 << 20, 'b');
    std::vector<FileCacheHelper::CacheFileInfoPtr> released;
    for (int i = 0; i < 8; ++i) {
        auto h =
            writer().WriteFileData(dir / ("r/" + std::to_string(i) + ".bin"), MakeSharedBytes(big), false);
        h->Release();
        released.push_back(h);
    }
    auto last = writer().WriteFileData(dir / "r/last.bin", MakeSharedBytes("last"), false);
    ASSERT_TRUE(WaitFor([&] { return last->IsDone(); }));
    for (int i = 0; i < 8; ++i) {
        EXPECT_FALSE(released[i]->IsDone()) << i;
        const std::string path = dir / ("r/" + std::to_string(i) + ".bin");
        if (std::filesystem::exists(path)) EXPECT_EQ(ReadAll(path).size(), big.size()) << i;
    }
    EXPECT_TRUE(last->IsSuccessful());
}

// An idle writer sleeps on its queue: it must not burn a core while there is nothing to write.
TEST_F(FileCacheHelperTest, IdleWriterUsesNoProcessorTime) {
    auto h = writer().WriteFileData(dir / "x.bin", MakeSharedBytes("x"), false);
    ASSERT_TRUE(WaitFor([&] { return h->IsDone(); }));
    timespec t0{}, t1{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t0);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t1);
    double used = (t1.tv_sec - t0.tv_sec) + (t1.tv_nsec - t0.tv_nsec) / 1e9;
    EXPECT_LT(used, 0.1);
    // And a write queued after the pause still starts at once.
    auto late = writer().WriteFileData(dir / "late.bin", MakeSharedBytes("late"), false);
    EXPECT_TRUE(WaitFor([&] { return late->IsDone(); }, 1000));
}

TEST_F(FileCacheHelperTest, QuitFinishesEveryQueuedWriteAndFailsLaterOnes) {
    // Many writes queued at once: the quit comes while most of them still wait their turn.
    std::vector<FileCacheHelper::CacheFileInfoPtr> handles;
    const std::string body(64 * 1024, 'q');
    for (int i = 0; i < 200; ++i)
        handles.push_back(
            writer().WriteFileData(dir / ("q/" + std::to_string(i) + ".bin"), MakeSharedBytes(body), false));
    auto released = writer().WriteFileData(dir / "q/released.bin", MakeSharedBytes("r"), false);
    released->Release();
    auto autoRelease = writer().WriteFileData(dir / "q/auto.bin", MakeSharedBytes("a"), true);
    FileCacheHelper::OnApplicationQuit();
    // Every handle has its result when the quit returns, and every file is there in full.
    for (int i = 0; i < 200; ++i) {
        ASSERT_TRUE(handles[i]->IsDone()) << i;
        EXPECT_TRUE(handles[i]->IsSuccessful()) << i;
        EXPECT_EQ(ReadAll(dir / ("q/" + std::to_string(i) + ".bin")), body) << i;
    }
    EXPECT_FALSE(released->IsDone());
    EXPECT_EQ(ReadAll(dir / "q/auto.bin"), "a");

    // A stopped writer fails a new write at once instead of leaving it pending.
    FileCacheHelper& stopped = writer();
    stopped.Dispose();
    auto late = stopped.WriteFileData(dir / "never.bin", MakeSharedBytes("x"), false);
    EXPECT_TRUE(late->IsDone());
    EXPECT_FALSE(late->IsSuccessful());
    EXPECT_FALSE(std::filesystem::exists(dir / "never.bin"));
    FileCacheHelper::OnApplicationQuit();
    auto fresh =
        FileCacheHelper::GetInstance()->WriteFileData(dir / "fresh.bin", MakeSharedBytes("y"), false);
    EXPECT_TRUE(WaitFor([&] { return fresh->IsDone(); }));
}

TEST(FileInfoHandle, NumberedTemporaryFilesAndErrors) {
    TempDir dir;
    const std::string file = dir / "s/save.txt";
    FileInfoHandle first(file, MakeSharedBytes("one"), false);
    FileInfoHandle second(file, MakeSharedBytes("two"), false);
    EXPECT_EQ(first.tempSuffix(), ".part1");
    EXPECT_EQ(second.tempSuffix(), ".part2");
    first.StartDownload();
    ASSERT_TRUE(WaitFor([&] { return first.IsDone.load(); }));
    EXPECT_EQ(first.error, "");
    EXPECT_EQ(ReadAll(file), "one");
    EXPECT_FALSE(std::filesystem::exists(file + ".part1"));

    WriteAll(dir / "blocked", "x");
    FileInfoHandle bad(dir / "blocked/f.txt", MakeSharedBytes("z"), false);
    bad.StartDownload();
    ASSERT_TRUE(WaitFor([&] { return bad.IsDone.load(); }));
    EXPECT_NE(bad.error, "");
    bad.Dispose();
    EXPECT_FALSE(bad.IsDone.load());

    // No bytes (or bytes dropped by Dispose) is a failed save; the saved file stays as it was.
    FileInfoHandle none(file, nullptr, false);
    none.StartDownload();
    ASSERT_TRUE(WaitFor([&] { return none.IsDone.load(); }));
    EXPECT_NE(none.error, "");
    EXPECT_EQ(ReadAll(file), "one");
    first.Dispose();
    first.StartDownload();
    ASSERT_TRUE(WaitFor([&] { return first.IsDone.load(); }));
    EXPECT_NE(first.error, "");
    EXPECT_EQ(ReadAll(file), "one");
    EXPECT_FALSE(std::filesystem::exists(file + ".part1"));
}

}  // namespace
