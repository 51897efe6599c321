// The model-file road end to end: request, download queue, parse tick, build tick, template
// cache, copies; and the ways it fails.
#include "engine/Collider.h"
#include "engine/LegacyAnimation.h"
#include "engine/Mesh.h"
#include "engine/SkinnedMeshRenderer.h"
#include "engine/Transform.h"
#include "model_runtime/CVornEffectBoneDye.h"
#include "model_runtime/CVornManager.h"
#include "tests/model_import/ImportFixture.h"

using XFILE::CVornPrefabManagerEngine;

namespace {
// The full path is the key for the waiting list and the template cache. The template's name is
// derived from it by dropping the leading folder and the extension, so this one becomes
// "heroes/h1".
constexpr const char* kHero = "xmodel/heroes/h1.x2";
}

// Both requests are made before any frame runs, so the second finds the path already being loaded
// and joins its waiting list instead of starting another load. The rest of the test then inspects
// the single template that both copies came from.
TEST_F(ImportFixture, TwoRequestsShareOneImportAndGetDistinctActiveCopies) {
    xf().IsOpenReadXFile = true;
    PutModel(kHero, SmallHero());
    // Held before the request, so the importer's texture lookups are answered at once. The model
    // names its textures "Yanwu_3.PNG" and "body.tga"; the importer turns such bare names into
    // full asset paths like these.
    HoldTexture("GameDependences/Art/effect/texture/yanwu/yanwu_3.PNG");
    HoldTexture("GameDependences/Art/XModel/comtexture/body.tga");
    std::vector<SceneObject*> got;
    const uint32_t a = xf().LoadXFileAsset(kHero, [&](SceneObject* o) { got.push_back(o); });
    const uint32_t b = xf().LoadXFileAsset(kHero, [&](SceneObject* o) { got.push_back(o); });
    EXPECT_NE(a, 0u);
    EXPECT_NE(b, 0u);
    EXPECT_NE(a, b);
    // Ids wait in request order under one key per path. The comparison also shows that the second
    // call did not replace the first id.
    EXPECT_EQ(xf().dic_waitLoadFile[kHero], (std::vector<uint32_t>{a, b}));

    ASSERT_TRUE(FramesUntil([&] { return got.size() == 2; }));
    ASSERT_NE(got[0], nullptr);
    ASSERT_NE(got[1], nullptr);
    // Two distinct objects prove that each waiter gets its own copy, not one shared object.
    EXPECT_NE(got[0], got[1]);
    EXPECT_TRUE(got[0]->activeSelf());
    EXPECT_TRUE(xf().dic_waitLoadFile.empty());

    // The template: inactive, under the import root, named after the path.
    SceneObject* tpl = xf().dicCacheXfiles[kHero].get();
    ASSERT_NE(tpl, nullptr);
    EXPECT_EQ(tpl->name(), "heroes/h1");
    EXPECT_FALSE(tpl->activeSelf());
    EXPECT_EQ(tpl->transform()->parent(), xf().XFileRoot());
    EXPECT_EQ(xf().XFileRoot()->sceneObject()->name(), "XFileAssetManager");

    // Final assembly.
    auto* vorn = tpl->get<CVornManager>();
    ASSERT_NE(vorn, nullptr);
    EXPECT_EQ(vorn->_ResourceType, CVornManager::FROMDATA);
    EXPECT_EQ(vorn->FrameCount, 40);
    EXPECT_TRUE(vorn->_buildcomplate);
    EXPECT_NE(tpl->get<LegacyAnimation>(), nullptr);
    ASSERT_EQ(vorn->_AniManeger.size(), 3u);
    // The action keeps the spelling from the model, while its clip is named "single_" plus the
    // lower-cased action name: "ChuanSong" gives "single_chuansong".
    EXPECT_EQ(vorn->_AniManeger[1]._AniName, "ChuanSong");
    ASSERT_NE(vorn->_AniManeger[1]._Clip.get(), nullptr);
    EXPECT_EQ(vorn->_AniManeger[1]._Clip->name(), "single_chuansong");
    // The model has 40 frames, numbered 0 to 39, but the "over" action asks for 35 to 50. The
    // start is kept and only the end is pulled back to 39.
    EXPECT_EQ(vorn->_AniManeger[2].startFrame, 35);
    EXPECT_EQ(vorn->_AniManeger[2].EndFrame, 39);  // clamped by the clip builder
    ASSERT_NE(vorn->_AniManeger[0]._Clip.get(), nullptr);
    EXPECT_EQ(vorn->_AniManeger[0]._Clip->wrapMode(), WrapMode::Once);
    EXPECT_TRUE(vorn->_AniManeger[0]._Clip->legacy());

    auto* box = tpl->get<BoxCollider>();
    ASSERT_NE(box, nullptr);
    // Box values are the model's bounds times 0.02. The x extent runs from -50 to 50, so 100
    // becomes 2; the z extent runs from 0 to 200, so the size becomes 4 and its centre, 100,
    // becomes 2.
    EXPECT_NEAR(box->size().x, 2, 1e-5);
    EXPECT_NEAR(box->size().y, 2, 1e-5);
    EXPECT_NEAR(box->size().z, 4, 1e-5);
    EXPECT_NEAR(box->center().z, 2, 1e-5);
    const Vector3 e = tpl->transform()->localEulerAngles();
    // A turn of 270 degrees about x is the same as -90, which is how the angle reads back when it
    // is kept within 0 to 360.
    EXPECT_NEAR(e.x, 270, 1e-3);

    // Bones below the root, the chunk with its hide marker and renderer settings.
    Transform* bone = tpl->transform()->find("Bip01/Bip01_bone_dye");
    // Bone 1 has bone 0 as its parent in the model, so it must be found nested under "Bip01" and
    // not beside it.
    ASSERT_NE(bone, nullptr);
    Transform* chunk = tpl->transform()->childByName("body#10_hide");
    ASSERT_NE(chunk, nullptr);
    auto* smr = chunk->sceneObject()->get<SkinnedMeshRenderer>();
    ASSERT_NE(smr, nullptr);
    // The chunk is still built with its renderer and components. The "_hide" ending in its name
    // only switches the renderer off.
    EXPECT_FALSE(smr->enabled());
    EXPECT_TRUE(smr->updateWhenOffscreen());
    EXPECT_NE(chunk->sceneObject()->get<CVornEffectBoneDye>(), nullptr);

    // A copy's bones are its own.
    EXPECT_NE(got[0]->transform()->find("Bip01"), bone);
    EXPECT_NE(got[0]->transform()->find("Bip01"), nullptr);
}

