// Assets, atlases, pools, scenes, downloads and file lists through the script API, on real bundles
// packed for the test and a download server on loopback.
#include "core/GamePoolManager.h"
#include "engine/Image.h"
#include "engine/Scene.h"
#include "lua/LuaClass.h"
#include "resources/LoadSceneInfo.h"
#include "tests/lua_api/ScriptApiFixture.h"
#include "tests/resources/BundleTestKit.h"

namespace scriptapi {
namespace {

// These calls need packed bundles and a started resource system, so the fixture builds on
// BundleFixture instead of ScriptApiTest and brings its own environment and its own Cases and Run
// helpers. SetUp writes the sources, packs them, starts the resource system and only then creates
// the script environment.
class AssetsApi : public BundleFixture {
protected:
    void SetUp() override {
        BundleFixture::SetUp();
        // Maps source paths to bundles by folder, by wildcard or by single file. At run time a
        // bundle is known by this name plus a suffix: "texts" here is "texts.assetbundle" in the
        // tests. The battle scene depends on texts, so loading it involves a second bundle.
        Src("bundles.json", R"({"version":{"Res":3,"App":1},"bundles":[
            {"name":"data","files":["GameResources/data/"]},
            {"name":"lua","files":["GameResources/LuaScripts/"]},
            {"name":"texts","files":["GameResources/texts/"]},
            {"name":"heroes","files":["GameResources/prefabs/heroes/*.prefab"]},
            {"name":"ui/atlas","files":["GameResources/ui/atlas/"]},
            {"name":"scene/battle","files":["Scene/Battle.scene"],"dependencies":["texts"]}]})");
        // Ties the short atlas name to its asset path. SetAsyncLoadSprite and
        // AtlasManager_GetAtlasPath are given only "CommonAtlas" and rely on this entry.
        Src("GameResources/data/atlasfilelist.txt",
            R"([{"name":"CommonAtlas","path":"GameResources/ui/atlas/commonatlas.spriteatlas"}])");
        Src("GameResources/LuaScripts/GameMain.bytes", "return 1");
        Src("GameResources/texts/note.txt", "a note");
        Src("GameResources/prefabs/heroes/a.prefab", R"({"children":[{"name":"bone"}]})");
        // Two 8 by 8 sprites side by side, "btn" at x 0 and "close" at x 8. Any other name, such
        // as "nothing", is a missing sprite.
        Src("GameResources/ui/atlas/commonatlas.spriteatlas",
            R"({"tag":"CommonAtlas","sprites":[{"name":"btn","rect":[0,0,8,8]},{"name":"close","rect":[8,0,8,8]}]})");
        Src("Scene/Battle.scene", R"({"roots":[{"name":"Ground"}]})");
        // All sources must be written before this point, because packing works on what is there.
        // StartUp then runs on the packed result, and the frames after it give its deferred work
        // time to finish before a script makes requests.
        Pack();
        StartUp();
        Frames(12);
        env = MakeCaseEnv();
        image = SceneObject::create("Icon")->add<Image>();
        // The lambda reads the member on each call, so scripts see the current image, and a test
        // that clears the member also changes what TestImage answers.
        LuaBindFunction(*env, "TestImage", [this] { return image; });
        env->DoString(R"lua(
            hero = 'GameResources/prefabs/heroes/a.prefab'
            note = 'GameResources/texts/note.txt'
            atlas = 'GameResources/ui/atlas/commonatlas.spriteatlas'
        )lua");
        // The server address and the storage folder are known only at run time, so they are pasted
        // into the chunk as quoted Lua strings. Neither may contain a quote or a backslash.
        env->DoString("BASE = '" + server.base() + "' PERSISTENT = '" + persistent + "/'");
    }
    // The environment goes first, so that script callbacks and references to engine objects are
    // released while the resource system behind them still exists.
    void TearDown() override {
        env.reset();
        BundleFixture::TearDown();
    }
    std::string Cases(const std::string& table) { return RunCases(*env, table); }
    void Run(const std::string& chunk) { env->DoString(chunk); }
    // Puts "return" in front of the text, so it takes a single expression such as "done" or "a and
    // b", not a statement.
    template <class T>
    T Get(const std::string& expr) {
        return env->DoStringResult<T>("return " + expr);
    }
    std::unique_ptr<LuaEnv> env;
    // Owned by its scene object, not by the fixture. A test that destroys the object must clear
    // this pointer.
    Image* image = nullptr;
};

