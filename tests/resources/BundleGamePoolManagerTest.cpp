/*
 * Runs the battle pool against a really packed bundle to check requests, resting objects and
 * clearing. The fixture writes a prefab with one child, packs it, loads the manifest and steps
 * frames. The first request for the prefab waits for further frames, while one that a resting
 * object can serve is answered inside the call.
 */
#include "core/GamePoolManager.h"
#include "engine/Layers.h"
#include "engine/SceneObject.h"
#include "engine/Transform.h"
#include "tests/resources/BundleTestKit.h"

namespace {

class BundleGamePoolManagerTest : public BundleFixture {
protected:
    const std::string unit = "GameResources/prefabs/units/u1.prefab";
    void SetUp() override {
        BundleFixture::SetUp();
        Src("bundles.json", R"({"bundles":[{"name":"units","files":["GameResources/prefabs/units/"]}]})");
        Src("GameResources/prefabs/units/u1.prefab", R"({"children":[{"name":"body"}]})");
        Pack();
        StartUp();
        Frames(12);
    }
    void TearDown() override {
        // The pool goes first, while the asset and atlas managers that the base tears down still
        // exist.
        if (GamePoolManager::HasInstance()) GamePoolManager::Instance()->Destory();
        BundleFixture::TearDown();
    }
    GamePoolManager& pool() { return *GamePoolManager::Instance(); }
};

TEST_F(BundleGamePoolManagerTest, OneLoadServesEveryWaitingRequestWithItsOwnClone) {
    std::vector<SceneObject*> got;
    uint32_t a = pool().GetBattlePoolItem(unit, [&](SceneObject* o) { got.push_back(o); });
    uint32_t b = pool().GetBattlePoolItem(unit, [&](SceneObject* o) { got.push_back(o); });
    uint32_t c = pool().GetBattlePoolItem(unit, [&](SceneObject* o) { got.push_back(o); });
    EXPECT_NE(a, 0u);
    EXPECT_NE(b, 0u);
    EXPECT_NE(a, b);
    // c joined the same pending load, so cancelling it drops just its callback: two objects
    // arrive, not three.
    pool().UnRegisterLoadCallBack(c);
    EXPECT_EQ(pool().curLoadingTask.size(), 1u);
    ASSERT_TRUE(FramesUntil([&] { return got.size() == 2; }));
    EXPECT_NE(got[0], got[1]);
    EXPECT_EQ(got[0]->name(), unit);
    EXPECT_TRUE(pool().curLoadingTask.empty());

    // Handed back, it rests hidden and comes back before the request returns.
    pool().DespawnBattlePoolItem(got[0]);
    EXPECT_EQ(got[0]->layer(), Layers::kIgnoreRender);
    EXPECT_EQ(got[0]->transform()->child(0)->sceneObject()->layer(), Layers::kIgnoreRender);
    EXPECT_FALSE(got[0]->activeInHierarchy());
    SceneObject* again = nullptr;
    EXPECT_EQ(pool().GetBattlePoolItem(unit, [&](SceneObject* o) { again = o; }), 0u);
    EXPECT_EQ(again, got[0]);
    // A renamed object rests under its new name.
    got[1]->setName("other");
    pool().DespawnBattlePoolItem(got[1]);
    SceneObject* fresh = nullptr;
    // got[0] is still out and got[1] rests as "other", so nothing rests under unit and another
    // clone is needed.
    ASSERT_TRUE(pool().GetPoolItem(unit, fresh));
    EXPECT_NE(fresh, got[1]);
}

TEST_F(BundleGamePoolManagerTest, ClearingReleasesTemplatesAndKeepsTemporaryObjects) {
    SceneObject* got = nullptr;
    pool().GetBattlePoolItem(unit, [&](SceneObject* o) { got = o; });
    ASSERT_TRUE(FramesUntil([&] { return got != nullptr; }));
    Frames(12);
    EXPECT_EQ(BundleCount("units.assetbundle"), 1);  // the pool's caller reference
    SceneObject* temp = pool().GetTempObj("fx_root");
    EXPECT_EQ(temp->name(), "fx_root");
    pool().RecycleTempObj(temp);
    pool().CleraAllPool();
    // -1 is BundleCount's answer for a bundle gone from loadFinish; 0 would mean it is still held
    // there without references.
    EXPECT_EQ(BundleCount("units.assetbundle"), -1);
    EXPECT_EQ(pool().GetTempObj("again")->name(), "again");
    // A failed load answers null; a later pre-warm starts a new one.
    SceneObject* none = reinterpret_cast<SceneObject*>(1);
    // The non-null start value is never dereferenced; it lets null prove that the callback ran,
    // and did so before the call returned, as no frame is stepped.
    pool().GetBattlePoolItem("GameResources/prefabs/units/none.prefab", [&](SceneObject* o) { none = o; });
    EXPECT_EQ(none, nullptr);
    pool().PreGamePool(unit);
    ASSERT_TRUE(FramesUntil([&] { return pool().dic_ObjPool[unit].size() == 1; }));
}

}  // namespace