// An answer from the cache runs the callback inside LoadXFileAsset and returns 0, because nothing
// is left waiting. A nonzero id therefore tells a real load from a cached one throughout this
// test.
TEST_F(ImportFixture, CachedPathAnswersAtOnceWithZeroAndClearReloads) {
    xf().IsOpenReadXFile = true;
    PutModel(kHero, SmallHero());
    SceneObject* first = nullptr;
    xf().LoadXFileAsset(kHero, [&](SceneObject* o) { first = o; });
    ASSERT_TRUE(FramesUntil([&] { return first != nullptr; }));
    // No textures are held here, so the lookup of body.tga fails. That is logged with the full
    // path but does not stop the model from being built and handed out.
    EXPECT_TRUE(Logged("XFileAssetManager 加载Xfile贴图失败GameDependences/Art/XModel/comtexture/body.tga"));

    SceneObject* again = nullptr;
    EXPECT_EQ(xf().LoadXFileAsset(kHero, [&](SceneObject* o) { again = o; }), 0u);
    // No frame has run since the call, so the object can only have come from the callback being
    // run on the spot.
    ASSERT_NE(again, nullptr);
    EXPECT_NE(again, first);
    // A cached path accepts a null callback and still answers 0.
    EXPECT_EQ(xf().LoadXFileAsset(kHero, nullptr), 0u);

    // Clearing destroys the template; the next request loads and imports again.
    WeakRef<SceneObject> tpl = xf().dicCacheXfiles[kHero];
    xf().ClearXFileAsset();
    // The pending destroys are carried out here, before the weak reference is read, so that it can
    // show the template is gone.
    Object::flushDestroys();
    EXPECT_EQ(tpl.get(), nullptr);
    EXPECT_TRUE(again->transform() != nullptr);  // copies are their owners'
    SceneObject* reloaded = nullptr;
    // A nonzero id shows that the path is no longer treated as cached and that a new load has been
    // queued.
    EXPECT_NE(xf().LoadXFileAsset(kHero, [&](SceneObject* o) { reloaded = o; }), 0u);
    ASSERT_TRUE(FramesUntil([&] { return reloaded != nullptr; }));
    EXPECT_NE(xf().dicCacheXfiles[kHero].get(), nullptr);
}

