/*
 * Drives the asset manager against bundles packed from small source texts, and judges it by bundle
 * counts, asset records and log entries. A request goes in, frames are stepped until its callback
 * answers, and more frames then let the temporary hold run out before counts are read. StartUp
 * comes before the requests, because it loads the manifest and file list that lead from a path to
 * its bundle and dependencies. The later tests replace manager operations with Lua functions and
 * check which slot a call passes through and what comes back.
 */
#include "engine/AssetBundle.h"
#include "engine/Camera.h"
#include "engine/Canvas.h"
#include "engine/FishEyeFilter.h"
#include "engine/RectTransform.h"
#include "engine/Scene.h"
#include "engine/SceneObject.h"
#include "engine/Shader.h"
#include "engine/SpriteAtlas.h"
#include "engine/TextAsset.h"
#include "engine/Transform.h"
#include "model_format/XFileAssetManager.h"
#include "resources/LoadSceneInfo.h"
#include "tests/resources/BundleTestKit.h"
#include "tools/lib-bundlepack/BundleWriter.h"

using Saroq::AssetsManager;
using Saroq::AtlasManager;

namespace {

// Both hero prefabs use red.mat, and red.mat uses the shader Game/Unlit. The heroes bundle
// therefore needs mats directly and shader/shader through it, the chain that most count checks
// follow. In those checks a BundleCount of -1 means the bundle is not in memory, while 0 means it
// is loaded with nobody using it.
class BundleAssetsManagerTest : public BundleFixture {
protected:
    const std::string ext = ".assetbundle";
    const std::string heroA = "GameResources/prefabs/heroes/a.prefab";
    const std::string heroB = "GameResources/prefabs/heroes/b.prefab";

    void SetUp() override {
        BundleFixture::SetUp();
        // An entry of files can be a folder, a pattern or a single file. The atlas folder also
        // covers the low/ subfolder, so both versions of the atlas land in one bundle. The scene's
        // text refers to no material, so its dependency on mats is declared by hand.
        Src("bundles.json", R"({"version":{"Res":3,"App":1},"bundles":[
            {"name":"shader/shader","files":["GameResources/shader/"]},
            {"name":"data","files":["GameResources/data/"]},
            {"name":"lua","files":["GameResources/LuaScripts/"]},
            {"name":"mats","files":["GameResources/mats/"]},
            {"name":"prefabs/other","files":["GameResources/prefabs/other/"]},
            {"name":"heroes","files":["GameResources/prefabs/heroes/*.prefab"]},
            {"name":"ui/atlas/commonatlas","files":["GameResources/ui/atlas/"]},
            {"name":"scene/battle","files":["Scene/Battle.scene"],"dependencies":["mats"]}]})");
        Src("GameResources/shader/unlit.shader",
            R"({"name":"Game/Unlit","properties":[{"name":"_Color","type":"Color"}]})");
        Src("GameResources/shader/shader.shadervariants",
            R"({"variants":[{"shader":"Game/Unlit","keywords":["FOG"]}]})");
        // The two names are equal once case is ignored. If the later entry replaced the earlier
        // one, the look-up would return "second" instead of the atlas path.
        Src("GameResources/data/atlasfilelist.txt",
            R"([{"name":"CommonAtlas","path":"GameResources/ui/atlas/common/commonatlas.spriteatlas"},)"
            R"({"name":"commonatlas","path":"second"}])");
        Src("GameResources/LuaScripts/GameMain.bytes", "return 1");
        Src("GameResources/mats/red.mat", R"({"shader":"Game/Unlit","colors":{"_Color":[1,0,0,1]}})");
        // Both anchors sit at the same corner, so the canvas size is sizeDelta alone, 1280 by 720,
        // whatever its parent measures. Mask 32 is bit 5, which matches layer 5, and an
        // orthographic half-height of 360 spans the 720. The canvas names its camera by reference,
        // so a copy has to point at its own camera.
        Src("GameResources/prefabs/other/UIRoot.prefab", R"({"children":[
            {"name":"Canvas","layer":5,"components":[
                {"type":"RectTransform","anchorMin":[0,0],"anchorMax":[0,0],"anchoredPosition":[640,360],
                 "sizeDelta":[1280,720]},
                {"type":"Canvas","renderMode":"ScreenSpaceCamera","camera":{"ref":"UICamera"}}]},
            {"name":"UICamera","layer":5,"components":[
                {"type":"Camera","orthographic":true,"orthographicSize":360,"cullingMask":32},
                {"type":"FishEyeFilter","distortion":0.6}]}]})");
        Src("GameResources/prefabs/other/Client.prefab", R"({"layer":8})");
        // One text serves both heroes, so each of them alone is enough to need the mats bundle.
        const char* hero = R"({"children":[{"name":"bone"}],
            "components":[{"type":"Tint","material":{"asset":"GameResources/mats/red.mat"}}]})";
        Src("GameResources/prefabs/heroes/a.prefab", hero);
        Src("GameResources/prefabs/heroes/b.prefab", hero);
        Src("GameResources/ui/atlas/common/commonatlas.spriteatlas",
            R"({"tag":"CommonAtlas","sprites":[{"name":"btn","rect":[0,0,8,8]}]})");
        // Same tag and file name as the normal atlas, one folder deeper. Only the sprite name
        // differs, and that is how a test tells which of the two was loaded.
        Src("GameResources/ui/atlas/low/common/commonatlas.spriteatlas",
            R"({"tag":"CommonAtlas","sprites":[{"name":"btn_low","rect":[0,0,4,4]}]})");
        Src("Scene/Battle.scene", R"({"roots":[{"name":"Ground"},{"name":"Sky","active":false}]})");
        // Packs the sources written above, so a new source belongs before this call.
        Pack();
    }

    // What a load callback delivered. The call count separates a request answered with null from
    // one not answered yet; the asset pointer alone is null in both cases.
    struct Answer {
        int calls = 0;
        Object* asset = nullptr;
        std::vector<int> order;
    };
    // The callback keeps the Answer by reference, so the Answer has to outlive the request. A
    // callback that fires after a test's local is gone would write to dead memory.
    Saroq::LoadAssetAction Into(Answer& a, int tag = 0) {
        return [&a, tag](const std::string&, Object* o) {
            ++a.calls;
            a.asset = o;
            a.order.push_back(tag);
        };
    }
};

