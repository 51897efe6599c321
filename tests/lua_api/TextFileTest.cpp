// GB2312 conversion, whole-file text in three encodings, cache-file saves, and the paths the
// scripts may not reach.
#include <filesystem>

#include "tests/lua_api/ScriptApiFixture.h"

namespace scriptapi {
namespace {

namespace fs = std::filesystem;
using namespace std::string_literals;

using TextFiles = ScriptApiTest;

// Checks the text and file calls of the script API, and its bit and list helpers, through tables
// of Lua cases. The file tests write through the API, read back through it, and then compare the
// raw bytes on disk from C++, so an error that cancels out between writer and reader still shows.
// Some files are planted from C++ instead, to give the reader content the API's own writer would
// not produce. Folder names come from the PERSISTENT, TEMPORARY and ROOT globals that the fixture
// sets.
TEST_F(TextFiles, Gb2312ConversionCutsByBytes) {
    // The limit counts GB2312 bytes, two for each of these Chinese characters, while the answer
    // comes back as UTF-8. '中文' is 4 bytes, so limits 4 and 9 keep it whole, 2 keeps one character
    // and 3 cuts the second in half. The emoji becomes a single '?', so limit 2 on 'a😀b' leaves
    // "a?".
    EXPECT_EQ(Cases(R"lua({
        {"U.UTF8ToGB2312('中文')", "中文"},
        {"U.UTF8ToGB2312('中文', 4)", "中文"},
        {"U.UTF8ToGB2312('中文', 9)", "中文"},
        {"U.UTF8ToGB2312('中文', 3)", "中\u{FFFD}"},  -- the lone lead byte of the cut character
        {"U.UTF8ToGB2312('中文', 2)", "中"},
        {"U.UTF8ToGB2312('中文', 0)", ""},
        {"U.UTF8ToGB2312('a\u{1F600}b')", "a?b"},     -- outside the code page
        {"U.UTF8ToGB2312('a\u{1F600}b', 2)", "a?"},
        {"U.UTF8ToGB2312('中文', -1)", NIL},
        {"U.UTF8ToGB2312(nil)", NIL},
        {"U.UTF8ToGB2312(nil, 3)", NIL},
        {"U.UTF8ToGB2312('\xff\xfe')", NIL},            -- not UTF-8
        {"U.UTF8ToGB2312('a', 1, 2)", err = "no overload of 'Saroq.LuaCallCoreUtil.UTF8ToGB2312' takes these 3"},
        {"U.UTF8ToGB2312({})", err = "no overload"},
        {"U.GetEncoding(2)", "UTF-16LE"}, {"U.GetEncoding(1)", "ASCII"},
        {"U.GetEncoding(0)", "UTF-8"}, {"U.GetEncoding(-3)", "UTF-8"},
    })lua"),
              "");
}

TEST_F(TextFiles, WholeFilesRoundTripInEachEncoding) {
    // The last argument is the code GetEncoding takes: 0 UTF-8, 1 ASCII, 2 UTF-16LE. The first
    // case also shows that missing folders are created. An empty or nil path answers false, but a
    // bare file name raises.
    EXPECT_EQ(Cases(R"lua({
        {"U.WriteAllText(PERSISTENT .. 'texts/deep/u16.txt', '中文 ok', 2)", true},
        {"U.ReadAllText(PERSISTENT .. 'texts/deep/u16.txt', 2)", "中文 ok"},
        {"U.ReadAllText(PERSISTENT .. 'texts/deep/u16.txt', 0)", "中文 ok"},  -- the mark decides
        {"U.WriteAllText(PERSISTENT .. 'u8.txt', '中文', 0)", true},
        {"U.ReadAllText(PERSISTENT .. 'u8.txt', 1)", "中文"},
        {"U.WriteAllText(PERSISTENT .. 'a.txt', 'é and 中', 1)", true},
        {"U.ReadAllText(PERSISTENT .. 'a.txt', 1)", "? and ?"},
        {"U.WriteAllText(PERSISTENT .. 'u8.txt', 'replaced', 0)", true},
        {"U.ReadAllText(PERSISTENT .. 'u8.txt', 0)", "replaced"},
        {"U.WriteAllText(TEMPORARY .. 'voice/t.txt', 'tmp', 0)", true},
        {"U.ReadAllText(TEMPORARY .. 'voice/t.txt', 0)", "tmp"},
        -- nothing to write, nothing to read
        {"U.WriteAllText(PERSISTENT .. 'e.txt', '', 0)", false},
        {"U.WriteAllText(PERSISTENT .. 'e.txt', nil, 0)", false},
        {"U.WriteAllText('', 'x', 0)", false},
        {"U.WriteAllText(nil, 'x', 0)", false},
        {"U.ReadAllText(PERSISTENT .. 'e.txt', 0)", ""},
        {"U.ReadAllText(nil, 0)", ""},
        {"U.ReadAllText(PERSISTENT .. 'texts', 0)", ""},  -- a folder
        {"U.WriteAllText('nofolder.txt', 'x', 0)", err = "names no folder"},
        {"U.WriteAllText(PERSISTENT .. 'x.txt', {}, 0)", err = "bad argument #2"},
    })lua"),
              "");
    // After the mark FF FE each character is two bytes, low byte first: 中 is U+4E2D, stored as 2D
    // 4E, which prints as "-N", and 文 is U+6587, stored as 87 65. The s suffix keeps the zero
    // bytes, at which a plain literal would be cut.
    EXPECT_EQ(ReadAll(persistent + "texts/deep/u16.txt"), "\xFF\xFE-N\x87\x65 \0o\0k\0"s);
    EXPECT_EQ(ReadAll(persistent + "u8.txt"), "\xEF\xBB\xBFreplaced");
    // ASCII text gets no mark, and each character outside ASCII was already replaced by one '?'
    // when it was written.
    EXPECT_EQ(ReadAll(persistent + "a.txt"), "? and ?");
    EXPECT_FALSE(fs::exists(persistent + "e.txt"));
    // Files without a mark are read in the asked encoding; bytes that form no character read as
    // U+FFFD (UTF-8) or '?' (ASCII).
    WriteAll(persistent + "plain16.txt", "h\0i\0"s);
    // The literal is split because a hex escape takes every hex digit that follows: in one piece,
    // the b would become part of \xFF.
    WriteAll(persistent + "bad8.txt",
             "a\xFF"
             "b");
    EXPECT_EQ(Cases(R"lua({
        {"U.ReadAllText(PERSISTENT .. 'plain16.txt', 2)", "hi"},
        {"U.ReadAllText(PERSISTENT .. 'bad8.txt', 0)", "a\u{FFFD}b"},
        {"U.ReadAllText(PERSISTENT .. 'bad8.txt', 1)", "a?b"},
    })lua"),
              "");
}