// Clearing while a request waits answers it with no object; the import still running then
// caches its template for later requests but answers nobody twice.
TEST_F(ImportFixture, ClearAnswersTheWaitingRequestsWithNoObject) {
    xf().IsOpenReadXFile = true;
    PutModel(kHero, SmallHero());
    int calls = 0;
    // A marker that is never dereferenced. It differs from null, so the later check can tell
    // "called with no object" from "not called at all".
    SceneObject* got = reinterpret_cast<SceneObject*>(1);
    EXPECT_NE(xf().LoadXFileAsset(kHero, [&](SceneObject* o) { ++calls, got = o; }), 0u);
    ASSERT_FALSE(xf().dic_waitLoadFile.empty());
    xf().ClearXFileAsset();
    // The answer comes from within ClearXFileAsset, since no frame has run between the request and
    // this line.
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(got, nullptr);
    EXPECT_TRUE(xf().dic_waitLoadFile.empty());
    // These frames give the download and import that were already under way time to finish. The
    // count must stay at 1, because the waiter was removed when it was answered.
    for (int i = 0; i < 60; ++i) Frame();
    EXPECT_EQ(calls, 1);
    SceneObject* later = nullptr;
    // The returned id is left unchecked because either route is fine here. FramesUntil tests its
    // condition before the first frame, so an answer given at once counts too.
    xf().LoadXFileAsset(kHero, [&](SceneObject* o) { later = o; });
    ASSERT_TRUE(FramesUntil([&] { return later != nullptr; }));
}

