/*
 * Tests the start-up that chooses between packaged and persistent copies of the version record and
 * file list, then the path lookup, delayed saving and script repair that work on those lists.
 * Start-up tests place files in both folders, call RunStartUp and tell from the digest which copy
 * was used. The stored Game_Version decides: if it equals the version record's Res, the persistent
 * list is preferred, otherwise the packaged one is read. The remaining tests skip start-up and
 * fill the local and server lists directly from JSON.
 */
#include "core/TimeEventControl.h"
#include "engine/Preferences.h"
#include "tests/resources/ResourceFixture.h"

using Saroq::Config;
using Saroq::eUpdateStep;

namespace {

class FileSystemHelperTest : public ResourceFixture {
protected:
    void SetUp() override { ResourceFixture::SetUp(); }
    // Builds a list with a single entry. The path and digest are pasted in without escaping, so
    // they must not contain quotes or backslashes.
    static std::string List(const std::string& path, const std::string& md5, bool bLocal) {
        return R"([{"path":")" + path + R"(","md5":")" + md5 + R"(","bLocal":)" +
               (bLocal ? "true" : "false") + R"(,"size":1,"bMainAsset":false}])";
    }
    // Starts up and steps until it is ready or has stopped: no load left to wait for (each answer
    // queues the next load at once).
    void RunStartUp() {
        fsh().InitConfig();
        // The second condition lets a start that is meant to fail end as soon as its queue is
        // empty, instead of using up the whole time limit.
        StepUntil([&] { return fsh().IsReady() || lm().waitingCount() + lm().runningCount() == 0; }, 30000,
                  20);
    }
};

TEST_F(FileSystemHelperTest, FirstStartReadsThePackagedCopiesAndTakesTheServerAddress) {
    WriteAll(Streaming("version.json"), R"({"Res":3,"App":1,"Url":"http://res.example/x","LastestSoVer":0})");
    WriteAll(Streaming("assetslist.json"), List("p", "packaged", true));
    // This test stores no Game_Version, so this list must be passed over although it is present
    // and valid. The digests "packaged" and "persistent" show which copy was read.
    WriteAll(persistent + "/local_assetslist.json", List("p", "persistent", false));
    RunStartUp();
    ASSERT_TRUE(fsh().IsReady());
    EXPECT_TRUE(fsh().bFirstEnterGame);
    // The address is the record's Url with /resource/ appended.
    EXPECT_EQ(Config::strServerFileDataPath, "http://res.example/x/resource/");
    EXPECT_EQ(fsh().localFileInfo.Find("p")->md5, "packaged");
    EXPECT_EQ(fsh().localVersionConfig, fsh().appVersionConfig);  // the same record
    EXPECT_EQ(lm().m_maxDownloadNum, 5);
}

TEST_F(FileSystemHelperTest, SameVersionUsesThePersistentListWhenPresent) {
    // Equal to the Res of the packaged record, so this counts as a return to the same version.
    Preferences::setInt("Game_Version", 3);
    WriteAll(Streaming("version.json"), R"({"Res":3})");
    WriteAll(Streaming("assetslist.json"), List("p", "packaged", true));
    WriteAll(persistent + "/local_assetslist.json", List("p", "persistent", false));
    RunStartUp();
    ASSERT_TRUE(fsh().IsReady());
    EXPECT_FALSE(fsh().bFirstEnterGame);  // no persistent record: the packaged one is read again
    ASSERT_NE(fsh().localFileInfo.Find("p"), nullptr);
    EXPECT_EQ(fsh().localFileInfo.Find("p")->md5, "persistent");
}

TEST_F(FileSystemHelperTest, BadPersistentFilesFallBackToThePackagedOnes) {
    Preferences::setInt("Game_Version", 3);
    WriteAll(Streaming("version.json"), R"({"Res":3})");
    // An unreadable persistent record turns this into a first start even though Game_Version
    // matches, and so the valid persistent list below is ignored as well.
    WriteAll(persistent + "/version.json", "{not json");
    WriteAll(Streaming("assetslist.json"), List("p", "packaged", true));
    WriteAll(persistent + "/local_assetslist.json", List("p", "persistent", false));
    RunStartUp();
    ASSERT_TRUE(fsh().IsReady());
    EXPECT_TRUE(fsh().bFirstEnterGame);
    EXPECT_EQ(fsh().localFileInfo.Find("p")->md5, "packaged");

    // A persistent list that does not parse leaves the list as it was, and the start still ends.
    Saroq::FileSystemHelper::Instance()->Destory();
    // The record is readable again, so this second start gets as far as the persistent list and
    // fails there.
    WriteAll(persistent + "/version.json", R"({"Res":3})");
    WriteAll(persistent + "/local_assetslist.json", "[{]");
    RunStartUp();
    EXPECT_TRUE(fsh().IsReady());
    // The packaged list is still on disk but is not used as a substitute; the local list stays
    // empty.
    EXPECT_TRUE(fsh().localFileInfo.empty());
    EXPECT_TRUE(Logged("json to obj error:"));
}

TEST_F(FileSystemHelperTest, MissingOrBadPackagedVersionStopsAtTheFirstStep) {
    // An empty file, a truncated record, and nullptr for no file at all.
    for (const char* content : std::initializer_list<const char*>{"", "{\"Res\":", nullptr}) {
        SCOPED_TRACE(content ? content : "missing");
        // Start-up must begin from its first step in each pass. The check avoids creating an
        // instance only to destroy it.
        if (Saroq::FileSystemHelper::HasInstance()) Saroq::FileSystemHelper::Instance()->Destory();
        // Clears what the previous pass wrote; without this the nullptr case would find the
        // truncated file.
        std::filesystem::remove(Streaming("version.json"));
        if (content) WriteAll(Streaming("version.json"), content);
        WriteAll(Streaming("assetslist.json"), List("p", "packaged", true));
        RunStartUp();
        EXPECT_EQ(fsh().Step(), eUpdateStep::eLoadAppVersion);
        EXPECT_FALSE(fsh().IsReady());
    }
    EXPECT_TRUE(Logged("json to obj error:"));
}

TEST_F(FileSystemHelperTest, UnreadablePackagedListIsAskedForOnlyAFewTimes) {
    // No assetslist.json is written, so each request for the packaged list fails.
    WriteAll(Streaming("version.json"), R"({"Res":3})");
    RunStartUp();
    EXPECT_FALSE(fsh().IsReady());
    EXPECT_TRUE(Logged("the packaged file list cannot be read"));
    // With nothing waiting or running, the requests have really ended and are not being repeated.
    EXPECT_EQ(lm().waitingCount() + lm().runningCount(), 0u);
}

TEST_F(FileSystemHelperTest, ResolvesPathsByTheTwoLists) {
    ASSERT_TRUE(fsh().ConversionLocalFileList(
        R"([{"path":"same","md5":"aa","bLocal":true},{"path":"cached","md5":"bb","bLocal":false},)"
        R"({"path":"case","md5":"abc","bLocal":false},{"path":"localonly","md5":"x","bLocal":false}])"));
    ASSERT_TRUE(fsh().ConversionServerFileList(
        R"([{"path":"same","md5":"aa"},{"path":"cached","md5":"bb"},{"path":"case","md5":"ABC"},)"
        R"({"path":"new","md5":"nn"}])"));
    struct Case {
        std::string path;
        std::string expect;
        bool cache;
    };
    // Equal digests give the packaged file when bLocal is true and the cache when it is false. A
    // different digest, or an entry only the server lists, gives the server address and asks for
    // caching. A path only in the local list goes by bLocal, and one in neither list falls back to
    // the packaged folder.
    const Case cases[] = {
        {"same", Streaming("same"), false},       {"cached", Cache("cached"), false},
        {"case", ServerUrl("case"), true},  // digests differing only in case are different
        {"new", ServerUrl("new"), true},          {"localonly", Cache("localonly"), false},
        {"nowhere", Streaming("nowhere"), false},
    };
    for (const auto& c : cases) {
        // Starts as the opposite of the expected value, so a call that never sets it fails the
        // check.
        bool cache = !c.cache;
        EXPECT_EQ(fsh().GetAssetPath(c.path, cache), c.expect) << c.path;
        EXPECT_EQ(cache, c.cache) << c.path;
    }
    // The lookup also records the server's digest under the path when the file has to be cached.
    EXPECT_EQ(Saroq::CacheFileHelper::Instance()->needCacheList.at("case"), "ABC");
    EXPECT_FALSE(fsh().ConversionServerFileList("oops"));
    EXPECT_TRUE(fsh().serverFileInfo.empty());  // emptied first
}

TEST_F(FileSystemHelperTest, SavesTheLocalListAtMostEveryHundredFixedSteps) {
    ASSERT_TRUE(fsh().ConversionServerFileList(R"([{"path":"a","md5":"1"},{"path":"b","md5":"2"}])"));
    // A path the server list does not know changes nothing, so no save becomes due.
    fsh().CacheDownloadFile("not-listed", true);
    EXPECT_FALSE(fsh().bWriteCacheFile);
    const std::string file = persistent + "/local_assetslist.json";
    // Starts the counter two steps short of 100: the first FixedUpdate must leave the change
    // pending and the second must write it.
    fsh().updateFrame = 98;
    fsh().CacheDownloadFile("a", true);
    fsh().FixedUpdate();  // 99
    EXPECT_TRUE(fsh().bWriteCacheFile);
    fsh().CacheDownloadFile("b", true);
    fsh().FixedUpdate();  // 100: one save of both changes
    EXPECT_FALSE(fsh().bWriteCacheFile);
    // The file may appear only after FixedUpdate has returned, hence the wait.
    ASSERT_TRUE(WaitFor([&] { return std::filesystem::exists(file); }));
    EXPECT_EQ(ReadAll(file), R"([{"path":"a","md5":"1","bLocal":false,"size":0,"bMainAsset":false},)"
                             R"({"path":"b","md5":"2","bLocal":false,"size":0,"bMainAsset":false}])");
    EXPECT_EQ(fsh().localFileInfo.Find("a"), fsh().serverFileInfo.Find("a"));  // one shared entry
}

TEST_F(FileSystemHelperTest, ScriptRepairRunsOncePerInstance) {
    ASSERT_TRUE(fsh().ConversionLocalFileList(R"([{"path":"other","md5":"1"}])"));
    // Other timers may already be pending, so the checks below compare against this count.
    const size_t timers = TimeEventControl::Instance()->PendingCount();
    fsh().ReMakeLocalInfo();
    EXPECT_TRUE(Logged("开始修复：lua"));
    // Without a lua entry the flag stays false, which is why the repair can still run once the
    // entry exists.
    EXPECT_FALSE(fsh().bRepairLua);
    EXPECT_EQ(TimeEventControl::Instance()->PendingCount(), timers);

    ASSERT_TRUE(fsh().ConversionLocalFileList(R"([{"path":"assetbundle/lua.assetbundle","md5":"real"}])"));
    fsh().ReMakeLocalInfo();
    // The second call must not queue a second quit.
    fsh().ReMakeLocalInfo();
    EXPECT_EQ(TimeEventControl::Instance()->PendingCount(), timers + 1);  // the quit, a second later
    // Read without waiting, so the list has to be on disk when ReMakeLocalInfo returns. The
    // replaced digest no longer equals the real one, which by the lookup rules above sends the
    // path to the server.
    EXPECT_EQ(
        ReadAll(persistent + "/local_assetslist.json"),
        R"([{"path":"assetbundle/lua.assetbundle","md5":"abcdefg","bLocal":true,"size":0,"bMainAsset":false}])");
}

}  // namespace
