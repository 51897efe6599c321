// What a fetch answers at the edges: a plain download whose address lies outside the server's
// base is refused with a false save, and a file the server lists as empty is cached like any
// other, whether the queue writes at once or hands the write to the writer thread.
#include "tests/resources/ResourceFixture.h"

namespace {

class CacheFetchAnswerTest : public ResourceFixture {
protected:
    const std::string empty = "dl/empty.bin";

    void SetUp() override {
        ResourceFixture::SetUp();
        ASSERT_TRUE(fsh().ConversionServerFileList("[" + Entry(empty, "") + "]"));
    }
};

TEST_F(CacheFetchAnswerTest, APlainDownloadOutsideTheServerBaseAnswersAFalseSave) {
    server.Serve("elsewhere/file.bin", "payload");
    for (bool writer : {false, true}) {
        SCOPED_TRACE(writer);
        lm().SetOpenFileInfoThread(writer);
        LoadObject r = LoadNow(server.base() + "elsewhere/file.bin", true);
        ASSERT_NE(r, nullptr);
        EXPECT_EQ(r->kind, LoadValue::Kind::Flag);
        EXPECT_FALSE(r->flag);
        EXPECT_TRUE(Logged("write cache file fail"));
    }
    // Nothing was written anywhere under the cache.
    EXPECT_FALSE(std::filesystem::exists(Saroq::Config::GetCacheFileDataPath() + "elsewhere"));
}

TEST_F(CacheFetchAnswerTest, AFileListedAsEmptyIsFetchedOnceAndCachedInBothModes) {
    server.Serve(ServerPath(empty), "");
    int hits = 0;
    for (bool writer : {false, true}) {
        SCOPED_TRACE(writer);
        std::filesystem::remove(Cache(empty));
        cacheResults.clear();
        fsh().localFileInfo.Clear();
        lm().SetOpenFileInfoThread(writer);
        LoadObject r = LoadNow(empty);
        ASSERT_NE(r, nullptr);  // read back from the cache as its own type
        EXPECT_EQ(r->kind, LoadValue::Kind::Bytes);
        ASSERT_TRUE(r->bytes);
        EXPECT_TRUE(r->bytes->empty());
        EXPECT_EQ(server.Hits(ServerPath(empty)) - hits, 1);
        hits = server.Hits(ServerPath(empty));
        ASSERT_TRUE(std::filesystem::exists(Cache(empty)));
        EXPECT_EQ(std::filesystem::file_size(Cache(empty)), 0u);
        EXPECT_EQ(cacheResults, (std::vector<std::pair<std::string, bool>>{{empty, true}}));
    }
}

}  // namespace