TEST_F(BundleAssetsManagerTest, StartUpLoadReadsManifestListsShadersAtlasesAndKeepsTheScriptBundle) {
    StartUp();
    ASSERT_NE(am().manifest.get(), nullptr);
    // The prefab text mentions only red.mat. The shader bundle is listed because the look-up
    // follows dependencies of dependencies: heroes to mats to shader/shader.
    EXPECT_EQ(am().manifest.get()->getAllDependencies("heroes" + ext),
              (std::vector<std::string>{"shader/shader" + ext, "mats" + ext}));
    ASSERT_NE(am().GetAssetBundleName(heroA), nullptr);
    // The look-up ignores case: this spelling finds the same bundle as heroA. The pointer is null
    // for an unknown path, which is why the line before asserts on it.
    EXPECT_EQ(*am().GetAssetBundleName("GAMERESOURCES/prefabs/heroes/A.prefab"), "heroes" + ext);
    // The interface root and the client object are persistent copies.
    SceneObject* ui = SceneObject::find("UIRoot");
    ASSERT_NE(ui, nullptr);
    EXPECT_TRUE(ui->keepAcrossLoads());
    EXPECT_NE(ui->transform()->childByName("Canvas"), nullptr);
    ASSERT_NE(SceneObject::find("Client"), nullptr);
    EXPECT_EQ(SceneObject::find("Client")->layer(), 8);
    EXPECT_EQ(am().cloneObjs.size(), 2u);
    // Warm-up ran on the shaders of the collection.
    Shader* unlit = Shader::find("Game/Unlit");
    ASSERT_NE(unlit, nullptr);
    EXPECT_EQ(unlit->warmedVariants(), std::vector<std::string>{"FOG"});
    // The first of two entries differing in case wins.
    EXPECT_EQ(AtlasManager::Instance()->GetAtlasPath("commonatlas"),
              "GameResources/ui/atlas/common/commonatlas.spriteatlas");
    // The folder ui/x does not exist in the sources. The look-up goes by the file name without
    // folder and extension, again ignoring case.
    EXPECT_EQ(AtlasManager::Instance()->GetAtlasPath("ui/x/CommonAtlas.spriteatlas"),
              "GameResources/ui/atlas/common/commonatlas.spriteatlas");
    // The holds end; the stay-in-memory bundles stay, the others go.
    Frames(12);
    EXPECT_TRUE(am().loadFinish.count("lua" + ext));
    EXPECT_TRUE(am().loadFinish.count("shader/shader" + ext));
    EXPECT_FALSE(am().loadFinish.count("prefabs/other" + ext));
    // Finds the script directly in the loaded bundle, with no request and no frames in between.
    // The path carries the leading Assets/ that the manager's request paths leave out.
    EXPECT_NE(
        am().LoadAssetByFilePath<TextAsset>("lua" + ext, "Assets/GameResources/LuaScripts/GameMain.bytes"),
        nullptr);

    am().InitShader();
    Frames(3);
    // The same object that warm-up used, not a second copy of the shader, and the one entry in the
    // table below agrees with the single shader source.
    EXPECT_EQ(am().GetShader("Game/Unlit"), unlit);
    EXPECT_EQ(am().m_allshaders.size(), 1u);
    EXPECT_FALSE(Logged("error"));
}

TEST_F(BundleAssetsManagerTest, HoldsCountOnlyUpdatingFramesAndReleaseBundlesWithTheirDependencies) {
    StartUp();
    Frames(12);
    Answer a;
    uint32_t id = am().LoadAssets(heroA, Into(a), false, 0, true);
    // A non-zero id stands for a request that is still waiting and can be cancelled. Zero means
    // there is nothing left to cancel.
    EXPECT_NE(id, 0u);
    ASSERT_TRUE(FramesUntil([&] { return a.calls > 0; }));
    auto* tpl = dynamic_cast<SceneObject*>(a.asset);
    ASSERT_NE(tpl, nullptr);
    // The weak reference reads as empty once the template is destroyed, so the test can look later
    // without touching a dangling pointer.
    WeakRef<SceneObject> tplRef(tpl);
    // One loaded asset puts one count on its own bundle and one on each dependency, so a release
    // has to give back the same set.
    EXPECT_EQ(BundleCount("heroes" + ext), 1);
    EXPECT_EQ(BundleCount("mats" + ext), 1);
    // Frames in which the frame hub does not update do not count toward the hold.
    for (int i = 0; i < 20; ++i) FrameLoop::step(0.021f);
    // Twenty steps are twice the ten updating frames that end the hold just below. A hold counted
    // in engine steps would already be over here.
    EXPECT_TRUE(am().m_dicResInfos.count(heroA));
    Frames(10);
    EXPECT_FALSE(am().m_dicResInfos.count(heroA));
    EXPECT_EQ(BundleCount("heroes" + ext), -1);
    EXPECT_EQ(BundleCount("mats" + ext), -1);
    EXPECT_EQ(BundleCount("shader/shader" + ext), 0);  // stays in memory at count 0
    EXPECT_FALSE(tplRef);                              // unloaded with its objects

    // With bCache the asset stays until given back.
    Answer b;
    am().LoadAssets(heroA, Into(b), true, 0, true);
    ASSERT_TRUE(FramesUntil([&] { return b.calls > 0; }));
    Frames(15);
    // Fifteen frames outlast the hold, so what keeps the record now is the reference that bCache
    // took for the caller. It has no time limit and ends only through DeleteAssets.
    EXPECT_TRUE(am().m_dicResInfos.count(heroA));
    am().DeleteAssets(heroA);
    // The hold was already over, so the caller's reference was the last one and the record goes
    // inside the call, without waiting for a frame.
    EXPECT_FALSE(am().m_dicResInfos.count(heroA));
    EXPECT_EQ(BundleCount("mats" + ext), -1);

    // Released without unloading the objects: the bundle goes, the template stays until the
    // unload of unreferenced assets.
    Answer c;
    am().LoadAssets(heroA, Into(c), true, 0, true);
    ASSERT_TRUE(FramesUntil([&] { return c.calls > 0; }));
    Frames(12);
    // The frames before this ended the hold, so the delete below drops the last reference. The
    // weak reference does not count as a use of the template, so the later unload can still take
    // it.
    WeakRef<Object> kept(c.asset);
    am().DeleteAssets(heroA, false, false);
    EXPECT_EQ(BundleCount("heroes" + ext), -1);
    EXPECT_TRUE(kept);
    am().UnLoadInvalidAsset();
    EXPECT_FALSE(kept);
}

