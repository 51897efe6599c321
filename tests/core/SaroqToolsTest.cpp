/*
 * Exercises file and folder helpers, text encoding conversions and character replacement. The file
 * tests work in a temporary folder of their own and read results back as raw bytes, so encodings
 * are compared exactly. Failure is reported in different ways: CreateFile throws, CreateDirectory
 * logs, and the reading and listing functions return an empty optional. The encoding and string
 * tests need no folder.
 */
#include "core/SaroqTools.h"

#include <gtest/gtest.h>

#include <unistd.h>
#include <filesystem>
#include <fstream>

#include "core/StringHelper.h"
#include "engine/EngineLog.h"

namespace fs = std::filesystem;

namespace {

const std::string kZhong = "\xE4\xB8\xAD";  // U+4E2D, in GB2312 as D6 D0
// A character that GB2312 cannot represent, used to force the "?" replacement.
const std::string kEmoji = "\xF0\x9F\x98\x80";

class TempDir : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id and test name keep parallel runs apart. The folder is still removed
        // first, in case an earlier run with the same id left one behind.
        root = fs::temp_directory_path() / ("saroq_" + std::to_string(::getpid()) + "_" +
                                            ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(root);
        fs::create_directories(root);
    }
    void TearDown() override { fs::remove_all(root); }
    std::string P(const std::string& rel) const { return (root / rel).string(); }
    static std::string Read(const std::string& path) {
        // Binary mode keeps the bytes exactly as they were written.
        std::ifstream in(path, std::ios::binary);
        return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    }
    fs::path root;
};

TEST_F(TempDir, CreateFileReplacesAndMakesFolders) {
    const std::string path = P("a/b/c.txt");
    // The folders a and b do not exist yet, so the call has to make them.
    SaroqTools::CreateFile("x" + kZhong, path, "UTF-8");
    EXPECT_EQ(Read(path), "x" + kZhong);
    SaroqTools::CreateFile("y" + kZhong, path, "GB2312");
    EXPECT_EQ(Read(path), "y\xD6\xD0");
    SaroqTools::CreateFile("z" + kZhong, path, nullptr);  // ASCII
    // One character gives one "?", although it takes three bytes in UTF-8.
    EXPECT_EQ(Read(path), "z?");
    SaroqTools::CreateFile(std::vector<uint8_t>{0, 1, 2}, path);
    // The length is given because the data starts with a zero byte, which would otherwise end the
    // literal at once.
    EXPECT_EQ(Read(path), std::string("\0\1\2", 3));
    // A folder in the way of the file: the failure reaches the caller.
    EXPECT_ANY_THROW(SaroqTools::CreateFile("q", P("a/b"), "UTF-8"));
}

TEST_F(TempDir, CopyDirectoryJoinsWithSlashAndKeepsExistingFiles) {
    SaroqTools::CreateFile("one", P("src/1.txt"), "UTF-8");
    SaroqTools::CreateFile("two", P("src/sub/2.txt"), "UTF-8");
    // Exists before the copy with other content: "old" must survive, while sub/2.txt, which has no
    // counterpart, is copied.
    SaroqTools::CreateFile("old", P("dst/1.txt"), "UTF-8");
    SaroqTools::CopyDirectory(P("src"), P("dst"));
    EXPECT_EQ(Read(P("dst/1.txt")), "old");
    EXPECT_EQ(Read(P("dst/sub/2.txt")), "two");
    for (const auto& e : fs::recursive_directory_iterator(root)) {
        // On this platform a backslash is an ordinary character in a name, so a wrong separator
        // would create an oddly named file instead of failing.
        EXPECT_EQ(e.path().string().find('\\'), std::string::npos) << e.path();
    }
}

TEST_F(TempDir, CreateDirectoryLogsFailures) {
    SaroqTools::CreateFile("f", P("file"), "UTF-8");
    LogCapture log;
    // The parent is a file, so the folder cannot be made. The failure is only logged, and the
    // logged text ends with a newline.
    SaroqTools::CreateDirectory(P("file/sub"));
    EXPECT_TRUE(log.contains(LogType::Error, "创建 文件夹失败 ==>>" + P("file/sub") + "\n"));
    SaroqTools::CreateDirectory(P("made/here"));
    EXPECT_TRUE(fs::is_directory(P("made/here")));
}

