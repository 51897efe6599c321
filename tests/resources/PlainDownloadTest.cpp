#include "resources/DownloadHandler.h"
#include "tests/resources/ResourceFixture.h"

namespace {

class PlainDownloadTest : public ResourceFixture {
protected:
    const std::string rel = "dl/file.bin";
    const std::string body = std::string(70000, 'p');

    void SetUp() override {
        ResourceFixture::SetUp();
        ASSERT_TRUE(fsh().ConversionServerFileList("[" + Entry(rel, body) + "]"));
    }
};

// A plain download of a server address lands in the cache under the same relative path and
// answers true; whichever way it travels (engine request, writer thread, threaded downloader).
TEST_F(PlainDownloadTest, StoresServerFilesInTheCacheAndAnswersTrue) {
    server.Serve(ServerPath(rel), body);
    struct Mode {
        bool thread, writer;
    };
    for (Mode m : {Mode{false, false}, Mode{false, true}, Mode{true, false}}) {
        SCOPED_TRACE(std::to_string(m.thread) + std::to_string(m.writer));
        std::filesystem::remove(Cache(rel));
        lm().SetOpenDownloadThread(m.thread);
        lm().SetOpenFileInfoThread(m.writer);
        lm().SetDownloadSpeed(0);
        LoadObject r = LoadNow(ServerUrl(rel), true);
        ASSERT_NE(r, nullptr);
        EXPECT_EQ(r->kind, LoadValue::Kind::Flag);
        EXPECT_TRUE(r->flag);
        EXPECT_EQ(ReadAll(Cache(rel)), body);
    }
}

TEST_F(PlainDownloadTest, BadBytesOrErrorsAnswerNullAndKeepTheCachedCopy) {
    for (bool thread : {false, true}) {
        SCOPED_TRACE(thread);
        lm().SetOpenDownloadThread(thread);
        lm().SetDownloadSpeed(0);
        WriteAll(Cache(rel), "old");
        server.Serve(ServerPath(rel), std::string(body.size(), 'q'));  // not the listed digest
        EXPECT_EQ(LoadNow(ServerUrl(rel), true), nullptr);
        server.Fail(ServerPath(rel), 404);
        EXPECT_EQ(LoadNow(ServerUrl(rel), true), nullptr);
        EXPECT_EQ(ReadAll(Cache(rel)), "old");
    }
}

TEST_F(PlainDownloadTest, ThreadedDownloadOnAFullDiskAnswersFalse) {
    std::string dir = Saroq::Config::GetCacheFileDataPath() + "dl";
    std::filesystem::create_directories(dir);
    ASSERT_GT(body.size(), 32u * 1024);
    SmallDisk disk(32 * 1024);
    server.Serve(ServerPath(rel), body);
    lm().SetOpenDownloadThread(true);
    lm().SetDownloadSpeed(0);
    LoadObject r = LoadNow(ServerUrl(rel), true);
    ASSERT_NE(r, nullptr);
    EXPECT_FALSE(r->flag);
}

TEST_F(PlainDownloadTest, PlainLoadOfACachePathFetchesWritesAndAnswersNull) {
    server.Serve(ServerPath(rel), body);
    EXPECT_EQ(LoadNow(rel, true), nullptr);
    EXPECT_EQ(ReadAll(Cache(rel)), body);
    EXPECT_EQ(cacheResults, (std::vector<std::pair<std::string, bool>>{{rel, true}}));
}

TEST_F(PlainDownloadTest, StalledCacheFetchGivesUpAtItsFirstStall) {
    lm().SetTimeOut(1);
    server.Stall(ServerPath(rel), body, 10);
    Got g;
    lm().LoadAssets(rel, Record(g), 0, false, false, 0);
    ASSERT_TRUE(StepUntil([&] { return g.calls > 0; }, 10000, 600));
    EXPECT_EQ(g.result, nullptr);
    EXPECT_FALSE(std::filesystem::exists(Cache(rel)));
    server.ReleaseStalls();
}

// The quit cuts a running threaded download short and joins its worker, although the server
// still holds the body back; the target is not written.
TEST_F(PlainDownloadTest, StopDownloadsCutsARunningThreadedDownloadShort) {
    server.Stall(ServerPath(rel), body, 10);
    lm().SetOpenDownloadThread(true);
    lm().SetDownloadSpeed(0);
    Got g;
    lm().LoadAssets(ServerUrl(rel), Record(g), 0, true, false, 0);
    ASSERT_TRUE(StepUntil([&] { return lm().GetLoadingProgress(ServerUrl(rel)) > 0; }, 10000, 600));
    const std::string part = Cache(rel) + DownloadHandler::TEMP_FILE_SUFFIX;
    ASSERT_TRUE(std::filesystem::exists(part));  // the worker is writing
    lm().StopDownloads();
    lm().StopDownloads();  // twice: nothing more
    // Its worker saw the cancel and is gone: the partial body was removed, the target never made.
    EXPECT_FALSE(std::filesystem::exists(part));
    EXPECT_FALSE(std::filesystem::exists(Cache(rel)));
    server.ReleaseStalls();
}

// Bundles come from the engine's asset code; a bundle whose names cannot be listed is opened again
// three times, then whatever there is gets delivered.
TEST_F(PlainDownloadTest, BrokenBundlesAreReopenedThreeTimes) {
    struct Request : Saroq::LoadManager::BundleFileRequest {
        std::shared_ptr<void> b;
        bool isDone() const override { return true; }
        float progress() const override { return 1; }
        std::shared_ptr<void> bundle() const override { return b; }
    };
    int opens = 0, unloads = 0;
    auto good = std::make_shared<int>(1);
    auto broken = std::make_shared<int>(0);
    auto& hooks = Saroq::LoadManager::engineAssets;
    hooks.openBundleFromFile = [&](const std::string& path, int) {
        ++opens;
        auto r = std::make_unique<Request>();
        r->b = path.find("good") != std::string::npos ? good : broken;
        return r;
    };
    hooks.listBundleAssetNames = [&](const std::shared_ptr<void>& b) {
        return *static_cast<int*>(b.get()) == 1;
    };
    hooks.unloadBundle = [&](const std::shared_ptr<void>&) { ++unloads; };
    WriteAll(Streaming("good.assetbundle"), "x");
    LoadObject r = LoadNow(Streaming("good.assetbundle"));
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->engineObject, good);
    EXPECT_EQ(opens, 1);
    opens = 0;
    r = LoadNow(Streaming("bad.assetbundle"));
    EXPECT_EQ(opens, 4);
    EXPECT_EQ(unloads, 3);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->engineObject, broken);
    hooks = {};
}

}  // namespace
