// The asset manager from scripts, on real bundles: loads with completions and callback ids, load
// handles, instantiation, scene loads, and the replacement slots that pass or answer handles.
#include "engine/Scene.h"
#include "engine/SceneObject.h"
#include "engine/TextAsset.h"
#include "lua/LuaEnv.h"
#include "model_format/XFileAssetManager.h"
#include "resources/AssetsManagerBindings.h"
#include "resources/LoadSceneInfo.h"
#include "resources/ResourceBindings.h"
#include "tests/resources/BundleTestKit.h"

using Saroq::AssetsManager;

namespace {

class ScriptAssetsManagerTest : public BundleFixture {
protected:
    void SetUp() override {
        BundleFixture::SetUp();
        ResourceBindings::Register();
        AssetsManagerBindings::Register();
        Src("bundles.json", R"({"version":{"Res":3,"App":1},"bundles":[
            {"name":"data","files":["GameResources/data/"]},
            {"name":"lua","files":["GameResources/LuaScripts/"]},
            {"name":"texts","files":["GameResources/texts/"]},
            {"name":"heroes","files":["GameResources/prefabs/heroes/*.prefab"]},
            {"name":"scene/battle","files":["Scene/Battle.scene"],"dependencies":["texts"]}]})");
        Src("GameResources/data/atlasfilelist.txt", "[]");
        Src("GameResources/LuaScripts/GameMain.bytes", "return 1");
        Src("GameResources/texts/note.txt", "a note");
        Src("GameResources/prefabs/heroes/a.prefab", R"({"children":[{"name":"bone"}]})");
        Src("Scene/Battle.scene", R"({"roots":[{"name":"Ground"}]})");
        Pack();
        StartUp();
        Frames(12);
        env = std::make_unique<LuaEnv>();
        env->DoString(R"(
            am = Saroq.AssetsManager.Instance()
            hero = 'GameResources/prefabs/heroes/a.prefab'
            note = 'GameResources/texts/note.txt'
        )");
    }
    void TearDown() override {
        env.reset();
        BundleFixture::TearDown();
    }
    void Run(const std::string& chunk) { env->DoString(chunk); }
    template <class T>
    T Get(const std::string& expr) {
        return env->DoStringResult<T>("return " + expr);
    }
    std::string Error(const std::function<void()>& f) {
        try {
            f();
        } catch (const LuaException& e) {
            return e.message();
        }
        return "no error";
    }
    std::unique_ptr<LuaEnv> env;
};