TEST_F(BundleAssetsManagerTest, ASharedDependencyStaysWhileAnotherAssetOfTheBundleUsesIt) {
    StartUp();
    Frames(12);
    Answer a, b;
    am().LoadAssets(heroA, Into(a), true, 0, true);
    ASSERT_TRUE(FramesUntil([&] { return a.calls > 0; }));
    // The bundle is in memory: answered later, not cancellable.
    EXPECT_EQ(am().LoadAssets(heroB, Into(b), true, 0, true), 0u);
    ASSERT_TRUE(FramesUntil([&] { return b.calls > 0; }));
    Frames(12);
    am().DeleteAssets(heroA);
    // Each hero had put one count on mats, making two. Giving back heroA takes away its own share
    // only, and heroB's template still has its material.
    EXPECT_EQ(BundleCount("mats" + ext), 1);
    auto* tb = dynamic_cast<SceneObject*>(b.asset);
    ASSERT_NE(tb, nullptr);
    // Copies the remaining template after its neighbour was released, when its bundles must still
    // be in place.
    SceneObject* copy = SceneObject::copy(tb);
    EXPECT_NE(copy, nullptr);
    am().DeleteAssets(heroB);
    // The copy is still in the scene, yet both bundles go. Instances do not count as users of a
    // bundle; only loads and their holds do.
    EXPECT_EQ(BundleCount("mats" + ext), -1);
    EXPECT_EQ(BundleCount("heroes" + ext), -1);
}

TEST_F(BundleAssetsManagerTest, RequestsShareOneLoadAndACancelledOneIsSkipped) {
    StartUp();
    Answer a, b, c;
    // All three requests are made before a frame passes, so they wait on the same load. Each still
    // gets its own id, which is what lets one be cancelled without touching the others.
    uint32_t i1 = am().LoadAssets(heroA, Into(a, 1), false, 0, true);
    uint32_t i2 = am().LoadAssets(heroA, Into(b, 2), true, 0, true);
    uint32_t i3 = am().LoadAssets(heroA, Into(c, 3), true, 0, true);
    EXPECT_NE(i1, i2);
    EXPECT_NE(i2, i3);
    am().UnRegisterLoadAssetCallBack(i2);
    ASSERT_TRUE(FramesUntil([&] { return c.calls > 0; }));
    // Waiting for the third request is enough: by the time it is answered, the first one has been
    // answered too.
    EXPECT_EQ(a.calls, 1);
    EXPECT_EQ(b.calls, 0);
    EXPECT_EQ(a.asset, c.asset);
    // The hold and one caller reference (the cancelled one took none).
    EXPECT_EQ(am().m_dicResInfos[heroA]->nReferenceCount, 2);
    // Asset in memory: answered at once.
    Answer d;
    // Here zero comes with the answer already delivered, unlike a load from a bundle in memory
    // whose asset is not loaded yet. Code after such a call has to expect its callback to have run
    // already.
    EXPECT_EQ(am().LoadAssets(heroA, Into(d), false, 0, true), 0u);
    EXPECT_EQ(d.calls, 1);
    // Not in the map: null at once, nothing logged.
    Answer e;
    EXPECT_EQ(am().LoadAssets("GameResources/none.prefab", Into(e), false, 0, true), 0u);
    EXPECT_EQ(e.calls, 1);
    EXPECT_EQ(e.asset, nullptr);
}

TEST_F(BundleAssetsManagerTest, ADamagedBundleIsRetriedFourTimesThenAnsweredNull) {
    StartUp();
    Frames(12);
    // Overwritten only after start-up, while heroes is not in memory, so the next request has to
    // read the damaged file. The text does not begin as a bundle does, which gives the "bad magic"
    // entry.
    WriteAll(Streaming("assetbundle/heroes" + ext), "NOPE this is not a bundle at all, not even close.");
    Answer a;
    am().LoadAssets(heroA, Into(a), false, 0, true);
    // Five attempts take more frames than one clean load, hence the higher frame limit.
    ASSERT_TRUE(FramesUntil([&] { return a.calls > 0; }, 400));
    EXPECT_EQ(a.asset, nullptr);
    EXPECT_TRUE(Logged("load assetbundle async error: assetbundleName:heroes.assetbundle"));
    EXPECT_TRUE(Logged("bad magic"));
    // The first step and four retries failed; the fifth failure is answered and clears the count.
    int failures = 0;
    for (const auto& e : capture->entries())
        failures += e.text.find("load assetbundle async error") != std::string::npos ? 1 : 0;
    EXPECT_EQ(failures, 5);
    // The count is kept per path. With the entry gone, a later request for this path does not
    // inherit the failures of this one.
    EXPECT_EQ(am().m_resLoadError.count(heroA), 0u);
    // Dependencies taken for the failed steps were given back.
    Frames(12);
    // Each failed step may have taken mats before heroes failed to open. One count not given back
    // would keep mats in memory for good.
    EXPECT_EQ(BundleCount("mats" + ext), -1);
}

