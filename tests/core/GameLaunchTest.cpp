// The start-up chain end to end on real bundles packed from the demo pack's sources.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <thread>

#include "core/ClassObjPool.h"
#include "core/GameLaunch.h"
#include "core/StartupBindings.h"
#include "engine/Application.h"
#include "engine/Camera.h"
#include "engine/Canvas.h"
#include "engine/FishEyeFilter.h"
#include "engine/RectTransform.h"
#include "engine/Scene.h"
#include "engine/SceneObject.h"
#include "engine/Time.h"
#include "lua_api/LuaCallCoreUtilBindings.h"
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
        StartupBindings::Register();
        LuaCallCoreUtilBindings::Register();  // the demo's entry script starts the managers through it
    }
    void TearDown() override {
        // The asset records go back to their pools, which are then freed.
        if (Saroq::AssetsManager::isCreate()) Saroq::AssetsManager::Instance()->Clear();
        ClassObjPoolBase::Dispose();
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
    // The atlas manager holds the demo's interface root with its canvas, camera and filter.
    const Saroq::AtlasManager* atlas = Saroq::AtlasManager::Instance();
    EXPECT_NE(atlas->uiRoot.get(), nullptr);
    EXPECT_NE(atlas->canvasTrs.get(), nullptr);
    ASSERT_NE(atlas->uiCanvas.get(), nullptr);
    ASSERT_NE(atlas->uiCamera.get(), nullptr);
    EXPECT_EQ(atlas->uiCanvas->camera(), atlas->uiCamera.get());
    ASSERT_NE(atlas->fishEye.get(), nullptr);
    EXPECT_EQ(atlas->fishEye->distortion(), FishEyeFilter::kNoDistortion);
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
    // The script bundle is listed in the package's file list but its file is gone.
    Pack();
    ASSERT_TRUE(fs::remove(streaming + "/android/assetbundle/lua.assetbundle"));
    Launch();
    ASSERT_TRUE(
        FramesUntil([] { return LuaManager::HasInstance() && LuaManager::Instance()->HasGameStart; }));
    EXPECT_GE(Errors("Load lua script failed : Assets/GameResources/LuaScripts/GameMain.bytes"), 1u);
    EXPECT_GE(Errors("LuaBridge exception : "), 2u);  // the entry and the hot-patch require, Start
    EXPECT_FALSE(LuaManager::Instance()->luaUpdater->luaUpdate.IsValid());
    // Repaired once: the list is written at once with a digest that never matches, and the
    // application quits one real second later.
    EXPECT_EQ(Errors("开始修复：lua"), 1u);
    auto listText = [&] {
        std::ifstream f(persistent + "/local_assetslist.json");
        return std::string((std::istreambuf_iterator<char>(f)), {});
    };
    ASSERT_TRUE(FramesUntil([&] { return listText().find("abcdefg") != std::string::npos; }));
    const double t0 = Time::realtimeSinceStartupAsDouble();
    ASSERT_TRUE(FramesUntil([] { return Application::quitRequested(); }));
    EXPECT_GE(Time::realtimeSinceStartupAsDouble() - t0, 0.9);
}

TEST_F(GameLaunchTest, ReloadReplacesTheEnvironmentAndRestartsInItsOwnOrder) {
    Pack();
    Launch();
    ASSERT_TRUE(
        FramesUntil([] { return LuaManager::HasInstance() && LuaManager::Instance()->HasGameStart; }));
    EXPECT_TRUE(Eval<bool>("GameMain.hotfixAtStart"));  // start-up: hot patch before Start
    LuaEnv* oldEnv = LuaManager::Instance()->GetLuaEnv();
    LuaFunction oldUpdate = oldEnv->GetGlobalFunction("Update");
    ASSERT_TRUE(oldUpdate.IsValid());
    Saroq::SoundManager* oldSound = Saroq::SoundManager::Instance();

    Saroq::GlobalUpdateManager::Instance()->ReloadGame();
    ASSERT_TRUE(FramesUntil([&] {
        return LuaManager::Instance()->GetLuaEnv() != oldEnv && LuaManager::Instance()->HasGameStart;
    }));
    EXPECT_FALSE(oldUpdate.IsValid());
    EXPECT_TRUE(oldEnv->IsDisposed());
    EXPECT_TRUE(Eval<bool>("GameMain.started"));
    EXPECT_FALSE(Eval<bool>("GameMain.hotfixAtStart"));  // reload: Start before the hot patch
    EXPECT_TRUE(Eval<bool>("HotfixMain.started"));
    EXPECT_TRUE(Saroq::SoundManager::Instance()->IsInitStartUp);
    EXPECT_NE(Saroq::SoundManager::Instance(), oldSound);
    EXPECT_EQ(LuaManager::Instance()->luaUpdater->luaUpdate.Env(), LuaManager::Instance()->GetLuaEnv());
    EXPECT_EQ(Errors("LuaBridge"), 0u);
}

}  // namespace

namespace {

TEST_F(GameLaunchTest, YieldTimeWaitsScaledSecondsBetweenHotfixAndStart) {
    Pack();
    GameLaunch* launch = Launch();
    launch->yieldTime = 2;
    ASSERT_TRUE(FramesUntil([] { return LuaManager::HasInstance() && LuaManager::Instance()->GetLuaEnv(); }));
    ASSERT_TRUE(Eval<bool>("HotfixMain.started"));
    EXPECT_FALSE(LuaManager::Instance()->HasGameStart);
    EXPECT_FALSE(Saroq::SoundManager::HasInstance() && Saroq::SoundManager::Instance()->IsInitStartUp);
    const float t0 = Time::time();
    ASSERT_TRUE(FramesUntil([] { return LuaManager::Instance()->HasGameStart; }));
    EXPECT_GE(Time::time() - t0, 2.0f - 1e-4f);
    EXPECT_LT(Time::time() - t0, 2.0f + 1 / 30.f + 1e-4f);
    EXPECT_TRUE(Saroq::SoundManager::Instance()->IsInitStartUp);  // in that same step
}

}  // namespace
