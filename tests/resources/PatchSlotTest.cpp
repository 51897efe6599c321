/*
 * Checks both directions between Lua and the resource managers: Lua functions installed through
 * `patch` answer C++ calls, and Lua calls the managers itself. The bindings are registered in
 * SetUp, before a test creates its LuaEnv. A replacement's first return value becomes the C++
 * result, and a second one fills the reference argument.
 */
#include "lua/LuaEnv.h"
#include "resources/ResourceBindings.h"
#include "tests/resources/ResourceFixture.h"

namespace {

class PatchSlotTest : public ResourceFixture {
protected:
    void SetUp() override {
        ResourceFixture::SetUp();
        ResourceBindings::Register();
    }
};

// The hot-patch script can replace the file-list operations; restoring brings the built-in back,
// and disposing the environment clears every slot it filled.
TEST_F(PatchSlotTest, ScriptsReplaceAndRestoreFileListOperations) {
    ASSERT_TRUE(fsh().ConversionServerFileList(R"([{"path":"a","size":5}])"));
    {
        // The inner scope destroys the environment before the last checks, while GetAssetPath is
        // still replaced.
        LuaEnv env;
        env.DoString(R"(
            local patch = require('patch')
            patch.replace('Saroq.FileSystemHelper', 'GetDownloadServerSize', function(self, path) return #path * 10 end)
            patch.replace('Saroq.FileSystemHelper', 'GetAssetPath', function(self, path) return 'patched/' .. path, true end)
            patch.replace('Saroq.CacheFileHelper', 'CheckCacheFile', function(self, path, md5) return false, md5 .. path end)
        )");
        // Three characters times 10 give 30.
        EXPECT_EQ(fsh().GetDownloadServerSize("abc"), 30u);
        bool cache = false;
        EXPECT_EQ(fsh().GetAssetPath("x", cache), "patched/x");
        EXPECT_TRUE(cache);
        std::string file;
        EXPECT_FALSE(Saroq::CacheFileHelper::Instance()->CheckCacheFile("p", "m", file));
        EXPECT_EQ(file, "mp");
        env.DoString("require('patch').restore('Saroq.FileSystemHelper', 'GetDownloadServerSize')");
        // The listed size 5 shows the built-in is back; the replacement would give 10 for "a".
        EXPECT_EQ(fsh().GetDownloadServerSize("a"), 5u);
    }
    // Starts as true so that the false below must have been written by the built-in.
    bool cache = true;
    EXPECT_EQ(fsh().GetAssetPath("x", cache), Streaming("x"));
    EXPECT_FALSE(cache);
}

// The scripts drive the queue through its binding; one script function registered twice for a
// URL is called once, with the decoded text.
TEST_F(PatchSlotTest, ScriptsQueueLoadsThroughTheBinding) {
    WriteAll(Streaming("s.txt"), "from the package");
    LuaEnv env;
    // Results are kept in Lua globals because the later chunks could not read this chunk's locals.
    env.DoString(R"(
        calls, got = 0, nil
        function done(url, text) calls = calls + 1; got = text end
        local lm = Saroq.LoadManager.Instance()
        local path = Saroq.Config.GetRunningTimeStreamingAssetsPath() .. 's.txt'
        lm:LoadAssets(path, done, 0, false, false, 0)
        lm:LoadAssets(path, done, 0, false, false, 0)
        local fs = Saroq.FileSystemHelper.Instance()
        resolved, cache = fs:GetAssetPath('x.bin')
    )");
    ASSERT_TRUE(StepUntil([&] { return env.DoStringResult<int>("return calls") > 0; }));
    // Five further steps give a wrongly queued second call time to show up before the count is
    // checked.
    for (int i = 0; i < 5; ++i) Step();
    EXPECT_EQ(env.DoStringResult<int>("return calls"), 1);
    EXPECT_EQ(env.DoStringResult<std::string>("return got"), "from the package");
    EXPECT_EQ(env.DoStringResult<std::string>("return resolved"), Streaming("x.bin"));
    EXPECT_FALSE(env.DoStringResult<bool>("return cache"));
}

}  // namespace