TEST_F(BundleAssetsManagerTest, AMissingDependencyIsLoggedAndTheAssetStillLoads) {
    StartUp();
    Frames(12);
    std::filesystem::remove(Streaming("assetbundle/mats" + ext));
    Answer a;
    am().LoadAssets(heroA, Into(a), false, 0, true);
    ASSERT_TRUE(FramesUntil([&] { return a.calls > 0; }, 400));
    // Only the dependency's file is gone and the heroes bundle is whole, so the failure ends in a
    // log entry naming mats and not in a null answer.
    EXPECT_NE(a.asset, nullptr);
    EXPECT_TRUE(Logged("mats.assetbundle"));
}

TEST_F(BundleAssetsManagerTest, InstantiatesCopiesAndLoadsScenesSingleAndAdditive) {
    StartUp();
    SceneObject* got = nullptr;
    int calls = 0;
    uint32_t id = am().InstantiateGameobject(heroA, [&](SceneObject* o) {
        got = o;
        ++calls;
    });
    EXPECT_NE(id, 0u);
    // Shares the counter with the first request. If the cancelled callback ran as well, calls
    // would reach 2, and the three extra frames below give a late one time to show.
    uint32_t cancelled = am().InstantiateGameobject(heroA, [&](SceneObject*) { ++calls; });
    am().UnRegisterLoadAssetCallBack(cancelled);
    ASSERT_TRUE(FramesUntil([&] { return got != nullptr; }));
    Frames(3);
    EXPECT_EQ(calls, 1);
    // The callback receives a copy placed in the scene, already active, and not the template that
    // LoadAssets hands out.
    EXPECT_EQ(got->name(), "a(Clone)");
    EXPECT_TRUE(got->activeInHierarchy());

    // The model-file road: effect, hero and monster templates by exact case.
    // The switch is the loader's own; the request waits there under the model path.
    Saroq::XFileAssetManager* xfiles = Saroq::XFileAssetManager::Instance();
    xfiles->IsOpenReadXFile = true;
    const uint32_t modelId = am().InstantiateGameobject("GameResources/prefabs/heroes/h1/h1.prefab", nullptr);
    EXPECT_NE(modelId, 0u);
    ASSERT_EQ(xfiles->dic_waitLoadFile.size(), 1u);
    // The folder GameResources/prefabs/ became xmodel/ and .prefab became .x2. The value is a list
    // of ids, so several requests can wait for one model file.
    EXPECT_EQ(xfiles->dic_waitLoadFile["xmodel/heroes/h1/h1.x2"], std::vector<uint32_t>{modelId});
    am().InstantiateGameobject("gameresources/prefabs/heroes/h1/h1.prefab", nullptr);
    EXPECT_EQ(xfiles->dic_waitLoadFile.size(), 1u);
    // The loader is a shared instance, so the switch is turned off and the waiting request is
    // cleared. Left on, it could catch prefab requests made after this point.
    xfiles->IsOpenReadXFile = false;
    xfiles->ClearXFileAsset();

    int sceneDone = 0;
    am().LoadScene("Battle", LoadSceneMode::Single, [&] { ++sceneDone; });
    Saroq::LoadSceneInfo* info = am().GetCurLoadSceneInfo();
    // The scene's own bundle comes first, then what it needs. Only mats was declared for it; the
    // shader bundle follows from mats. These names carry the assetbundle/ folder, which the names
    // used for counts do not.
    EXPECT_EQ(info->dependsABName,
              (std::vector<std::string>{"assetbundle/scene/battle" + ext, "assetbundle/shader/shader" + ext,
                                        "assetbundle/mats" + ext}));
    // Nothing has been stepped since the call, so the load cannot be finished. The same info
    // object is read again after the callback, when it has to say done and exactly 1.
    EXPECT_FALSE(info->isDone);
    EXPECT_LT(info->progress(), 1.0f);
    ASSERT_TRUE(FramesUntil([&] { return sceneDone > 0; }));
    EXPECT_TRUE(info->isDone);
    EXPECT_EQ(info->progress(), 1.0f);
    EXPECT_EQ(Scene::active()->name(), "Battle");
    EXPECT_NE(SceneObject::find("Ground"), nullptr);
    EXPECT_NE(SceneObject::find("UIRoot"), nullptr);    // kept across the load
    EXPECT_EQ(SceneObject::find("a(Clone)"), nullptr);  // the old scene went
    am().LoadScene("Battle", LoadSceneMode::Additive, [&] { ++sceneDone; });
    ASSERT_TRUE(FramesUntil([&] { return sceneDone > 1; }));
    // The same scene is loaded twice side by side: an additive load leaves the first one in place,
    // where a single load would have replaced it.
    EXPECT_EQ(Scene::loaded().size(), 2u);
    am().UnLoadScene("Battle");
    // Still two: unloading a scene does not call the load callback again.
    EXPECT_EQ(sceneDone, 2);
}

TEST_F(BundleAssetsManagerTest, AtlasRequestsAreAnsweredByTagWithTheLowTwinOnWeakDevices) {
    StartUp();
    AtlasManager::Instance()->sceneObject()->setActive(true);
    SpriteAtlas* got = nullptr;
    EXPECT_TRUE(SpriteAtlasBinding::requestAtlas("CommonAtlas", [&](SpriteAtlas* a) { got = a; }));
    ASSERT_TRUE(FramesUntil([&] { return got != nullptr; }));
    EXPECT_NE(got->getSprite("btn"), nullptr);
    EXPECT_EQ(SpriteAtlasBinding::registered("CommonAtlas"), got);
    // The callback fails the test if it runs at all. A tag missing from the file list ends in a
    // log entry, and the requester gets no answer, not even null.
    SpriteAtlasBinding::requestAtlas("Unknown", [&](SpriteAtlas*) { FAIL(); });
    EXPECT_TRUE(Logged("加载图集错误..Unknown"));
    Frames(12);

    AtlasManager::SetDeviceLevel(1);
    // Clears out the normal atlas before the weak-device request. A bundle marked to stay in
    // memory outlives a release, so the mark is taken off and the release is made a second time.
    am().DeleteAssets("GameResources/ui/atlas/common/commonatlas.spriteatlas", true, true);
    am().SetAssetBundleKeepInMemory("ui/atlas/commonatlas" + ext, false);
    am().DeleteAssets("GameResources/ui/atlas/common/commonatlas.spriteatlas", true, true);
    got = nullptr;
    SpriteAtlasBinding::requestAtlas("commonatlas", [&](SpriteAtlas* a) { got = a; });
    ASSERT_TRUE(FramesUntil([&] { return got != nullptr; }));
    // The sprite btn_low exists only in the atlas under low/, so finding it proves that the device
    // level changed the path. The request also used a lower-case tag, which matches as well.
    EXPECT_NE(got->getSprite("btn_low"), nullptr);
}

