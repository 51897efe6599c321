// The one safe way every part of the program writes a whole file.
#include "engine/FileWrite.h"

#include <gtest/gtest.h>

#include <unistd.h>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace {

namespace fs = std::filesystem;

class FileWriteTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir = fs::temp_directory_path() / ("gc_filewrite_" + std::to_string(::getpid()));
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    void TearDown() override {
        FileWrite::spaceLeftForTests.store(-1);
        fs::remove_all(dir);
    }
    static std::string Read(const fs::path& p) {
        std::ifstream in(p, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    static void Put(const fs::path& p, const std::string& text) {
        std::ofstream(p, std::ios::binary) << text;
    }
    std::string Replace(const fs::path& target, const std::string& text) {
        return FileWrite::ReplaceFile(target.string(), text.data(), text.size());
    }
    fs::path dir;
};

TEST_F(FileWriteTest, ReplacesTheTargetWholeAndMakesItsFolder) {
    const fs::path target = dir / "a/b/file.bin";
    EXPECT_EQ(Replace(target, "first"), "");
    EXPECT_EQ(Read(target), "first");
    EXPECT_EQ(Replace(target, ""), "");  // an empty file is a valid content
    EXPECT_EQ(Read(target), "");
    EXPECT_FALSE(fs::exists(target.string() + ".part"));
}

// A crash between writing the temporary file and the move leaves the old target and a stale
// temporary file; the next write replaces both.
TEST_F(FileWriteTest, AStaleTemporaryFileFromACrashIsReplaced) {
    const fs::path target = dir / "prefs";
    Put(target, "old");
    Put(target.string() + ".part", "half writ");
    EXPECT_EQ(Read(target), "old");
    EXPECT_EQ(Replace(target, "new"), "");
    EXPECT_EQ(Read(target), "new");
    EXPECT_FALSE(fs::exists(target.string() + ".part"));
}

// Whatever fails leaves the target as it was and no temporary file behind.
TEST_F(FileWriteTest, FailuresKeepTheTargetAndLeaveNoTemporaryFile) {
    const fs::path target = dir / "data.bin";
    Put(target, "kept");
    FileWrite::spaceLeftForTests.store(3);  // a disk with 3 bytes left
    const std::string full = Replace(target, "longer than three");
    FileWrite::spaceLeftForTests.store(-1);
    EXPECT_NE(full.find("cannot write"), std::string::npos) << full;
    EXPECT_EQ(Read(target), "kept");
    EXPECT_FALSE(fs::exists(target.string() + ".part"));

    Put(dir / "plain", "a file, not a folder");
    const std::string folder = Replace(dir / "plain/inside.bin", "x");
    EXPECT_NE(folder.find("cannot create the folder"), std::string::npos) << folder;

    EXPECT_EQ(FileWrite::MoveOver((dir / "missing.part").string(), target.string()), "File Not Exists");
    EXPECT_EQ(Read(target), "kept");
}

}  // namespace
