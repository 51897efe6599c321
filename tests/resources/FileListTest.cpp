/*
 * Checks how the file list and the version record are read from and written to JSON, and how
 * FileInfoMap orders its entries. Reading is strict about types and structure but lets unknown
 * keys and missing optional fields pass, while writing always gives one fixed form. The round-trip
 * tests tie both directions together: what was read must survive being written and read again.
 */
#include <gtest/gtest.h>

#include "resources/FileDataInfo.h"

using namespace Saroq;

namespace {

TEST(FileListJson, ParsesAndWritesTheListForm) {
    std::vector<FileDataInfoPtr> entries;
    std::string error;
    // One input covers several allowances: a byte order mark, blanks around the list, an unknown
    // key, a size beyond 32 bits and an entry with only a path.
    ASSERT_TRUE(FileListJson::ParseList(
        "\xEF\xBB\xBF [{\"path\":\"a/b.assetbundle\",\"md5\":\"0123\",\"bLocal\":true,\"size\":9000000000,"
        "\"bMainAsset\":true,\"extra\":[1,2]}, {\"path\":\"c\"}] \n",
        entries, &error))
        << error;
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0]->path, "a/b.assetbundle");
    EXPECT_TRUE(entries[0]->bLocal);
    EXPECT_EQ(entries[0]->size, 9000000000);
    EXPECT_EQ(entries[1]->md5, "");
    // The unknown key is dropped, and fields absent from the input are written with their
    // defaults, in a fixed order.
    EXPECT_EQ(FileListJson::WriteList(entries),
              R"([{"path":"a/b.assetbundle","md5":"0123","bLocal":true,"size":9000000000,"bMainAsset":true},)"
              R"({"path":"c","md5":"","bLocal":false,"size":0,"bMainAsset":false}])");
}

TEST(FileListJson, RejectsMalformedLists) {
    // These cover a wrong outer type, elements that are not objects, a missing path, wrongly typed
    // values, a fractional size, text after the list and invalid UTF-8.
    const char* bad[] = {
        "",
        "[",
        "{}",
        "[1]",
        "[null]",
        R"([{"md5":"x"}])",
        R"([{"path":1}])",
        R"([{"path":"a","size":"12"}])",
        R"([{"path":"a","size":1.5}])",
        R"([{"path":"a","bLocal":"true"}])",
        R"([] trailing)",
        "[{\"path\":\"\xFF\"}]",
        // Lone surrogates: text that would be written back as a list that does not read.
        R"([{"path":"assassd31b\udc32\\et","bLoc\t":false}])",
        R"([{"path":"a\ud800"}])",
        R"([{"md5":"\udfff","path":"a"}])",
    };
    for (const char* text : bad) {
        std::vector<FileDataInfoPtr> entries;
        std::string error;
        EXPECT_FALSE(FileListJson::ParseList(text, entries, &error)) << text;
        EXPECT_FALSE(error.empty()) << text;
        EXPECT_TRUE(entries.empty());
    }
}

// Whatever reads is written back as a list that reads again to the same entries, escaped
// characters outside the basic plane included.
TEST(FileListJson, EveryListThatReadsIsWrittenBackReadably) {
    std::vector<FileDataInfoPtr> entries;
    std::string error;
    ASSERT_TRUE(
        FileListJson::ParseList(R"([{"path":"a/\ud83d\ude00\u00e9\t.png","md5":"m"}])", entries, &error))
        << error;
    std::vector<FileDataInfoPtr> again;
    ASSERT_TRUE(FileListJson::ParseList(FileListJson::WriteList(entries), again, &error)) << error;
    ASSERT_EQ(again.size(), 1u);
    EXPECT_EQ(again[0]->path, "a/\xF0\x9F\x98\x80\xC3\xA9\t.png");
    EXPECT_EQ(again[0]->path, entries[0]->path);
}

TEST(FileListJson, VersionRecord) {
    GameVersion v;
    std::string error;
    ASSERT_TRUE(FileListJson::ParseVersion(R"({"Res":7,"App":2,"Url":"http://h/x","LastestSoVer":3,"Res":8})",
                                           v, &error));
    EXPECT_EQ(v.Res, 8);  // a repeated key: the last value
    EXPECT_EQ(v.Url, "http://h/x");
    EXPECT_EQ(v.LastestSoVer, 3);
    // 4294967296 is 2 to the power 32, one more than 32 bits can hold; it must be refused, not
    // wrapped to 0.
    for (const char* text : {"", "[]", R"({"Res":"7"})", R"({"Res":4294967296})", "{\"Res\":1", "nul"}) {
        GameVersion w;
        w.Res = 99;
        EXPECT_FALSE(FileListJson::ParseVersion(text, w, &error)) << text;
        EXPECT_EQ(w.Res, 99);  // untouched
    }
    // Reading into the record that was just written works because the text is complete before the
    // parse begins.
    ASSERT_TRUE(FileListJson::ParseVersion(FileListJson::WriteVersion(v), v, &error));
    EXPECT_EQ(v.Res, 8);
}

TEST(FileInfoMap, LastEntryOfAPathWinsAndKeepsItsFirstPlace) {
    FileInfoMap map;
    auto make = [](const char* path, const char* md5) {
        auto e = std::make_shared<FileDataInfo>();
        e->path = path;
        e->md5 = md5;
        return e;
    };
    auto a = make("a", "1");
    auto b = make("b", "2");
    auto a2 = make("a", "3");
    map.Set("a", a);
    map.Set("b", b);
    map.Set("a", a2);
    auto order = map.InOrder();
    ASSERT_EQ(order.size(), 2u);
    // Pointers are compared, so this proves that the later entry itself took the first slot
    // instead of moving behind b.
    EXPECT_EQ(order[0], a2);
    EXPECT_EQ(order[1], b);
}

}  // namespace
