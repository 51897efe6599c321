// The scripts' side of the cache writers and the file downloader: nil bytes are a failed save that
// keeps the old file, and a download's outcome reaches the script as its record.
#include "core/CSharpCallLuaUtil.h"
#include "lua/LuaEnv.h"
#include "resources/ResourceBindings.h"
#include "tests/resources/ResourceFixture.h"

namespace {

// A Lua statement giving the global `name` the text `value`.
std::string Global(const std::string& name, const std::string& value) {
    // The long bracket takes quotes and backslashes as they are, so a path needs no escaping; the
    // value must not contain "]==]" itself. The closing newline lets several of these be joined
    // into one chunk.
    return name + " = [==[" + value + "]==]\n";
}

class ScriptFileBindingTest : public ResourceFixture {
protected:
    void SetUp() override {
        ResourceFixture::SetUp();
        // Each test makes its LuaEnv in its own body, so the bindings are registered before any
        // script state exists.
        ResourceBindings::Register();
    }
};

// Three routes are given nil: SaveFile answers at once, while the download handle and the queued
// write finish later and have to be polled. Both targets start with text, so a write that emptied
// or replaced one would show.
TEST_F(ScriptFileBindingTest, NilBytesFailWithoutTouchingTheTarget) {
    const std::string saved = root / "s/saved.bin";
    const std::string handled = root / "s/handled.bin";
    WriteAll(saved, "keep me");
    WriteAll(handled, "keep me too");
    LuaEnv env;
    env.DoString(Global("saved", saved) + Global("handled", handled));
    env.DoString(R"(
        saveResult = Saroq.FileSystemHelper.Instance():SaveFile(saved, nil)
        handle = FileInfoHandle.New(handled, nil, false)
        handle:StartDownload()
        queued = FileCacheHelper.GetInstance():WriteFileData(saved, nil, false)
    )");
    EXPECT_FALSE(env.DoStringResult<bool>("return saveResult"));
    // Both late routes must be done before their errors and the files are read; otherwise a write
    // still on its way could change a file after the check.
    ASSERT_TRUE(
        WaitFor([&] { return env.DoStringResult<bool>("return handle.IsDone and queued:IsDone()"); }));
    EXPECT_NE(env.DoStringResult<std::string>("return handle.error"), "");
    EXPECT_FALSE(env.DoStringResult<bool>("return queued:IsSuccessful()"));
    EXPECT_EQ(ReadAll(saved), "keep me");
    EXPECT_EQ(ReadAll(handled), "keep me too");

    // Real bytes still save, an empty text included.
    env.DoString("emptyResult = Saroq.FileSystemHelper.Instance():SaveFile(saved, '')");
    // An empty string is not nil: it is a valid body of zero bytes, so the save succeeds and
    // replaces "keep me".
    EXPECT_TRUE(env.DoStringResult<bool>("return emptyResult"));
    EXPECT_EQ(ReadAll(saved), "");
}

// The writer lets go of a handle once written; the script that queued it still reads its result.
TEST_F(ScriptFileBindingTest, AScriptPollsItsQueuedWriteAfterTheWriterIsDone) {
    const std::string target = root / "w/queued.bin";
    LuaEnv env;
    env.DoString(Global("target", target));
    env.DoString("handle = FileCacheHelper.GetInstance():WriteFileData(target, 'queued', false)");
    // A full collection before each poll tries to take the handle away. The script's global still
    // refers to it, so it must stay readable after the writer has dropped its own hold.
    ASSERT_TRUE(WaitFor([&] {
        env.FullGc();
        return env.DoStringResult<bool>("return handle:IsDone()");
    }));
    EXPECT_TRUE(env.DoStringResult<bool>("return handle:IsSuccessful() and handle.result == 1"));
    EXPECT_EQ(ReadAll(target), "queued");
    env.DoString("handle:Release()");
    // Release puts the handle back to not done and clears its path; the square brackets make the
    // empty path visible in the compared text.
    EXPECT_EQ(
        env.DoStringResult<std::string>("return tostring(handle:IsDone()) .. ' [' .. handle.filepath .. ']'"),
        "false []");
    // Queued again, the released handle has nothing to write: a failure, the file untouched.
    env.DoString("FileCacheHelper.GetInstance():WriteFileData(handle)");
    // Release had set IsDone back to false, as checked above, so a true here can only come from
    // the second write.
    ASSERT_TRUE(WaitFor([&] { return env.DoStringResult<bool>("return handle:IsDone()"); }));
    EXPECT_FALSE(env.DoStringResult<bool>("return handle:IsSuccessful()"));
    EXPECT_EQ(ReadAll(target), "queued");
}

// One download succeeds and one meets a 404, side by side. The last constructor argument is the
// expected size: 12 for "twelve bytes", which Progress is measured against.
TEST_F(ScriptFileBindingTest, ADownloadReportsItsResultRecord) {
    server.Serve("ok.bin", "twelve bytes");
    server.Fail("gone.bin", 404);
    LuaEnv env;
    env.DoString(Global("base", server.base()) + Global("dir", root / "dl/"));
    env.DoString(R"(
        good = DownloadHandler.New(base .. 'ok.bin', dir .. 'ok.bin', 0, 12)
        bad = DownloadHandler.New(base .. 'gone.bin', dir .. 'gone.bin', 0, 0)
        good:StartDownload()
        bad:StartDownload()
    )");
    // A failed download also sets IsDone; without that, this wait would run into its time limit.
    ASSERT_TRUE(WaitFor([&] { return env.DoStringResult<bool>("return good.IsDone and bad.IsDone"); }));
    // GetResult is read as a property, not called. The byte count prints as the integer 12 and
    // Progress as a float: 12 of 12 gives 1.0.
    EXPECT_EQ(
        env.DoStringResult<std::string>(
            "local r = good.GetResult; return '[' .. r.error .. '] ' .. tostring(r.isHttpError) .. ' ' .. "
            "good.DownloadedBytes .. ' ' .. good.Progress"),
        "[] false 12 1.0");
    EXPECT_TRUE(env.DoStringResult<bool>("return bad.GetResult.isHttpError and bad.GetResult.error ~= ''"));
    EXPECT_EQ(ReadAll(root / "dl/ok.bin"), "twelve bytes");

    // The scripts may write the two public fields.
    env.DoString("good.IsDone = false; good.DownloadedBytes = 6");
    // Progress is worked out from DownloadedBytes when read: 6 of the expected 12 gives 0.5,
    // although the file is complete.
    EXPECT_EQ(env.DoStringResult<std::string>("return tostring(good.IsDone) .. ' ' .. good.Progress"),
              "false 0.5");
}

// Each outcome of a cache write reaches the scripts' numbered callback.
TEST_F(ScriptFileBindingTest, CacheOutcomesReachTheScripts) {
    const std::string key = "assetbundle/told.bytes", body = "cached for the scripts";
    // The list entry, the MD5 given to CheckCacheFile and the delivered bytes all come from the
    // same body, so they agree.
    ASSERT_TRUE(fsh().ConversionServerFileList("[" + Entry(key, body) + "]"));
    LuaEnv env;
    env.DoString(R"(
        told = {}
        function URM_OnCacheFileResultCallBack(path, ok) told[#told + 1] = path .. '=' .. tostring(ok) end
    )");
    // The script defines its callback before Init gets the environment, so the function is there
    // whenever it is looked up.
    CSharpCallLuaUtil::Init(env);
    std::string url;
    auto& cache = *Saroq::CacheFileHelper::Instance();
    cache.CheckCacheFile(key, Md5Hex(body), url);
    EXPECT_TRUE(cache.DownLoadFileCallBack(key, MakeSharedBytes(body)));
    cache.BackDownLoadFileCallBack("assetbundle/lost.bytes", false);
    // Lets go of the script side while env, a local of this test, is still alive. The told table
    // belongs to env and can still be read afterwards.
    CSharpCallLuaUtil::ClearFuncation();
    EXPECT_EQ(env.DoStringResult<std::string>("return table.concat(told, ' ')"),
              "assetbundle/told.bytes=true assetbundle/lost.bytes=false");
    EXPECT_EQ(ReadAll(Cache(key)), body);
}

// The order of the three reads matters: _loadType shows the stored value, 0 for None, while
// reading loadType settles None to 1 and stores it, so the last read of _loadType gives 1.
TEST_F(ScriptFileBindingTest, ConfigShowsItsStoredLoadMode) {
    Saroq::Config::_loadType = Saroq::Config::LoadType::None;
    LuaEnv env;
    EXPECT_EQ(env.DoStringResult<int>("return Saroq.Config._loadType"), 0);
    EXPECT_EQ(env.DoStringResult<int>("return Saroq.Config.loadType"), 1);
    EXPECT_EQ(env.DoStringResult<int>("return Saroq.Config._loadType"), 1);
}

}  // namespace