TEST_F(TempDir, SafeReadAllBytes) {
    EXPECT_FALSE(SaroqTools::SafeReadAllBytes("").has_value());
    // A missing file is an ordinary empty result. A path that exists but cannot be read as a file,
    // like the folder below, also logs an error.
    EXPECT_FALSE(SaroqTools::SafeReadAllBytes(P("missing")).has_value());
    SaroqTools::CreateFile("abc", P("f.bin"), "UTF-8");
    EXPECT_EQ(SaroqTools::SafeReadAllBytes(P("f.bin")), (std::vector<uint8_t>{'a', 'b', 'c'}));
    LogCapture log;
    EXPECT_FALSE(SaroqTools::SafeReadAllBytes(root.string()).has_value());  // a folder
    EXPECT_TRUE(log.contains(LogType::Error, "SafeReadAllBytes failed! path = " + root.string()));
}

TEST_F(TempDir, GetAllFileSkipsMetaAndRecurses) {
    // The names probe the filter: "xmeta" is skipped although it has no dot, so the ending "meta"
    // is what counts, and "b.META" is kept, so case matters.
    for (const char* f : {"a.txt", "a.txt.meta", "xmeta", "z.png", "sub/b.txt", "sub/b.META"}) {
        SaroqTools::CreateFile("", P(f), "UTF-8");
    }
    auto files = SaroqTools::GetAllFile(root.string());
    ASSERT_TRUE(files.has_value());
    std::vector<std::string> names;
    for (auto& f : *files) names.push_back(fs::relative(f, root).string());
    // A folder's own files come before those of its subfolders. Within a folder the order is by
    // byte value, which puts "b.META" before "b.txt".
    EXPECT_EQ(names, (std::vector<std::string>{"a.txt", "z.png", "sub/b.META", "sub/b.txt"}));
    EXPECT_FALSE(SaroqTools::GetAllFile(P("nope")).has_value());
}

TEST(SaroqTools, EncodingConversions) {
    EXPECT_EQ(SaroqTools::EcodingByte2String(std::string("a\xD6\xD0"), "GB2312"), "a" + kZhong);
    // The byte FF cannot occur in UTF-8, so it turns into the replacement character U+FFFD.
    EXPECT_EQ(SaroqTools::EcodingByte2String(std::string("a\xFF"), "UTF-8"), "a\xEF\xBF\xBD");
    EXPECT_THROW(SaroqTools::EcodingByte2String(std::string("a"), "no-such-code-page"),
                 std::invalid_argument);
    // The result is still UTF-8 text, limited to what GB2312 can hold: the Chinese character
    // survives the round trip and the emoji becomes "?".
    EXPECT_EQ(SaroqTools::UTF8ToGB2312("a" + kZhong + kEmoji), "a" + kZhong + "?");
    // C3 must be followed by a continuation byte and "(" is not one. Invalid input gives an empty
    // result, not replacement characters.
    EXPECT_FALSE(SaroqTools::UTF8ToGB2312("\xC3(").has_value());
    // GB bytes of U+4E2D read as UTF-8 are not valid: two replacement characters.
    EXPECT_EQ(SaroqTools::EcodingByte2String11("a" + kZhong, "ignored"), "a\xEF\xBF\xBD\xEF\xBF\xBD");
}

TEST(SaroqTools, AssetsPathCutsTheCurrentFolder) {
    const std::string& cur = SaroqTools::curPath();
    EXPECT_EQ(cur.back(), '/');
    EXPECT_EQ(cur.find('\\'), std::string::npos);
    // The prefix is cut by length, so the trailing slash of curPath matters: without it the result
    // would begin with "/". Backslashes are turned into slashes too.
    EXPECT_EQ(SaroqTools::FullPathToAssetsPath(cur + "Assets\\x.png"), "Assets/x.png");
    EXPECT_EQ(SaroqTools::FullPathToAssetsPath(""), "");
    // A path that is not empty but shorter than the current folder has nothing left to cut and
    // throws. The empty path is answered before that.
    EXPECT_THROW(SaroqTools::FullPathToAssetsPath("/"), std::out_of_range);
}

// An index inside the text replaces a character. A negative one inserts at the front and one at or
// past the end appends, so for "abc" the indices 3 and 9 both give "abcX".
TEST(StringHelper, ChangeCharacter) {
    struct Case {
        const char* src;
        int index;
        char32_t ch;
        std::string want;
    } cases[] = {
        {"abc", 1, U'X', "aXc"},  {"abc", 0, U'X', "Xbc"},   {"abc", 2, U'X', "abX"},
        {"abc", 3, U'X', "abcX"}, {"abc", -1, U'X', "Xabc"}, {"abc", 9, U'X', "abcX"},
        {"", 0, U'X', "X"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(StringHelper::ChangeCharacter(c.src, c.index, c.ch), c.want) << c.src << c.index;
    // Indices count characters, not bytes.
    EXPECT_EQ(StringHelper::ChangeCharacter(kZhong + kZhong + "z", 1, U'\u6587'),
              kZhong + "\xE6\x96\x87" + "z");
}

}  // namespace