TEST_F(BundleAssetsManagerTest, SynchronousLoadsServeOnlyBundlesInMemory) {
    StartUp();
    Frames(12);
    // Not in memory: null, nothing fetched.
    EXPECT_EQ(am().LoadAssetsSync(heroA, false), nullptr);
    EXPECT_EQ(BundleCount("heroes" + ext), -1);
    Answer a;
    am().LoadAssets(heroA, Into(a), true, 0, true);
    ASSERT_TRUE(FramesUntil([&] { return a.calls > 0; }));
    Frames(12);
    // In memory: served at once, taking a reference on the bundle and its dependencies.
    Object* b = am().LoadAssetsSync(heroB, false);
    ASSERT_NE(b, nullptr);
    // heroA's caller reference and the new synchronous use make two on each bundle.
    EXPECT_EQ(BundleCount("heroes" + ext), 2);
    EXPECT_EQ(BundleCount("mats" + ext), 2);
    // Without bCache no asset record is made for heroB. Its use is a hold on the bundles alone,
    // and ten frames later the count is back to the one that heroA keeps.
    EXPECT_FALSE(am().m_dicResInfos.count(heroB));
    Frames(10);
    EXPECT_EQ(BundleCount("heroes" + ext), 1);
    // The bundle never left memory, so the second call gives the same object. This time bCache
    // makes a record, with one reference and no hold beside it; an asynchronous load would have
    // begun with both.
    EXPECT_EQ(am().LoadAssetsSync(heroB, true), b);
    EXPECT_EQ(am().m_dicResInfos[heroB]->nReferenceCount, 1);
}

TEST_F(BundleAssetsManagerTest, StayInMemoryAndPreloadMarksKeepBundlesAtCountZero) {
    StartUp();
    Frames(12);
    Answer a;
    am().LoadAssets(heroA, Into(a), true, 0, true);
    ASSERT_TRUE(FramesUntil([&] { return a.calls > 0; }));
    Frames(12);
    am().SetResKeepInMemory(heroA, true);
    am().DeleteAssets(heroA);
    // Only one reference was taken, so this second delete goes past it. The mark has to keep the
    // record even then.
    am().DeleteAssets(heroA);
    EXPECT_TRUE(am().m_dicResInfos.count(heroA));  // a marked record never goes
    am().SetResKeepInMemory(heroA, false);
    am().DeleteAssets(heroA);
    EXPECT_FALSE(am().m_dicResInfos.count(heroA));

    // A preloaded bundle stays at count 0 until a release after the set forgot it.
    am().PreLoadAssets(heroB, true);
    // The mark is on the bundle, not on the asset path, and it is set inside the call, before
    // anything has loaded.
    EXPECT_TRUE(am().IsPreLoadAssets("heroes" + ext));
    // No callback is passed to the preload, so the test watches for the asset record instead.
    ASSERT_TRUE(FramesUntil([&] { return am().m_dicResInfos.count(heroB) != 0; }));
    Frames(12);
    am().DeleteAssets(heroB);
    // Zero and not -1: the last user has gone but the preload mark keeps the bundle loaded, ready
    // for the next request.
    EXPECT_EQ(BundleCount("heroes" + ext), 0);
    // Forgetting the marks releases nothing by itself. A new load and the end of its hold bring
    // the count to 0 once more, and only then does the bundle go.
    am().ClearPreLoadAsset();
    Answer c;
    am().LoadAssets(heroB, Into(c), false, 0, true);
    ASSERT_TRUE(FramesUntil([&] { return c.calls > 0; }));
    Frames(12);
    EXPECT_EQ(BundleCount("heroes" + ext), -1);

    // Without the asynchronous load type, or with an empty name, nothing is released.
    Saroq::Config::setLoadType(Saroq::Config::LoadType::None);
    EXPECT_EQ(BundleCount("lua" + ext), 0);
    am().DeleteAssets("");
    // The load type is static state, so it is put back for whatever runs next.
    Saroq::Config::setLoadType(Saroq::Config::LoadType::Asynch);
}

TEST_F(BundleAssetsManagerTest, ClearReleasesEverythingButTheManifestAndShaders) {
    StartUp();
    am().InitShader();
    Frames(12);
    Answer a;
    am().LoadAssets(heroA, Into(a), true, 0, true);
    ASSERT_TRUE(FramesUntil([&] { return a.calls > 0; }));
    // heroA's hold and caller reference are both still open here. Clear does not wait for them or
    // ask for them back, so a caller should treat earlier assets as lost.
    am().Clear();
    Frames(1);
    EXPECT_EQ(SceneObject::find("UIRoot"), nullptr);
    EXPECT_TRUE(am().loadFinish.empty());
    EXPECT_TRUE(am().m_dicResInfos.empty());
    EXPECT_TRUE(am().assetsDic.empty());
    EXPECT_TRUE(am().lstKeepInMemory.empty());
    EXPECT_NE(am().manifest.get(), nullptr);
    EXPECT_EQ(am().m_allshaders.size(), 1u);
    // The start-up load fills it all again.
    StartUp();
    EXPECT_NE(SceneObject::find("UIRoot"), nullptr);
    // Two and not four: the old copies had left the list before start-up made new ones.
    EXPECT_EQ(am().cloneObjs.size(), 2u);
}