TEST_F(ImportFixture, FailuresAnswerEveryWaiterWithNoObject) {
    xf().IsOpenReadXFile = true;
    struct Case {
        const char* what;
        const char* path;
        std::string bytes;  // empty: no file at all
        const char* logged;
    };
    // Only the truncated case uses these bytes. It takes the first half of a valid model, so the
    // start of the data is right and the import has to fail further on.
    std::vector<uint8_t> good = X2Writer::Write(SmallHero());
    const std::vector<Case> cases = {
        {"file missing", "xmodel/heroes/none.x2", "", nullptr},
        {"not a model", "xmodel/heroes/junk.x2", "this is not a model file", ",xmodel/heroes/junk.x2"},
        {"truncated", "xmodel/heroes/cut.x2", std::string(good.begin(), good.begin() + long(good.size() / 2)),
         ",xmodel/heroes/cut.x2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (!c.bytes.empty()) PutBytes(c.path, c.bytes);
        int answers = 0;
        SceneObject* got = reinterpret_cast<SceneObject*>(1);
        // The callback refers to locals of this loop pass, so the pass waits until both answers
        // have arrived before it goes on.
        auto cb = [&](SceneObject* o) {
            ++answers;
            got = o;
        };
        xf().LoadXFileAsset(c.path, cb);
        xf().LoadXFileAsset(c.path, cb);
        ASSERT_TRUE(FramesUntil([&] { return answers == 2; }));
        EXPECT_EQ(got, nullptr);
        if (c.logged) EXPECT_TRUE(Logged(c.logged));
        // Remembered as no model: answered at once, no new load.
        answers = 0;
        // A failed path is cached just as a built one is: the id is 0 and the callback runs inside
        // the call. The counter was reset above, so 1 counts this answer alone.
        EXPECT_EQ(xf().LoadXFileAsset(c.path, cb), 0u);
        EXPECT_EQ(answers, 1);
        EXPECT_EQ(got, nullptr);
    }
    // Nothing half-built is left under the import root, and the records went back to the pool.
    Object::flushDestroys();
    // The cases that reached the importer had a root object made for them, so a failed import has
    // to remove its root as well as report the failure.
    EXPECT_EQ(xf().XFileRoot()->childCount(), 0u);
    EXPECT_TRUE(CVornPrefabManagerEngine::_loadtasks.empty());
}

// This test drives the importer directly, without the download queue, the template cache or the
// loader's frame update. Each Update call is therefore exactly one tick, and the order of
// completion can be checked step by step.
TEST_F(ImportFixture, TwoQueuedImportsBuildOnSuccessiveTicksAndCachedTexturesFinishInTheTick) {
    HoldTexture("GameDependences/Art/effect/texture/yanwu/yanwu_3.PNG");
    HoldTexture("GameDependences/Art/XModel/comtexture/body.tga");
    const std::vector<uint8_t> bytes = X2Writer::Write(SmallHero());
    std::vector<std::string> done;
    // A finished import is recorded by its path, and a failed one gets "=none" appended, so the
    // comparisons below check success as well as order.
    auto finish = [&](const std::string& p, SceneObject* root) { done.push_back(p + (root ? "" : "=none")); };
    CVornPrefabManagerEngine::StartImPort("a", "xmodel/effect/a.x2", bytes, true, finish);
    CVornPrefabManagerEngine::StartImPort("b", "xmodel/effect/b.x2", bytes, true, finish);
    // Both roots exist, empty and active, from the moment they are queued.
    Transform* root = xf().XFileRoot();
    ASSERT_EQ(root->childCount(), 2u);
    EXPECT_TRUE(root->child(0)->sceneObject()->activeSelf());
    EXPECT_EQ(root->child(1)->childCount(), 0u);

    CVornPrefabManagerEngine::Update();
    // The first tick finishes only "a", although "b" is queued too. One build per tick spreads a
    // long queue over several frames. With its textures held, "a" needs no further tick to
    // complete.
    EXPECT_EQ(done, std::vector<std::string>{"xmodel/effect/a.x2"});
    CVornPrefabManagerEngine::Update();
    EXPECT_EQ(done, (std::vector<std::string>{"xmodel/effect/a.x2", "xmodel/effect/b.x2"}));
    // The importer created the root under the base name; the cache renames it.
    EXPECT_EQ(root->child(0)->sceneObject()->name(), "a");
    EXPECT_EQ(CVornPrefabManagerEngine::_buildingsettings.size(), 2u);
}

TEST_F(ImportFixture, RoadSwitchIsTheLoadersAndGatesTheImporter) {
    PutModel(kHero, SmallHero());
    // The switch off: the asset manager serves the bundles (nothing there: answered with none).
    SceneObject* fromBundles = reinterpret_cast<SceneObject*>(1);
    // With the switch off, the answer is a null object and id 0, and no entry appears in the model
    // loader's waiting list.
    EXPECT_EQ(am().InstantiateGameobject("GameResources/prefabs/heroes/h1.prefab",
                                         [&](SceneObject* o) { fromBundles = o; }),
              0u);
    EXPECT_EQ(fromBundles, nullptr);
    EXPECT_TRUE(xf().dic_waitLoadFile.empty());

    // On: the same request goes to the model file.
    xf().IsOpenReadXFile = true;
    SceneObject* model = nullptr;
    // The asset manager maps the prefab path to a model path:
    // "GameResources/prefabs/heroes/h1.prefab" is waited for as "xmodel/heroes/h1.x2".
    const uint32_t id = am().InstantiateGameobject("GameResources/prefabs/heroes/h1.prefab",
                                                   [&](SceneObject* o) { model = o; });
    EXPECT_NE(id, 0u);
    EXPECT_EQ(xf().dic_waitLoadFile.count(kHero), 1u);

    // Off again: the queued import waits; on: it resumes.
    xf().IsOpenReadXFile = false;
    // Frames keep running with the switch off, so the download queue is still stepped. Only the
    // import is held back, and the waiter stays registered until the switch returns.
    for (int i = 0; i < 50; ++i) Frame();
    EXPECT_EQ(model, nullptr);
    xf().IsOpenReadXFile = true;
    ASSERT_TRUE(FramesUntil([&] { return model != nullptr; }));
    // A copy carries its template's name with "(Clone)" added.
    EXPECT_EQ(model->name(), "heroes/h1(Clone)");
}

TEST_F(ImportFixture, TextureRequestsShareOneLoadAndFailuresAreNotCached) {
    Texture2D* tex = HoldTexture("tex/a.png");
    std::vector<Texture2D*> got;
    xf().LoadXFileTexture("tex/a.png", [&](Texture2D* t) { got.push_back(t); });
    xf().LoadXFileTexture("tex/a.png", [&](Texture2D* t) { got.push_back(t); });
    // No frame is run before this check. The asset manager answers a held texture within the call,
    // so both callbacks have already fired.
    EXPECT_EQ(got, (std::vector<Texture2D*>{tex, tex}));
    EXPECT_EQ(xf().dicCacheTexture["tex/a.png"].get(), tex);

    xf().LoadXFileTexture("tex/none.png", [&](Texture2D* t) { got.push_back(t); });
    EXPECT_EQ(got.back(), nullptr);
    EXPECT_TRUE(Logged("XFileAssetManager 加载Xfile贴图失败tex/none.png"));
    // Checked with count, because operator[] would insert an entry for the failed path and so
    // change what is being tested.
    EXPECT_EQ(xf().dicCacheTexture.count("tex/none.png"), 0u);
}

TEST_F(ImportFixture, ASecondBuildOfACachedPathIsLoggedAndReplacesOnlyWithAnObject) {
    const std::string path = "xmodel/effect/e1.x2";
    SceneObject* first = SceneObject::create("e1");
    SceneObject* second = SceneObject::create("e1");
    // The callback that ends an import is called by hand with two plain objects, which plays out
    // two builds of one path without any model file.
    xf().LoadXFileCallBack(path, first);
    EXPECT_EQ(first->name(), "effect/e1");
    xf().LoadXFileCallBack(path, nullptr);
    EXPECT_TRUE(Logged("XFileAssetManager 已经存在对应的XfileModel:" + path));
    // A null result for a path that already has a template is logged, but the existing template
    // stays in the cache.
    EXPECT_EQ(xf().dicCacheXfiles[path].get(), first);
    xf().LoadXFileCallBack(path, second);
    EXPECT_EQ(xf().dicCacheXfiles[path].get(), second);
    EXPECT_NE(WeakRef<SceneObject>(first).get(), nullptr);  // the old template is not destroyed
}
