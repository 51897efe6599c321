#include "tests/resources/ResourceFixture.h"

namespace {

class DownloadCacheTest : public ResourceFixture, public ::testing::WithParamInterface<bool> {
protected:
    const std::string key = "assetbundle/x.bytes";
    const std::string body = std::string(50000, 'b') + "tail";

    void SetUp() override {
        ResourceFixture::SetUp();
        lm().SetOpenFileInfoThread(GetParam());
        ASSERT_TRUE(fsh().ConversionServerFileList("[" + Entry(key, body) + "]"));
    }
};

TEST_P(DownloadCacheTest, FetchesChecksWritesThenReadsTheCachedCopy) {
    server.Serve(ServerPath(key), body);
    LoadObject r = LoadNow(key);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(std::string(r->bytes->begin(), r->bytes->end()), body);
    EXPECT_EQ(ReadAll(Cache(key)), body);
    EXPECT_FALSE(std::filesystem::exists(Cache(key) + ".part"));
    EXPECT_EQ(server.Hits(ServerPath(key)), 1);
    EXPECT_EQ(cacheResults, (std::vector<std::pair<std::string, bool>>{{key, true}}));
    auto local = fsh().localFileInfo.Find(key);
    ASSERT_NE(local, nullptr);
    EXPECT_FALSE(local->bLocal);
    EXPECT_TRUE(fsh().bWriteCacheFile);
    EXPECT_TRUE(fsh().needCacheListEmpty());
    bool cache = true;
    EXPECT_EQ(fsh().GetAssetPath(key, cache), Cache(key));
    EXPECT_FALSE(cache);
}

// A bad download never reaches the cache: the old cached bytes stay, and the load gives up after
// five attempts with null.
TEST_P(DownloadCacheTest, BadDownloadsEndAfterFiveAttemptsWithTheCacheUntouched) {
    struct Case {
        const char* name;
        std::function<void()> serve;
        bool logged;
    };
    const Case cases[] = {
        {"other bytes of the listed size",
         [&] { server.Serve(ServerPath(key), std::string(body.size(), 'z')); }, true},
        {"other size", [&] { server.Serve(ServerPath(key), body + "x"); }, false},
        {"404", [&] { server.Fail(ServerPath(key), 404); }, false},
        {"500", [&] { server.Fail(ServerPath(key), 500); }, false},
        {"cut short", [&] { server.Cut(ServerPath(key), body, 1000); }, false},
    };
    int hits = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        c.serve();
        cacheResults.clear();
        WriteAll(Cache(key), "old");
        EXPECT_EQ(LoadNow(key), nullptr);
        hits += 5;
        EXPECT_EQ(server.Hits(ServerPath(key)), hits);
        EXPECT_EQ(ReadAll(Cache(key)), "old");
        EXPECT_FALSE(std::filesystem::exists(Cache(key) + ".part"));
        EXPECT_TRUE(cacheResults.empty());  // failed downloads, not failed writes
        EXPECT_EQ(Logged("differs from the list"), c.logged);
        capture->clear();
        EXPECT_EQ(fsh().localFileInfo.Find(key), nullptr);
    }
}

TEST_P(DownloadCacheTest, FailedCacheWritesCountAgainstTheSameLimit) {
    server.Serve(ServerPath(key), body);
    // A plain file where the cache folder must go: every write fails.
    WriteAll(Cache("assetbundle"), "in the way");
    EXPECT_EQ(LoadNow(key), nullptr);
    EXPECT_EQ(server.Hits(ServerPath(key)), 5);
    ASSERT_EQ(cacheResults.size(), 5u);
    for (auto& [p, ok] : cacheResults) EXPECT_FALSE(ok);
    // The direct write logs its failure; the writer thread's failure reaches only the results.
    EXPECT_EQ(Logged("write cache file fail："), !GetParam());
}

TEST_P(DownloadCacheTest, FullDiskFailsWithoutLosingTheOldCopy) {
    std::string cacheRoot = Saroq::Config::GetCacheFileDataPath();
    std::filesystem::create_directories(cacheRoot);
    server.Serve(ServerPath(key), body);
    WriteAll(Cache(key), "old");
    SmallDisk disk(32 * 1024);  // the body is 50 kB
    EXPECT_EQ(LoadNow(key), nullptr);
    EXPECT_EQ(server.Hits(ServerPath(key)), 5);
    EXPECT_EQ(ReadAll(Cache(key)), "old");
    EXPECT_FALSE(std::filesystem::exists(Cache(key) + ".part"));
}