TEST_F(BundleAssetsManagerTest, AManifestWithACycleNeitherHangsNorUndercounts) {
    // A hand-made manifest where heroes and mats need each other (and heroes lists itself).
    BundleWriter w;
    // This manifest takes the place of the packed one and is written before StartUp reads it.
    // heroes names mats twice and itself once, while mats points back to heroes, so a walk that
    // did not remember visited bundles would never end.
    w.add("assetbundlemanifest", AssetKind::Manifest,
          AssetEncode::Manifest({{"heroes" + ext, {"mats" + ext, "heroes" + ext, "mats" + ext}},
                                 {"mats" + ext, {"heroes" + ext}}}));
    ASSERT_TRUE(w.writeFile(Streaming("assetbundle/assetbundle" + ext)));
    StartUp();
    Frames(12);
    Answer a;
    am().LoadAssets(heroA, Into(a), false, 0, true);
    ASSERT_TRUE(FramesUntil([&] { return a.calls > 0; }));
    EXPECT_NE(a.asset, nullptr);
    // One each, in spite of the repeated and circular entries: a bundle counts once per load
    // however often the list names it. Taking and giving back must use the same rule, or the -1
    // below would not be reached.
    EXPECT_EQ(BundleCount("heroes" + ext), 1);
    EXPECT_EQ(BundleCount("mats" + ext), 1);
    Frames(12);
    EXPECT_EQ(BundleCount("heroes" + ext), -1);
    EXPECT_EQ(BundleCount("mats" + ext), -1);
}

TEST_F(BundleAssetsManagerTest, MissingManifestAndFileListAreLoggedAndLoadsAnswerNull) {
    std::filesystem::remove(Streaming("assetbundle/assetbundle" + ext));
    std::filesystem::remove(Streaming("assetbundle/filelist" + ext));
    StartUp();
    EXPECT_TRUE(Logged("maniface error"));
    EXPECT_TRUE(Logged("fileList load Error "));
    EXPECT_EQ(am().assetsDic.size(), 2u);
    EXPECT_EQ(SceneObject::find("UIRoot"), nullptr);
    Answer a;
    // With no file list the path leads to no bundle, so the request is answered inside the call
    // instead of waiting for a load that cannot start.
    EXPECT_EQ(am().LoadAssets(heroA, Into(a), false, 0, true), 0u);
    EXPECT_EQ(a.calls, 1);
}

}  // namespace

#include "lua/LuaEnv.h"
#include "resources/AssetsManagerBindings.h"

