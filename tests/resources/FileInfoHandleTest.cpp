// The scripts' file save runs beside the frame: starting a save while one runs, and dropping the
// handle while it saves, return at once; the saves still complete, one after the other.
#include "resources/FileInfoHandle.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

#include "tests/resources/TempDir.h"

namespace {

// Large enough that its write takes far longer than the calls under test.
constexpr size_t kBig = size_t{64} << 20;

TEST(FileInfoHandleSave, StartingAgainOrDroppingTheHandleNeverWaitsForARunningSave) {
    TempDir dir;
    const std::string file = dir / "big/save.bin";
    SharedBytes bytes = std::make_shared<std::vector<uint8_t>>(kBig, uint8_t{7});
    auto handle = std::make_unique<FileInfoHandle>(file, bytes, false);
    handle->StartDownload();
    // A second save of the same handle queues behind the first instead of waiting for it here.
    handle->StartDownload();
    EXPECT_FALSE(handle->IsDone.load());
    EXPECT_FALSE(std::filesystem::exists(file));
    ASSERT_TRUE(WaitFor([&] { return handle->IsDone.load(); }, 60000));
    EXPECT_EQ(handle->error, "");
    EXPECT_EQ(std::filesystem::file_size(file), kBig);

    // Dropped while saving: the drop returns at once and the save completes on its own.
    const std::string other = dir / "big/other.bin";
    auto dropped = std::make_unique<FileInfoHandle>(other, bytes, false);
    const std::string temp = other + dropped->tempSuffix();
    dropped->StartDownload();
    dropped.reset();
    EXPECT_FALSE(std::filesystem::exists(other));
    ASSERT_TRUE(
        WaitFor([&] { return std::filesystem::exists(other) && !std::filesystem::exists(temp); }, 60000));
    EXPECT_EQ(std::filesystem::file_size(other), kBig);
}

// The quit waits for every save of the process, dropped handles' saves included: when it returns
// each file is whole and no temporary file is left.
TEST(FileInfoHandleSave, WaitForSavesReturnsOnceEverySaveIsWhole) {
    TempDir dir;
    SharedBytes bytes = std::make_shared<std::vector<uint8_t>>(kBig, uint8_t{3});
    const std::string kept = dir / "quit/kept.bin";
    const std::string dropped = dir / "quit/dropped.bin";
    auto a = std::make_unique<FileInfoHandle>(kept, bytes, false);
    auto b = std::make_unique<FileInfoHandle>(dropped, bytes, false);
    const std::string temp = dropped + b->tempSuffix();
    a->StartDownload();
    b->StartDownload();
    b.reset();
    FileInfoHandle::WaitForSaves();
    EXPECT_TRUE(a->IsDone.load());
    for (const std::string& f : {kept, dropped}) {
        ASSERT_TRUE(std::filesystem::exists(f)) << f;
        EXPECT_EQ(std::filesystem::file_size(f), kBig);
    }
    EXPECT_FALSE(std::filesystem::exists(temp));
    FileInfoHandle::WaitForSaves();  // none running: returns at once
}

size_t ThreadCount() {
    size_t n = 0;
    for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator("/proc/self/task")) ++n;
    return n;
}

// Saves queue for the one save worker instead of starting a thread each.
TEST(FileInfoHandleSave, ManySavesShareOneWorker) {
    TempDir dir;
    SharedBytes bytes = std::make_shared<std::vector<uint8_t>>(size_t{4} << 20, uint8_t{5});
    std::vector<std::unique_ptr<FileInfoHandle>> handles;
    for (int i = 0; i < 20; ++i)
        handles.push_back(
            std::make_unique<FileInfoHandle>(dir / ("many/" + std::to_string(i)), bytes, false));
    FileInfoHandle::WaitForSaves();
    const size_t before = ThreadCount();
    for (auto& h : handles) h->StartDownload();
    // One worker, give or take an earlier one still exiting or a checker's own thread; a thread
    // per save would be twenty.
    EXPECT_LE(ThreadCount(), before + 2);
    FileInfoHandle::WaitForSaves();
    for (auto& h : handles) {
        EXPECT_TRUE(h->IsDone.load());
        EXPECT_EQ(h->error, "");
    }
}

}  // namespace