TEST_F(ScriptAssetsManagerTest, LoadsWithCompletionsIdsCancellationAndHandles) {
    Run(R"(
        got = {}
        id = am:LoadAssets(hero, function(path, obj) got[#got + 1] = path .. '=' .. obj.name end, false, 0, true)
        cancelled = am:LoadAssets(hero, function() got[#got + 1] = 'cancelled ran' end)
        am:UnRegisterLoadAssetCallBack(cancelled)
        h = am:AsyncLoadAssets(note)             -- held by the script alone
        missing = am:AsyncLoadAssets('no/such.txt')
        unknown = 0
        am:LoadAssets('no/such.txt', function(path, obj) unknown = obj == nil and 1 or 2 end)
    )");
    EXPECT_NE(Get<uint32_t>("id"), 0u);
    EXPECT_NE(Get<uint32_t>("cancelled"), Get<uint32_t>("id"));
    // A path with no bundle: answered at once, with nil; its handle is already done.
    EXPECT_EQ(Get<int>("unknown"), 1);
    EXPECT_TRUE(Get<bool>("missing.isDone and missing.progress == 1 and missing.asset == nil"));
    EXPECT_FALSE(Get<bool>("h.isDone"));
    ASSERT_TRUE(FramesUntil([&] {
        env->FullGc();
        return Get<bool>("#got > 0 and h.isDone");
    }));
    Frames(2);
    EXPECT_EQ(Get<std::string>("table.concat(got, ',')"), "GameResources/prefabs/heroes/a.prefab=a");
    EXPECT_EQ(Get<std::string>("h.asset.text"), "a note");
    EXPECT_TRUE(Get<bool>("h.Current == h.asset and h.progress == 1"));
    // While the bundle is in memory the synchronous load serves it.
    EXPECT_EQ(Get<std::string>("am:LoadAssetsSync(note, false).text"), "a note");
    EXPECT_EQ(Get<std::string>("table.concat(am:GetAssetBundleNames(note, true), ',')"), "texts.assetbundle");
    EXPECT_TRUE(
        Get<bool>("am:GetAssetBundleNames('no/such', true) == nil and am:GetAssetBundleName('x') == nil"));
    // The ten-frame hold ends and unloads the asset: the script's boxes read nil, the handle stays.
    Frames(12);
    EXPECT_TRUE(Get<bool>("h.isDone and h.asset == nil"));
}

TEST_F(ScriptAssetsManagerTest, InstantiationCopiesTheTemplateAndTheModelRoadDeliversThroughIds) {
    Run(R"(
        copies = {}
        id = am:InstantiateGameobject(hero, function(o) copies[#copies + 1] = o end, false, 0)
        dropped = am:InstantiateGameobject(hero, function(o) copies[#copies + 1] = 'dropped' end, false, 0)
        am:UnRegisterLoadAssetCallBack(dropped)
    )");
    ASSERT_TRUE(FramesUntil([&] { return Get<int>("#copies") > 0; }));
    Frames(3);
    EXPECT_EQ(Get<int>("#copies"), 1);
    EXPECT_EQ(Get<std::string>("copies[1].name"), "a(Clone)");
    EXPECT_TRUE(Get<bool>("copies[1].activeSelf"));
    SceneObject* copy = SceneObject::find("a(Clone)");
    ASSERT_NE(copy, nullptr);

    // The model-file road: the loader registers the request and answers later through its id.
    // The scripts own the switch; the redirect reads the loader's.
    Saroq::XFileAssetManager* xfiles = Saroq::XFileAssetManager::Instance();
    Run("xf = Saroq.XFileAssetManager.Instance() xf.IsOpenReadXFile = true");
    EXPECT_TRUE(xfiles->IsOpenReadXFile);
    EXPECT_EQ(Get<std::string>("xf.XFileRoot.sceneObject.name"), "XFileAssetManager");
    Run("model = nil modelId = am:InstantiateGameobject(hero, function(o) model = o end, true, 0)");
    Run("xf.IsOpenReadXFile = false");
    ASSERT_EQ(xfiles->dic_waitLoadFile["xmodel/heroes/a.x2"].size(), 1u);
    EXPECT_EQ(Get<uint32_t>("modelId"), xfiles->dic_waitLoadFile["xmodel/heroes/a.x2"][0]);
    Run("am:InistanceXFileCallBack(copies[1], modelId)");
    EXPECT_EQ(Get<std::string>("model.name"), "a(Clone)(Clone)");
    Run("model = 'untouched' am:InistanceXFileCallBack(copies[1], modelId)");  // answered once
    EXPECT_EQ(Get<std::string>("model"), "untouched");

    // The copy is the caller's: destroying it from the script makes every box read nil.
    Run("copies[1]:Destroy()");
    Frames(1);
    EXPECT_TRUE(Get<bool>("copies[1].name == nil"));
}

TEST_F(ScriptAssetsManagerTest, SceneLoadsWithCompletionAndTheRecord) {
    Run(R"(
        done = 0
        am:LoadScene('Battle', LoadSceneMode.Single, function() done = done + 1 end)
        info = am:GetCurLoadSceneInfo()
    )");
    EXPECT_EQ(Get<std::string>("info.sceneName"), "Battle");
    EXPECT_EQ(Get<std::string>("table.concat(info.dependsABName, ',')"),
              "assetbundle/scene/battle.assetbundle,assetbundle/texts.assetbundle");
    EXPECT_TRUE(Get<bool>("not info.isDone and info.progress < 1 and not am:GetCurLoadScene_IsDone()"));
    ASSERT_TRUE(FramesUntil([&] { return Get<int>("done") > 0; }));
    EXPECT_TRUE(Get<bool>("info.isDone and info.progress == 1 and info.asyncOperation == nil"));
    EXPECT_EQ(Get<float>("am:GetCurLoadScene_Progress()"), 1.0f);
    EXPECT_EQ(Scene::active()->name(), "Battle");
    EXPECT_NE(SceneObject::find("Ground"), nullptr);

    Run("am:LoadScene('Battle', false, function() done = done + 1 end, LoadSceneMode.Additive)");
    ASSERT_TRUE(FramesUntil([&] { return Get<int>("done") > 1; }));
    Run("am:LoadBattleScene('Battle', LoadSceneMode.Additive, function() done = done + 1 end)");
    ASSERT_TRUE(FramesUntil([&] { return Get<int>("done") > 2; }));
    EXPECT_EQ(Scene::loaded().size(), 3u);
    Run("am:UnLoadScene('Battle')");

    // A scene without a bundle has no bundle keys, and the engine's load runs all the same.
    Run("am:LoadScene('Nowhere', LoadSceneMode.Additive, function() done = done + 1 end)");
    EXPECT_TRUE(Get<bool>("info.sceneName == 'Nowhere' and info.dependsABName == nil"));
    ASSERT_TRUE(FramesUntil([&] { return Get<int>("done") > 3; }));
}

// A script that sees the engine's scene operation can still hold its activation back.
TEST_F(ScriptAssetsManagerTest, SceneActivationCanBeHeldBack) {
    Run(R"(
        done = 0
        am:LoadScene('Battle', LoadSceneMode.Single, function() done = done + 1 end)
        info = am:GetCurLoadSceneInfo()
    )");
    ASSERT_TRUE(FramesUntil([&] { return Get<bool>("info.asyncOperation ~= nil"); }));
    Run("op = info.asyncOperation op.allowSceneActivation = false");
    Frames(5);
    EXPECT_EQ(Get<int>("done"), 0);
    EXPECT_TRUE(Get<bool>("not info.isDone and math.abs(op.progress - 0.9) < 1e-6 and not op.isDone"));
    EXPECT_NE(Scene::active()->name(), "Battle");
    Run("op.allowSceneActivation = true");
    ASSERT_TRUE(FramesUntil([&] { return Get<int>("done") > 0; }));
    EXPECT_EQ(Scene::active()->name(), "Battle");
}

TEST_F(ScriptAssetsManagerTest, AsyncLoadAssetsReplacementAnswersAHandleNilOrAnError) {
    Run(R"(
        kept = am:AsyncLoadAssets(note)
        other = Saroq.LoadManager.Instance():AsyncLoadAssets('x.txt')
        asked = {}
        require('patch').replace('Saroq.AssetsManager', 'AsyncLoadAssets', function(self, name)
            asked[#asked + 1] = name
            if name == 'kept' then return kept end
            if name == 'other' then return other end
        end)
    )");
    std::shared_ptr<Saroq::AssetsAsyncOperation> h = am().AsyncLoadAssets("kept");
    EXPECT_TRUE(Get<bool>("#asked == 1 and asked[1] == 'kept'"));
    ASSERT_TRUE(h);
    EXPECT_EQ(h->path, "GameResources/texts/note.txt");  // the script's own handle
    ASSERT_TRUE(FramesUntil([&] { return h->isDone(); }));
    EXPECT_EQ(dynamic_cast<TextAsset*>(h->asset())->text(), "a note");
    // nil: a handle that is already done, with no result.
    std::shared_ptr<Saroq::AssetsAsyncOperation> none = am().AsyncLoadAssets("nothing");
    ASSERT_TRUE(none);
    EXPECT_TRUE(none->isDone());
    EXPECT_EQ(none->asset(), nullptr);
    // A handle of the other kind is an error in the caller.
    EXPECT_NE(Error([&] {
                  am().AsyncLoadAssets("other");
              }).find("AssetsAsyncOperation expected, got LoadAsyncOperation"),
              std::string::npos)
        << Error([&] { am().AsyncLoadAssets("other"); });
    // The scripts' own call goes through the replacement too.
    EXPECT_TRUE(Get<bool>("am:AsyncLoadAssets('kept') == kept"));

    // A start-up load whose handles are all nil runs to its end and reports what it lacks.
    Run("require('patch').replace('Saroq.AssetsManager', 'AsyncLoadAssets', function() end)");
    StartUp();
    EXPECT_TRUE(Logged("fileList load Error"));
}

TEST_F(ScriptAssetsManagerTest, SceneSlotsPassTheCallbackTheModeAndTheEngineOperation) {
    int done = 0;
    Run(R"(
        calls = {}
        local patch = require('patch')
        patch.replace('Saroq.AssetsManager', 'LoadScene_mode', function(self, name, mode, cb)
            calls[#calls + 1] = 'mode ' .. name .. ' ' .. mode
            cb()
        end)
        patch.replace('Saroq.AssetsManager', 'LoadScene', function(self, name, battle, cb, mode)
            calls[#calls + 1] = 'full ' .. name .. ' ' .. tostring(battle) .. ' ' .. mode
            cb()
        end)
    )");
    am().LoadScene("X", LoadSceneMode::Additive, [&] { ++done; });
    am().LoadBattleScene("Y", LoadSceneMode::Single, [&] { ++done; });  // not replaced: reaches the full form
    EXPECT_EQ(done, 2);
    EXPECT_EQ(Get<std::string>("table.concat(calls, ',')"), "mode X 1,full Y true 0");

    // The completion slot gets the engine operation; until the script runs the built-in body the
    // record stays open.
    Run(R"(
        local patch = require('patch')
        patch.restore('Saroq.AssetsManager', 'LoadScene_mode')
        patch.restore('Saroq.AssetsManager', 'LoadScene')
        patch.replace('Saroq.AssetsManager', 'LoadSceneCallBack', function(self, op)
            completed = op
            op.allowSceneActivation = false
            seen = tostring(op.isDone) .. ' ' .. op.progress .. ' ' .. tostring(op.allowSceneActivation)
        end)
    )");
    am().LoadScene("Battle", LoadSceneMode::Single, [&] { ++done; });
    ASSERT_TRUE(FramesUntil([&] { return Get<bool>("completed ~= nil"); }));
    EXPECT_EQ(Get<std::string>("seen"), "true 1.0 false");
    Frames(2);
    EXPECT_FALSE(am().GetCurLoadSceneInfo()->isDone);
    EXPECT_EQ(done, 2);
    Run("require('patch').restore('Saroq.AssetsManager', 'LoadSceneCallBack') "
        "am:LoadSceneCallBack(completed)");
    EXPECT_TRUE(am().GetCurLoadSceneInfo()->isDone);
    EXPECT_EQ(done, 3);
    // The record let go of the operation, and so did the engine: the script's box reads nil.
    EXPECT_TRUE(Get<bool>("completed.isDone == nil"));

    // The record slot answers the record the script holds, or nil (no scene load).
    Run(R"(
        record = am:GetCurLoadSceneInfo()
        require('patch').replace('Saroq.AssetsManager', 'GetCurLoadSceneInfo', function(self)
            if answer then return record end
        end)
    )");
    EXPECT_EQ(am().GetCurLoadSceneInfo(), nullptr);
    // No scene load leaves nothing to wait for.
    EXPECT_TRUE(Get<bool>("am:GetCurLoadScene_IsDone()"));
    EXPECT_EQ(Get<float>("am:GetCurLoadScene_Progress()"), 1.0f);
    Run("answer = true");
    EXPECT_EQ(am().GetCurLoadSceneInfo(), am().currentSceneInfo.get());
    EXPECT_TRUE(Get<bool>("am:GetCurLoadScene_IsDone()"));
}

}  // namespace