namespace {

TEST_F(BundleAssetsManagerTest, ScriptsReplaceAndRestoreAssetManagerOperations) {
    StartUp();
    AssetsManagerBindings::Register();
    {
        // The inner braces end the environment's life while the test is still running, so the last
        // check can see the manager without it.
        LuaEnv env;
        env.DoString(R"(
            local patch = require('patch')
            patch.replace('Saroq.AssetsManager', 'CheckIsNecessary', function(self, path) return path == 'x' end)
        )");
        EXPECT_TRUE(am().CheckIsNecessary("x"));
        // The replacement says false for "y" and the built-in body says true after the block. The
        // one path therefore shows both that the replacement ran and that it was removed.
        EXPECT_FALSE(am().CheckIsNecessary("y"));
        // The binding reaches the manager; the mark goes in as the scripts give it.
        env.DoString("Saroq.AssetsManager.Instance():SetAssetBundleKeepInMemory('extra.assetbundle', true)");
        EXPECT_TRUE(am().IsKeepInMemory("extra.assetbundle"));
        EXPECT_EQ(env.DoStringResult<std::string>("return Saroq.AssetsManager.ShaderABName"),
                  "shader/shader.assetbundle");
    }
    // Disposing the environment restores the built-in body.
    EXPECT_TRUE(am().CheckIsNecessary("y"));
}

// Overloads, the static path mapping, the pointer and out-list look-ups and the start-up routine
// all go through their replacements with the manager's own types.
TEST_F(BundleAssetsManagerTest, ScriptsReplaceLookUpsOverloadsAndTheStartUpRoutine) {
    StartUp();
    AssetsManagerBindings::Register();
    {
        LuaEnv env;
        // An overloaded operation has one slot for each form, told apart by a suffix as in
        // DeleteAssets_fileName. A static operation is called without self, and an out list comes
        // back as a second return value after the result.
        env.DoString(R"(
            local patch = require('patch')
            deleted, started = {}, 0
            patch.replace('Saroq.AssetsManager', 'AssetsPathToPathWithoutExtension', function(p) return 'k/' .. p end)
            patch.replace('Saroq.AssetsManager', 'GetAssetBundleName', function(self, p)
                if p == 'known' then return 'b.assetbundle' end
            end)
            patch.replace('Saroq.AssetsManager', 'GetAssetBundleNames', function(self, p, withSelf)
                if p == 'known' then return true, {'b.assetbundle', withSelf and 'self' or 'dep'} end
                return false, nil
            end)
            patch.replace('Saroq.AssetsManager', 'DeleteAssets_fileName', function(self, p) deleted[#deleted + 1] = p end)
            patch.replace('Saroq.AssetsManager', 'RegisterLoadCallBack_InstanceAction', function(self, cb, cache)
                cb(nil)
                return cache and 7 or 8
            end)
            patch.replace('Saroq.AssetsManager', 'InitAsste', function(self) started = started + 1 end)
        )");
        EXPECT_EQ(AssetsManager::AssetsPathToPathWithoutExtension("A/B.prefab"), "k/A/B.prefab");
        const std::string* ab = am().GetAssetBundleName("known");
        ASSERT_NE(ab, nullptr);
        EXPECT_EQ(*ab, "b.assetbundle");
        // The script function ends without returning anything for this name, and that arrives as a
        // null pointer, the same sign as for an unknown path.
        EXPECT_EQ(am().GetAssetBundleName("other"), nullptr);
        // Starts with an old entry to show that the list is replaced and not added to. A false
        // result with nil has to leave it empty as well, which the last check of this group
        // confirms.
        std::vector<std::string> names{"stale"};
        ASSERT_TRUE(am().GetAssetBundleNames("known", true, names));
        EXPECT_EQ(names, (std::vector<std::string>{"b.assetbundle", "self"}));
        EXPECT_FALSE(am().GetAssetBundleNames("other", true, names));
        EXPECT_TRUE(names.empty());

        // The one-argument form has its own slot; the three-argument form keeps the built-in body.
        am().DeleteAssets("x.prefab");
        am().DeleteAssets("y.prefab", false, true);
        // One and not two: the three-argument call never reached the script function.
        EXPECT_EQ(env.DoStringResult<int>("return #deleted"), 1);
        EXPECT_EQ(env.DoStringResult<std::string>("return deleted[1]"), "x.prefab");

        bool answered = false;
        // The script calls the callback with nil, which arrives as a null object, and then returns
        // 7 because cache is true. Both directions cross the binding in this one call.
        EXPECT_EQ(am().RegisterLoadCallBack(
                      Saroq::InstanceAction([&](SceneObject* o) { answered = o == nullptr; }), true),
                  7u);
        EXPECT_TRUE(answered);
        // The path-and-object form is a different slot and still registers.
        const uint32_t id =
            am().RegisterLoadCallBack(Saroq::LoadAssetAction([](const std::string&, Object*) {}), false);
        EXPECT_NE(id, 0u);
        EXPECT_EQ(am().m_waitBaseCallBack.count(id), 1u);
        // Nothing will ever answer this registration, so it is taken out of the waiting table
        // again.
        am().UnRegisterLoadAssetCallBack(id);

        // The replacement runs as the routine's body when the routine is first run.
        Routine r = am().InitAsste();
        EXPECT_EQ(env.DoStringResult<int>("return started"), 0);
        // One resume is enough to finish, since the replacement is a plain function with no wait
        // in it.
        r.handle().resume();
        EXPECT_TRUE(r.done());
        EXPECT_EQ(env.DoStringResult<int>("return started"), 1);
    }
    // The built-in body lower-cases the path, and the k/ prefix is gone because the environment
    // ended with the block above.
    EXPECT_EQ(AssetsManager::AssetsPathToPathWithoutExtension("A/B"), "a/b");
}

TEST_F(BundleAssetsManagerTest, AtlasManagerStartupFindsTheInterfaceRootCanvasAndCamera) {
    // The interface root as the start-up load copies it from the packed template.
    StartUp();
    AtlasManager* atlas = AtlasManager::Instance();
    atlas->Startup();
    SceneObject* root = SceneObject::find("UIRoot");
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(atlas->uiRoot.get(), root);
    ASSERT_NE(atlas->canvasTrs.get(), nullptr);
    EXPECT_EQ(atlas->canvasTrs.get(), root->transform()->childByName("Canvas"));
    // The width comes straight from sizeDelta, as both anchors are at one corner. With stretched
    // anchors it would depend on the parent.
    EXPECT_EQ(atlas->canvasTrs->rect().width, 1280);
    ASSERT_NE(atlas->uiCanvas.get(), nullptr);
    EXPECT_EQ(atlas->uiCanvas->sceneObject(), atlas->canvasTrs->sceneObject());
    EXPECT_EQ(atlas->uiCanvas->renderMode(), CanvasRenderMode::ScreenSpaceCamera);
    ASSERT_NE(atlas->uiCamera.get(), nullptr);
    EXPECT_EQ(atlas->uiCamera->sceneObject()->transform()->parent(), root->transform());
    EXPECT_TRUE(atlas->uiCamera->orthographic());
    // The copy's canvas sees through the copy's camera.
    EXPECT_EQ(atlas->uiCanvas->camera(), atlas->uiCamera.get());
    ASSERT_NE(atlas->fishEye.get(), nullptr);
    EXPECT_EQ(atlas->fishEye->camera(), atlas->uiCamera.get());
    EXPECT_FLOAT_EQ(atlas->fishEye->distortion(), 0.6f);

    // A canvas child without a canvas or a rect transform leaves those two empty.
    Object::destroyImmediate(root);
    root = SceneObject::create("UIRoot");
    SceneObject::create("Canvas", root->transform());
    // Running it again has to overwrite every field. The new root has no UICamera child either, so
    // the camera and its filter end up empty along with the canvas.
    atlas->Startup();
    EXPECT_EQ(atlas->uiRoot.get(), root);
    EXPECT_EQ(atlas->uiCanvas.get(), nullptr);
    EXPECT_EQ(atlas->canvasTrs.get(), nullptr);
    EXPECT_EQ(atlas->uiCamera.get(), nullptr);
    EXPECT_EQ(atlas->fishEye.get(), nullptr);
}

// The private asset, completion and release steps have slots of their own; the interface delete
// tests its two conditions before it reaches the (replaceable) delete.
TEST_F(BundleAssetsManagerTest, ScriptsReplaceThePrivateStepsAndTheInterfaceDeleteChecksFirst) {
    StartUp();
    AssetsManagerBindings::Register();
    LuaEnv env;
    // This replacement only writes down its arguments, so nothing is really released while it is
    // in place.
    env.DoString(R"(
        local patch = require('patch')
        released, deleted = {}, {}
        patch.replace('Saroq.AssetsManager', 'UnLoadAssetBundle', function(self, p, unload)
            released[#released + 1] = p .. ' ' .. tostring(unload)
        end)
    )");
    // Without an asset record the delete goes on to the release step.
    am().DeleteAssets(heroA, false, false);
    EXPECT_EQ(env.DoStringResult<std::string>("return table.concat(released, ',')"), heroA + " false");
    // The plain name is the slot of the three-argument form, the one that DeleteUIAssets calls.
    env.DoString(R"(
        require('patch').replace('Saroq.AssetsManager', 'DeleteAssets', function(self, p, force, unload)
            deleted[#deleted + 1] = p
        end)
    )");
    // Of the three calls only the middle one gets through: the first has an empty name, and the
    // third runs under a load type other than the asynchronous one. The list at the end therefore
    // holds ui/a.prefab alone.
    am().DeleteUIAssets("", false, true);
    am().DeleteUIAssets("ui/a.prefab", false, true);
    Saroq::Config::setLoadType(Saroq::Config::LoadType::AssetsDataBase);
    am().DeleteUIAssets("ui/b.prefab", false, true);
    Saroq::Config::setLoadType(Saroq::Config::LoadType::Asynch);
    EXPECT_EQ(env.DoStringResult<std::string>("return table.concat(deleted, ',')"), "ui/a.prefab");

    env.DoString(R"(
        local patch = require('patch')
        steps = {}
        patch.replace('Saroq.AssetsManager', 'LoadAssetBundleCallBack', function(self, p, ab, asset, unload)
            steps[#steps + 1] = 'asset ' .. ab .. ' ' .. asset .. ' ' .. tostring(unload)
        end)
        patch.replace('Saroq.AssetsManager', 'LoadAssetBundleCallBack_R', function(self, p, ab, obj, ok, unload)
            steps[#steps + 1] = 'done ' .. ab .. ' ' .. tostring(obj ~= nil) .. ' ' .. tostring(ok)
        end)
    )");
    Answer a;
    am().LoadAssets(heroA, Into(a), false, 0, true);
    // A fixed number of frames, because the replaced step never passes the asset on and waiting
    // for the callback would only run out.
    Frames(5);
    // The path is lower-cased and gets a leading assets/ to become the name inside the bundle. The
    // final true is the last argument of LoadAssets, carried through to this step.
    EXPECT_EQ(env.DoStringResult<std::string>("return table.concat(steps, ',')"),
              "asset heroes" + ext + " assets/gameresources/prefabs/heroes/a.prefab true");
    // With the asset step restored, the completion is the replacement's: nobody is answered.
    env.DoString("require('patch').restore('Saroq.AssetsManager', 'LoadAssetBundleCallBack') steps = {}");
    // heroA's request was cut off midway, so another asset of the same bundle is used for the
    // second part.
    am().LoadAssets(heroB, Into(a), false, 0, true);
    ASSERT_TRUE(FramesUntil([&] { return env.DoStringResult<bool>("return #steps > 0"); }));
    EXPECT_EQ(env.DoStringResult<std::string>("return table.concat(steps, ',')"),
              "done heroes" + ext + " true true");
    // Both requests shared this Answer and neither reached it: the first stopped at the asset
    // step, the second at the completion.
    EXPECT_EQ(a.calls, 0);
}

TEST_F(BundleAssetsManagerTest, ScriptsReachTheAtlasManagerFieldsAndMappings) {
    StartUp();
    AssetsManagerBindings::Register();
    AtlasManager* atlas = AtlasManager::Instance();
    atlas->Startup();
    // Created enabled: it listens to the engine's atlas requests from the start.
    EXPECT_EQ(SpriteAtlasBinding::requestHandlerCount(), 1u);
    LuaEnv env;
    // The script leaves its results in globals, which the later calls read back one by one.
    // Setting deviceLevel writes to the C++ static itself, as the next check shows.
    env.DoString(R"(
        A = Saroq.AtlasManager
        atlas = A.Instance()
        A.SetDeviceLevel(1)
        low = A.GetLowSpriteAtlas('GameResources/ui/atlas/x.png')
        twice = A.GetLowAtlasAssetBundleName('ui/atlas/low/batlas.spriteatlas')
        A.deviceLevel = 3
    )");
    EXPECT_EQ(AtlasManager::deviceLevel, 3);
    EXPECT_EQ(env.DoStringResult<std::string>("return low"), "GameResources/ui/atlas/low/x.png");
    EXPECT_TRUE(Logged("加载图集===>>GameResources/ui/atlas/x.png"));
    // The mapping puts low/ after ui/atlas/ without looking whether it is already there. A name
    // that has been mapped must not be mapped again.
    EXPECT_EQ(env.DoStringResult<std::string>("return twice"), "ui/atlas/low/low/batlas.spriteatlas");
    const std::string common = "GameResources/ui/atlas/common/commonatlas.spriteatlas";
    EXPECT_EQ(env.DoStringResult<std::string>("return atlas:GetAtlasPath('x/CommonAtlas.spriteatlas')"),
              common);
    EXPECT_TRUE(env.DoStringResult<bool>("return atlas:GetAtlasPath('none') == nil"));
    EXPECT_EQ(env.DoStringResult<std::string>("return atlas.atlasPathDic.commonatlas"), common);
    EXPECT_EQ(env.DoStringResult<std::string>("return A.normalAtlas .. ' ' .. A.lowAtlas"),
              "ui/atlas/ ui/atlas/low/");

    // The interface fields, and the filter the scripts drive.
    EXPECT_EQ(env.DoStringResult<std::string>(
                  "return atlas.uiRoot.name .. ' ' .. atlas.canvasTrs.sceneObject.name .. ' ' .. "
                  "atlas.uiCanvas.sceneObject.name .. ' ' .. atlas.uiCamera.sceneObject.name"),
              "UIRoot Canvas Canvas UICamera");
    env.DoString("atlas.fishEye.distortion = 0.5");
    // The template starts at 0.6, so 0.5 can only have come from the script's assignment.
    EXPECT_FLOAT_EQ(atlas->fishEye->distortion(), 0.5f);

    // A script's own request is answered with the atlas by the same road as the engine's.
    env.DoString("atlas:OnAtlasRequested('CommonAtlas', function(a) got = a.tag end)");
    // The answer goes to a Lua function, so the test polls the global it sets. Both atlases carry
    // the tag CommonAtlas, so the expected text is the same at any device level.
    ASSERT_TRUE(FramesUntil([&] { return env.DoStringResult<bool>("return got ~= nil"); }));
    EXPECT_EQ(env.DoStringResult<std::string>("return got"), "CommonAtlas");
}

}  // namespace
