// The start-up chain end to end on real bundles packed from the demo pack's sources.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <thread>

#include "core/GameLaunch.h"
#include "engine/Scene.h"
#include "engine/SceneObject.h"
#include "platform/SoundManager.h"
#include "resources/AssetsManager.h"
#include "resources/AtlasManager.h"
#include "resources/CacheFileHelper.h"
#include "resources/Config.h"
#include "resources/FileCacheHelper.h"
#include "resources/LoadManager.h"
#include "tests/core/LuaHostFixture.h"
#include "tests/resources/TempDir.h"
#include "tools/lib-bundlepack/BundlePacker.h"

namespace {

namespace fs = std::filesystem;

class GameLaunchTest : public LuaHostFixture {
protected:
    TempDir root;
    std::string src, streaming, persistent;

    void SetUp() override {
        LuaHostFixture::SetUp();
        LuaManager::SetScriptSource(nullptr);  // the script bundle
        src = root / "src";
        streaming = root / "pkg";
        persistent = root / "data";
        fs::copy(std::string(GC_FIXTURES_DIR) + "/../../demo", src, fs::copy_options::recursive);
        fs::create_directories(persistent);
        Saroq::Config::SetDeviceRoots(streaming, persistent);
        Saroq::Config::setLoadType(Saroq::Config::LoadType::Asynch);
        Client::Register();
    }
    void TearDown() override {
        if (Saroq::SoundManager::HasInstance()) Saroq::SoundManager::Instance()->Destroy();
        if (Saroq::CacheFileHelper::HasInstance()) Saroq::CacheFileHelper::Instance()->Destory();
        LuaHostFixture::TearDown();
        FileCacheHelper::OnApplicationQuit();
        Saroq::LoadManager::engineAssets = {};
        Saroq::Config::setLoadType(Saroq::Config::LoadType::None);
    }
    void Pack() {
        auto r = BundlePacker::Pack(src, streaming + "/android");
        ASSERT_TRUE(r.ok) << r.error;
    }
    // Frames of 1/30 s until cond holds (at most 300).
    bool FramesUntil(const std::function<bool()>& cond) {
        for (int i = 0; i < 1000 && !cond(); ++i) {
            FrameLoop::step(1 / 30.f);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return cond();
    }
    GameLaunch* Launch() { return SceneObject::create("GameLaunch")->add<GameLaunch>(); }
};

TEST_F(GameLaunchTest, DemoPackBootsToGameMainStart) {
    Pack();
    Launch();
    EXPECT_FALSE(Saroq::GlobalUpdateManager::IsCreated());
    FrameLoop::step(1 / 30.f);  // the file system is tested only at the end of the first frame
    ASSERT_TRUE(
        FramesUntil([] { return LuaManager::HasInstance() && LuaManager::Instance()->HasGameStart; }));
    EXPECT_TRUE(Saroq::GlobalUpdateManager::IsCreated());
    EXPECT_TRUE(Eval<bool>("GameMain.started"));
    EXPECT_TRUE(Eval<bool>("HotfixMain.started"));
    EXPECT_TRUE(Saroq::SoundManager::Instance()->IsInitStartUp);
    EXPECT_NE(Client::instance(), nullptr);
    EXPECT_EQ(Errors("LuaBridge"), 0u);
    // The hooks run from the frame hub.
    int before = Eval<int>("GameMain.frames");
    FrameLoop::step(1 / 30.f);
    EXPECT_EQ(Eval<int>("GameMain.frames"), before + 1);
}

TEST_F(GameLaunchTest, EntryScriptThatRaisesStillStartsHotfixAndTriesStart) {
    {
        std::ofstream f(src + "/GameResources/LuaScripts/GameMain.bytes", std::ios::app);
        f << "\nerror('entry broke')\n";
    }
    Pack();
    Launch();
    ASSERT_TRUE(
        FramesUntil([] { return LuaManager::HasInstance() && LuaManager::Instance()->HasGameStart; }));
    EXPECT_EQ(Errors("entry broke"), 1u);
    EXPECT_TRUE(Eval<bool>("HotfixMain.started"));
    EXPECT_TRUE(Eval<bool>("GameMain.started"));  // Start was defined before the error
    EXPECT_TRUE(LuaManager::Instance()->luaUpdater->luaUpdate.IsValid());
}

TEST_F(GameLaunchTest, MissingScriptBundleLogsTheLoaderErrorAndGoesOn) {
    // A recipe without the script bundle.
    fs::remove_all(src + "/GameResources/LuaScripts");
    std::ifstream in(src + "/bundles.json");
    std::string recipe((std::istreambuf_iterator<char>(in)), {});
    in.close();
    auto at = recipe.find("    {\"name\": \"lua\"");
    ASSERT_NE(at, std::string::npos);
    recipe.erase(at, recipe.find('\n', at) - at + 1);
    std::ofstream(src + "/bundles.json") << recipe;
    Pack();
    Launch();
    ASSERT_TRUE(
        FramesUntil([] { return LuaManager::HasInstance() && LuaManager::Instance()->HasGameStart; }));
    EXPECT_GE(Errors("Load lua script failed : Assets/GameResources/LuaScripts/GameMain.bytes"), 1u);
    EXPECT_GE(Errors("LuaBridge exception : "), 2u);  // the entry and the hot-patch require, Start
    EXPECT_FALSE(LuaManager::Instance()->luaUpdater->luaUpdate.IsValid());
}

}  // namespace