// The waiting list decides what a write outcome means: a late success for a path that is not
// waiting changes nothing and tells nobody; a download of the wrong size keeps the path waiting.
TEST_P(DownloadCacheTest, OutcomesOnlyCountForWaitingPaths) {
    Saroq::CacheFileHelper* cache = Saroq::CacheFileHelper::Instance();
    ASSERT_EQ(cache->needCacheList.count("assetbundle/late.bytes"), 0u);
    cache->BackDownLoadFileCallBack("assetbundle/late.bytes", true);
    EXPECT_TRUE(cacheResults.empty());
    EXPECT_EQ(fsh().localFileInfo.Find("assetbundle/late.bytes"), nullptr);

    std::string serverPath;
    ASSERT_TRUE(cache->CheckCacheFile(key, Md5Hex(body), serverPath));
    EXPECT_FALSE(cache->DownLoadFileCallBack(key, MakeSharedBytes(body + "x")));
    EXPECT_EQ(cache->needCacheList.count(key), 1u);
    EXPECT_TRUE(cacheResults.empty());
    EXPECT_FALSE(std::filesystem::exists(Cache(key)));
    // The right bytes later still go in.
    EXPECT_TRUE(cache->DownLoadFileCallBack(key, MakeSharedBytes(body)));
    EXPECT_EQ(ReadAll(Cache(key)), body);
}

INSTANTIATE_TEST_SUITE_P(DirectAndWriterThread, DownloadCacheTest, ::testing::Values(false, true));

class HostilePathTest : public ResourceFixture {};

// Keys and addresses from the server list and the scripts can never make the client write
// outside its download cache.
TEST_F(HostilePathTest, NothingIsWrittenOutsideTheCache) {
    const std::string body = "evil";
    server.ServeAnyPath(body);
    const std::string base = Saroq::Config::GetCustomServerFileDataPath();
    const std::string keys[] = {
        "../evil.bytes",
        "assetbundle/../../evil.bytes",
        "a/../../../evil.bytes",
        "./evil.bytes",
        "a//evil.bytes",
        "a\\..\\..\\evil.bytes",
        "C:/evil.bytes",
        "/evil.bytes",
        std::string("a\0/../../evil.bytes", 19),
    };
    std::string list = "[";
    for (const auto& k : keys) {
        if (k.find('\0') != std::string::npos) continue;  // JSON text cannot carry it raw
        std::string escaped;
        for (char c : k) {
            if (c == '\\') escaped += '\\';
            escaped += c;
        }
        list += (list.size() > 1 ? "," : "") + Entry(escaped, body);
    }
    ASSERT_TRUE(fsh().ConversionServerFileList(list + "]"));
    auto before = FilesBelow(root.path());
    const std::string cacheRel =
        std::filesystem::relative(Saroq::Config::GetCacheFileDataPath(), root.path()).string();

    for (bool writer : {false, true}) {
        lm().SetOpenFileInfoThread(writer);
        for (const auto& k : keys) LoadNow(k);
        // Plain downloads of server addresses go to the cache too: the same rules hold.
        for (bool thread : {false, true}) {
            lm().SetOpenDownloadThread(thread);
            for (const auto& k : keys) {
                SCOPED_TRACE(k);
                LoadObject r = LoadNow(base + k + (k.find('.') == std::string::npos ? ".bytes" : ""), true);
                EXPECT_TRUE(r == nullptr || !r->flag);
            }
            // The base twice: refused; a false save, or none from the threaded downloader.
            LoadObject twice = LoadNow(base + base + "evil.bytes", true);
            EXPECT_TRUE(thread ? twice == nullptr
                               : twice && twice->kind == LoadValue::Kind::Flag && !twice->flag);
            EXPECT_EQ(LoadNow("http://elsewhere.invalid/evil.bytes", true), nullptr);
        }
    }
    // The writer takes its queue in order: once a write queued now is done, every write queued
    // before it is done too.
    auto probe = FileCacheHelper::GetInstance()->WriteFileData(
        Saroq::Config::GetCacheFileDataPath() + "probe.bin", MakeSharedBytes("p"), false);
    ASSERT_TRUE(WaitFor([&] { return probe->IsDone(); }));
    probe->Release();
    for (const auto& f : FilesBelow(root.path())) {
        if (std::find(before.begin(), before.end(), f) != before.end()) continue;
        EXPECT_EQ(f.rfind(cacheRel, 0), 0u) << "written outside the cache: " << f;
    }
    EXPECT_TRUE(Logged("write cache file fail："));
}

}  // namespace