TEST_F(TextFiles, CacheFileSavesWriteBytesAndText) {
    // Unlike WriteAllText, which answers false for empty text, SaveFilebyBytes accepts an empty
    // string and creates the file; only nil is turned down. The escapes sit in a raw literal, so
    // Lua turns them into the three bytes 0, 1 and 2.
    EXPECT_EQ(Cases(R"lua({
        {"U.SaveFilebyBytes(PERSISTENT .. 'data/android/a.bin', '\0\1\2')", true},
        {"U.SaveFilebyString(PERSISTENT .. 'data/android/b.txt', 'text')", true},
        {"U.SaveFilebyBytes(PERSISTENT .. 'data/android/c.bin', nil)", false},
        {"U.SaveFilebyBytes(PERSISTENT .. 'data/android/d.bin', '')", true},
    })lua"),
              "");
    EXPECT_EQ(ReadAll(persistent + "data/android/a.bin"), "\0\1\2"s);
    EXPECT_EQ(ReadAll(persistent + "data/android/b.txt"), "text");
    EXPECT_FALSE(fs::exists(persistent + "data/android/c.bin"));
    EXPECT_TRUE(fs::exists(persistent + "data/android/d.bin"));
}

// Every file operation of the scripts stays below the persistent and temporary-cache folders.
TEST_F(TextFiles, PathsOutsideTheScriptFoldersAreRefused) {
    // Planted beside the script folders, so a path that climbs out of them would find a real file
    // to read or overwrite.
    WriteAll(root / "secret.txt", "secret");
    // 'dataX' begins with the name of the persistent folder, so comparing prefixes without the
    // closing slash would let it through. The two bare folders are refused as well. Each path goes
    // through all three writers and then the reader, whose text ends the entry, so any leaked
    // content would show in the summary.
    Run(R"lua(
        hostile = {
            PERSISTENT .. '../secret.txt', PERSISTENT .. 'a/../../secret.txt', PERSISTENT .. './x.txt',
            PERSISTENT .. 'a//x.txt', PERSISTENT .. 'a\\..\\x.txt', PERSISTENT .. 'c:/x.txt',
            PERSISTENT .. 'a\0.txt', TEMPORARY .. '../secret.txt', ROOT .. 'secret.txt',
            ROOT .. 'dataX/x.txt', 'relative/x.txt', '/etc/x.txt', PERSISTENT, TEMPORARY,
        }
        results = {}
        for i, p in ipairs(hostile) do
            results[#results + 1] = tostring(U.WriteAllText(p, 'x', 0)) .. ','
                .. tostring(U.SaveFilebyBytes(p, 'x')) .. ',' .. tostring(U.SaveFilebyString(p, 'x')) .. ','
                .. U.ReadAllText(p, 0)
        end
        summary = table.concat(results, ';')
    )lua");
    std::string expected;
    // The 14 is the number of paths in hostile and must change with that list. Nothing follows the
    // last comma of an entry because a refused read gives "".
    for (int i = 0; i < 14; ++i) expected += std::string(i ? ";" : "") + "false,false,false,";
    EXPECT_EQ(Get<std::string>("summary"), expected);
    EXPECT_EQ(ReadAll(root / "secret.txt"), "secret");
    EXPECT_FALSE(fs::exists(root / "x.txt"));
    EXPECT_FALSE(fs::exists(root / "dataX"));
    EXPECT_FALSE(fs::exists(root / "relative"));
    EXPECT_TRUE(Logged("WriteAllText: refused the path"));
    EXPECT_TRUE(Logged("SaveFilebyBytes: refused the path"));
    EXPECT_TRUE(Logged("ReadAllText: refused the path"));
    EXPECT_TRUE(Logged("dot segment in path"));
    EXPECT_TRUE(Logged("outside the persistent and temporary-cache folders"));
    // Nothing was written anywhere below the root but the planted file.
    EXPECT_EQ(FilesBelow(root.path()), std::vector<std::string>{"secret.txt"});
}

// Bit_LeftShift takes the count first and works on 32 unsigned bits. A count of -1 becomes 31 and
// gives 2147483648, not a negative number; 3 shifted by 31 loses its upper bit and gives the same
// value.
TEST_F(TextFiles, BitsAndLists) {
    // List indexes start at 0, unlike Lua's own: index 1 of {5, 6} is 6, and index 2 is out of
    // range. A miss answers false with 0 for integers or nil for strings. A nil list counts as
    // empty, but a value that is not a table, or an element of the wrong type, raises.
    EXPECT_EQ(Cases(R"lua({
        {"U.Bit_LeftShift(3, 1)", 8},
        {"U.Bit_LeftShift(33, 1)", 2},        -- the count is taken mod 32
        {"U.Bit_LeftShift(-1, 1)", 2147483648},
        {"U.Bit_LeftShift(31, 3)", 2147483648},
        {"U.Bit_Or(5, 2)", 7},
        {"U.Bit_Or(4294967295, 0)", 4294967295},
        {"U.HasElementOfInt({1, -2, 3}, -2)", true},
        {"U.HasElementOfInt({1, 2}, 5)", false},
        {"U.HasElementOfInt(nil, 1)", false},
        {"U.HasElementOfUInt({4294967295}, 4294967295)", true},
        {"U.HasElementOfString({'a', 'bc'}, 'bc')", true},
        {"U.HasElementOfString({'a'}, 'A')", false},
        {"U.GetElementOfInt({5, 6}, 1)", true, 6},
        {"U.GetElementOfInt({5, 6}, 2)", false, 0},
        {"U.GetElementOfInt(nil, 0)", false, 0},
        {"U.GetElementOfInt({5, 6}, -1)", false, 0},
        {"U.GetElementOfUInt({7}, 0)", true, 7},
        {"U.GetElementOfString({'a', 'b'}, 1)", true, 'b'},
        {"U.GetElementOfString({'a'}, 1)", false, NIL},
        {"U.HasElementOfInt({'x'}, 1)", err = "element 1: integer expected, got string"},
        {"U.HasElementOfInt(5, 1)", err = "table expected, got number"},
    })lua"),
              "");
}

}  // namespace
}  // namespace scriptapi