TEST_F(AssetsApi, AssetLoadsCompletionsAndKeepSwitches) {
    // Everything is requested before a frame runs, so the completions are still pending when one
    // of them is unregistered by its id. Had that come too late, "dropped ran" would appear in the
    // list.
    Run(R"lua(
        got = {}
        id = U.LoadAssets(note, function(path, obj) got[#got + 1] = path .. '=' .. obj.text end, false, 0)
        ui = U.LoadUIAssets(note, function(path, obj) got[#got + 1] = 'ui ' .. obj.text end, false, 0)
        dropped = U.LoadAssets(note, function() got[#got + 1] = 'dropped ran' end, false, 0)
        U.UnRegisterLoadAssetCallBack(dropped)
        copy = nil
        U.InstantiateGameobject(hero, function(o) copy = o end, false, 0)
        unknown = 'not yet'
        U.LoadAssets('no/such.txt', function(path, obj) unknown = obj end, false, 0)
        U.LoadAssets(note, nil, false, 0)  -- no completion
    )lua");
    EXPECT_NE(Get<uint32_t>("id"), 0u);
    EXPECT_TRUE(Get<bool>("unknown == nil"));  // a path no bundle holds is answered at once
    // Waits for at least two entries rather than exactly two, so an unwanted third one does not
    // block the wait but shows up in the exact comparison below.
    ASSERT_TRUE(FramesUntil([&] { return Get<bool>("#got >= 2 and copy ~= nil"); }));
    // The joined text pins down the content, the order of the two completions and the absence of
    // the dropped one.
    EXPECT_EQ(Get<std::string>("table.concat(got, ',')"), "GameResources/texts/note.txt=a note,ui a note");
    EXPECT_EQ(Get<std::string>("copy.name"), "a(Clone)");
    // A row with err expects the call to raise an error containing that text: 5 stands where the
    // completion belongs, so argument 2 is blamed. The preload and keep rows depend on the rows
    // before them.
    EXPECT_EQ(Cases(R"lua({
        {"U.LoadAssetsSync(note, false).text", "a note"},
        {"U.LoadAssetsSync('no/such.txt', false)", NIL},
        {"U.CheckAssetIsExists(note)", true},
        {"U.CheckAssetIsExists('no/such.txt')", false},
        {"U.CheckAssetIsExists('')", false},
        {"U.PreLoadAssets(hero, false)"}, {"Saroq.AssetsManager.Instance():IsPreLoadAssets(hero)", true},
        {"U.ClearPreLoadAsset()"}, {"Saroq.AssetsManager.Instance():IsPreLoadAssets(hero)", false},
        -- a bundle not in memory is kept once it loads
        {"U.SetAssetBundleKeepInMemory('ui/atlas.assetbundle', true)"},
        {"Saroq.AssetsManager.Instance():IsKeepInMemory('ui/atlas.assetbundle')", true},
        {"U.SetResKeepInMemory(note, true)"},
        {"U.OpenAnsyncLoad(false)"}, {"U.OpenAnsyncLoad(true)"},
        {"U.UnLoadInvalidAsset()"},
        {"U.DeleteAssets(note, false, false)"}, {"U.DeleteUIAssets(note, false, false)"},
        {"U.LoadAssets(note, 5, false, 0)", err = "bad argument #2"},
    })lua"),
              "");
    // The keep switch of an asset is its loaded bundle's switch.
    EXPECT_TRUE(am().loadFinish.at("texts.assetbundle")->bIsKeepMemory);
    // The note lives in the texts bundle, so this one path switches the flag for everything packed
    // with it.
    Run("U.SetResKeepInMemory(note, false)");
    EXPECT_FALSE(am().loadFinish.at("texts.assetbundle")->bIsKeepMemory);
    // The pool is not ready when the call returns, since its prefab has to load first. Its entry
    // then appears under the prefab's path.
    Run("U.CreateGamePool(hero)");
    auto* pools = GamePoolManager::Instance();
    ASSERT_TRUE(
        FramesUntil([&] { return pools->dic_CachePoolManager.count(Get<std::string>("hero")) != 0; }));
}

TEST_F(AssetsApi, SpritesFromAtlasesLaterAndAtOnce) {
    // The atlas is not in memory yet, so the call answers a load id other than 0 and the image
    // stays empty. Once the atlas is held, the same call sets the sprite at once and answers 0, as
    // the table below shows.
    Run("loadId = U.SetAsyncLoadSprite('CommonAtlas', 'close', TestImage())");
    EXPECT_NE(Get<uint32_t>("loadId"), 0u);
    EXPECT_EQ(image->sprite(), nullptr);  // the sprite comes with the atlas, later
    ASSERT_TRUE(FramesUntil([&] { return image->sprite() != nullptr; }));
    EXPECT_EQ(image->sprite()->name(), "close");
    EXPECT_EQ(Get<std::string>("TestImage().sprite.name"), "close");
    // While the atlas's bundle is in memory the synchronous form serves it.
    EXPECT_EQ(Cases(R"lua({
        {"U.AtlasManager_GetAtlasPath('CommonAtlas')", "GameResources/ui/atlas/commonatlas.spriteatlas"},
        {"U.AtlasManager_GetSprite(atlas, 'btn').name", "btn"},
        {"U.AtlasManager_GetSprite(atlas, 'nothing')", NIL},
        {"U.AtlasManager_GetSprite(note, 'btn')", NIL},  -- not an atlas
        {"U.AtlasManager_GetSprite('no/such', 'btn')", NIL},
        {"U.SetAsyncLoadSprite('CommonAtlas', 'btn', TestImage())", 0},  -- held: at once
        {"TestImage().sprite.name", "btn"},
        {"U.SetAsyncLoadSprite('CommonAtlas', 'nothing', TestImage())", 0},
        {"TestImage().sprite", NIL},  -- the atlas has no such sprite
        {"U.SetAsyncLoadSprite('CommonAtlas', 'btn', 'image')", err = "bad argument #3"},
    })lua"),
              "");

    // An image destroyed while its atlas loads: the completion stops with an error, no write.
    Run("U.DeleteAssets(atlas, true, true)");
    // The unload has to be finished before the next request. With the atlas still held, the sprite
    // would be set at once and no load would be pending when the image is destroyed.
    Frames(12);
    Run("U.SetAsyncLoadSprite('CommonAtlas', 'btn', TestImage())");
    Object::destroyImmediate(image->sceneObject());
    // The component died with its scene object. Clearing the pointer keeps TestImage from handing
    // a dangling one to a script.
    image = nullptr;
    ASSERT_TRUE(FramesUntil([&] { return capture->contains(LogType::Error, "SetAsyncLoadSprite"); }));
}

TEST_F(AssetsApi, SceneLoadAndItsProgress) {
    // The manager keeps one record for the whole run; before the first load it is not done.
    EXPECT_EQ(Cases(R"lua({
        {"U.GetCurLoadSceneInfo().sceneName", ""},
        {"U.GetCurLoadScene_IsDone()", false},
        {"U.GetCurLoadScene_AllowSceneActivation()", true},  -- no engine operation yet
    })lua"),
              "");
    // The completion counts its calls, so the test can tell "not yet" from "done" while it holds
    // the load back.
    Run("done = 0 U.LoadScene('Battle', false, function() done = done + 1 end, LoadSceneMode.Single)");
    // The record takes the new name within the call itself, before any frame has run, so a script
    // can poll the progress straight away.
    EXPECT_TRUE(Get<bool>("U.GetCurLoadSceneInfo().sceneName == 'Battle'"));
    EXPECT_TRUE(Get<bool>("U.GetCurLoadScene_Progress() < 1 and not U.GetCurLoadScene_IsDone()"));
    // The engine operation appears only some frames into the load. Until then there is nothing on
    // which activation could be held back.
    ASSERT_TRUE(FramesUntil([&] { return Get<bool>("U.GetCurLoadSceneInfo().asyncOperation ~= nil"); }));
    EXPECT_TRUE(Get<bool>("U.GetCurLoadScene_AllowSceneActivation()"));
    Run("U.GetCurLoadSceneInfo().asyncOperation.allowSceneActivation = false");
    EXPECT_FALSE(Get<bool>("U.GetCurLoadScene_AllowSceneActivation()"));
    // With activation held, further frames must not complete the load: done stays 0 here and
    // reaches 1 only after the flag is set back to true.
    Frames(5);
    EXPECT_EQ(Get<int>("done"), 0);
    Run("U.GetCurLoadSceneInfo().asyncOperation.allowSceneActivation = true");
    ASSERT_TRUE(FramesUntil([&] { return Get<int>("done") == 1; }));
    EXPECT_TRUE(Get<bool>("U.GetCurLoadScene_IsDone() and U.GetCurLoadScene_Progress() == 1"));
    EXPECT_EQ(Scene::active()->name(), "Battle");
    Run("U.UnLoadScene('Battle')");
    // Without a record (a replacement may answer none) nothing is left to wait for.
    Run("require('patch').replace('Saroq.AssetsManager', 'GetCurLoadSceneInfo', function() return nil end)");
    // The three polling calls must cope with a nil record. They answer finished values, so a
    // script that loops until the scene is done comes to an end.
    EXPECT_EQ(Cases(R"lua({
        {"U.GetCurLoadSceneInfo()", NIL},
        {"U.GetCurLoadScene_Progress()", 1.0},
        {"U.GetCurLoadScene_IsDone()", true},
        {"U.GetCurLoadScene_AllowSceneActivation()", true},
    })lua"),
              "");
    // The replacement is a function of this environment, so the built-in body is put back before
    // the environment goes away.
    Run("require('patch').restore('Saroq.AssetsManager', 'GetCurLoadSceneInfo')");
}

TEST_F(AssetsApi, DownloadsSwitchesAndFileLists) {
    server.Serve("web/a.txt", "downloaded");
    server.Serve("web/b.txt", "second");
    // The stalled reply keeps one transfer open until ReleaseStalls, which leaves time to observe
    // it while it runs.
    server.Stall("web/slow.txt", "slow body", 2);
    // The slow completion is kept in a local because unregistering needs the same function value
    // that was registered; the URL alone does not name it.
    Run(R"lua(
        answers = {}
        U.LoadWebAssets(BASE .. 'web/a.txt', function(url, v) answers.a = v end, 0, false, false)
        U.LoadWebAssetsWithTimeOut(BASE .. 'web/b.txt', function(url, v) answers.b = v end, 0, false, false, 5)
        slowCalls = 0
        local slow = function() slowCalls = slowCalls + 1 end
        U.LoadWebAssets(BASE .. 'web/slow.txt', slow, 0, false, false)
        U.UnRegisterLoadWebCallBack(BASE .. 'web/slow.txt', slow)
    )lua");
    // The limit is raised because these answers come over a real socket, which takes more frames
    // than a load from a local bundle.
    ASSERT_TRUE(FramesUntil([&] { return Get<bool>("answers.a ~= nil and answers.b ~= nil"); }, 2000));
    EXPECT_EQ(Get<std::string>("answers.a"), "downloaded");
    EXPECT_EQ(Get<std::string>("answers.b"), "second");
    // The stalled transfer counts its bytes while it runs.
    ASSERT_TRUE(FramesUntil([&] { return Get<bool>("U.GetDownloadDataSize() > 0"); }, 2000));
    // The zero count below means something only after the slow transfer had its chance to finish,
    // so it is released and given frames first.
    server.ReleaseStalls();
    Frames(30);
    EXPECT_EQ(Get<int>("slowCalls"), 0);
    // Each setter is read back through the LoadManager field it writes. The file list calls answer
    // whether the text could be parsed: an empty array is a valid list and gives true, while text
    // that is not JSON gives false.
    EXPECT_EQ(Cases(R"lua({
        {"U.SetDownloadTimeOut(7.5)"}, {"Saroq.LoadManager.Instance().timeOut", 7.5},
        {"U.SetOpenABRequest(false)"}, {"Saroq.LoadManager.Instance().bOpenABRequest", false},
        {"U.SetOpenDownloadThread(true)"}, {"Saroq.LoadManager.Instance().bOpenDownloadThread", true},
        {"U.SetOpenFileInfoThread(true)"}, {"Saroq.LoadManager.Instance().bOpenFileInfoThread", true},
        {"U.SetDownloadSpeed(2048)"}, {"Saroq.LoadManager.Instance().fDownloadSpeed", 2048},
        {"U.OpenLMAnsyncLoad(false)"}, {"Saroq.LoadManager.Instance().bOpenAnsyncLoad", false},
        {"U.OpenLMAnsyncLoad(true)"},
        {"U.DeleteWebAssets(BASE .. 'web/a.txt')"},
        {"U.ClearAllDownloadTask()"},
        {"U.ConversionLocalFileList('not json')", false},
        {"U.ConversionServerFileList('[{\"path\":\"x.txt\",\"md5\":\"0\",\"bLocal\":false,\"size\":1,\"bMainAsset\":false}]')", true},
        {"U.ConversionLocalFileList('[]')", true},
    })lua"),
              "");
}

}  // namespace
}  // namespace scriptapi
