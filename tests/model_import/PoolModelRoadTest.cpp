// The engine-object pool on the model-file road: with the switch on, effect (and hero, monster)
// templates the pool loads come from model files, never from the bundles; an effect instance gets
// its model built from the file its record names; a path already built answers inside the call.
#include <memory>

#include "core/GamePoolManager.h"
#include "effects/CEffectManager.h"
#include "effects/EffectCompiled.h"
#include "effects/EffectInstance.h"
#include "engine/Transform.h"
#include "model_runtime/CVornManager.h"
#include "model_runtime/ModelRuntimeComponentTypes.h"
#include "tests/model_import/ImportFixture.h"

namespace {

constexpr const char* kPrefab = "GameResources/prefabs/effect/buff/shield.x2";
constexpr const char* kFile = "xmodel/effect/buff/shield.x2";

class PoolModelRoad : public ImportFixture {
protected:
    void SetUp() override {
        ImportFixture::SetUp();
        ModelRuntimeComponentTypes::Register();
        HoldTexture("GameDependences/Art/effect/texture/yanwu/yanwu_1.tga");
        HoldTexture("GameDependences/Art/effect/texture/tiaodai/tiaodai_1.tga");
        HoldTexture("GameDependences/Art/XModel/comtexture/glow_1.tga");
    }
    void TearDown() override {
        if (GamePoolManager::HasInstance()) GamePoolManager::Instance()->Destory();
        ImportFixture::TearDown();
    }
    GamePoolManager& pool() { return *GamePoolManager::Instance(); }
};

TEST_F(PoolModelRoad, ModelFileNamesFollowTheRedirectRule) {
    struct Case {
        const char* name;
        const char* model;  // null: not a model-file name
    };
    const Case cases[] = {
        {"GameResources/prefabs/heroes/h1.prefab", "xmodel/heroes/h1.x2"},
        {"GameResources/prefabs/monster/m/m2.prefab", "xmodel/monster/m/m2.x2"},
        {"GameResources/prefabs/effect/buff/shield.x2", "xmodel/effect/buff/shield.x2"},
        {"GameResources/prefabs/effectx/a.prefab", "xmodel/effectx/a.x2"},  // a substring test
        {"GameResources/prefabs/other/a.prefab", nullptr},
        {"gameresources/prefabs/heroes/h1.prefab", nullptr},  // case-sensitive
        {"", nullptr},
    };
    for (const Case& c : cases) {
        std::string model = "untouched";
        EXPECT_EQ(Saroq::XFileAssetManager::ModelFileFor(c.name, model), c.model != nullptr) << c.name;
        EXPECT_EQ(model, c.model ? c.model : "untouched") << c.name;
    }
}

TEST_F(PoolModelRoad, PoolTemplatesComeFromModelFilesWhileTheRoadIsOn) {
    xf().IsOpenReadXFile = true;
    PutModel(kFile, X2Writer::EffectModel());
    std::vector<SceneObject*> got;
    const uint32_t a = pool().GetBattlePoolItem(kPrefab, [&](SceneObject* o) { got.push_back(o); });
    const uint32_t b = pool().GetBattlePoolItem(kPrefab, [&](SceneObject* o) { got.push_back(o); });
    EXPECT_NE(a, 0u);
    EXPECT_NE(b, 0u);
    EXPECT_EQ(xf().dic_waitLoadFile[kFile].size(), 1u);  // one road request for both
    ASSERT_TRUE(FramesUntil([&] { return got.size() == 2; }));
    ASSERT_NE(got[0], nullptr);
    ASSERT_NE(got[1], nullptr);
    EXPECT_NE(got[0], got[1]);
    for (SceneObject* o : got) {
        EXPECT_EQ(o->name(), kPrefab);  // pool clones are named after the pool path
        ASSERT_NE(o->get<CVornManager>(), nullptr);
        EXPECT_TRUE(o->get<CVornManager>()->_buildcomplate);
        EXPECT_EQ(o->transform()->parent(), nullptr);
    }
    EXPECT_EQ(xf().Counts().imported, 1u);
    EXPECT_EQ(xf().Counts().instantiated, 1u);  // the pool's template; its clones are the pool's

    // The template rests under the (inactive) pool object; the next request is answered inside
    // the call with 0, and a despawned clone is reused.
    SceneObject* tpl = pool().dic_CachePoolManager[kPrefab].get();
    ASSERT_NE(tpl, nullptr);
    EXPECT_EQ(tpl->transform()->parent(), pool().PoolObj()->transform());
    SceneObject* third = nullptr;
    EXPECT_EQ(pool().GetBattlePoolItem(kPrefab, [&](SceneObject* o) { third = o; }), 0u);
    ASSERT_NE(third, nullptr);
    EXPECT_NE(third, tpl);
    pool().DespawnBattlePoolItem(got[0]);
    SceneObject* reused = nullptr;
    EXPECT_EQ(pool().GetBattlePoolItem(kPrefab, [&](SceneObject* o) { reused = o; }), 0u);
    EXPECT_EQ(reused, got[0]);

    // Leaving the battle drops the template with the pool; the road still holds its own.
    WeakRef<SceneObject> oldPool(pool().PoolObj());
    pool().CleraAllPool();
    EXPECT_FALSE(pool().dic_CachePoolManager.count(kPrefab));
    ASSERT_TRUE(oldPool);
    EXPECT_TRUE(oldPool->isDestroyRequested());
    EXPECT_EQ(tpl->transform()->parent(), oldPool->transform());
    SceneObject* again = nullptr;
    EXPECT_EQ(pool().GetBattlePoolItem(kPrefab, [&](SceneObject* o) { again = o; }), 0u);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(xf().Counts().imported, 1u);  // no second import
}

TEST_F(PoolModelRoad, PathsAnsweredByTheRoadAtOnceReturnZero) {
    // A path the road already built (here by the asset manager's instantiation): the pool's
    // request is answered inside the call; a stale id would later cancel someone else's request.
    xf().IsOpenReadXFile = true;
    PutModel(kFile, X2Writer::EffectModel());
    SceneObject* first = nullptr;
    am().InstantiateGameobject(
        kPrefab, [&](SceneObject* o) { first = o; }, false, 0);
    ASSERT_TRUE(FramesUntil([&] { return first != nullptr; }));
    SceneObject* got = nullptr;
    EXPECT_EQ(pool().GetBattlePoolItem(kPrefab, [&](SceneObject* o) { got = o; }), 0u);
    ASSERT_NE(got, nullptr);
    EXPECT_TRUE(pool().dic_CallBack.empty());
    EXPECT_TRUE(pool().curLoadingTask.empty());
}

TEST_F(PoolModelRoad, MissingModelFileAnswersNoneAndTheRoadOffLeavesTheFilesAlone) {
    // Road on, no file: none, and never a bundle load.
    xf().IsOpenReadXFile = true;
    bool answered = false;
    SceneObject* got = reinterpret_cast<SceneObject*>(1);
    pool().GetBattlePoolItem(kPrefab, [&](SceneObject* o) {
        answered = true;
        got = o;
    });
    ASSERT_TRUE(FramesUntil([&] { return answered; }));
    EXPECT_EQ(got, nullptr);
    EXPECT_EQ(xf().Counts().failed, 1u);
    EXPECT_TRUE(pool().curLoadingTask.empty());

    // Road off: the pool asks the bundles (which hold nothing here) and the model file stays
    // untouched even though it now exists.
    xf().IsOpenReadXFile = false;
    const std::string other = "GameResources/prefabs/effect/hit/spark.x2";
    PutModel("xmodel/effect/hit/spark.x2", X2Writer::EffectModel());
    answered = false;
    pool().GetBattlePoolItem(other, [&](SceneObject* o) {
        answered = true;
        got = o;
    });
    EXPECT_FALSE(xf().dic_waitLoadFile.count("xmodel/effect/hit/spark.x2"));
    ASSERT_TRUE(FramesUntil([&] { return answered; }));
    EXPECT_EQ(got, nullptr);
    EXPECT_EQ(xf().Counts().imported, 0u);
}

TEST_F(PoolModelRoad, EffectInstanceTakesTheModelItsRecordNames) {
    xf().IsOpenReadXFile = true;
    PutModel(kFile, X2Writer::EffectModel());
    auto rec = std::make_shared<EFFECT_INSTANCE_COMPILED>();
    CEffectManager::SetDefaultEffectInstanceCompiled(*rec);
    EffectInstance* inst = EffectInstance::Get();
    inst->setGameObject(pool().GetTempObj("EffectInstance_0"));
    inst->data = rec.get();
    const uint64_t before = EffectInstance::ModelsAttached();
    inst->InitModel("buff\\shield.x2");  // as an effect config may write it
    EXPECT_EQ(inst->modelPath, kPrefab);
    EXPECT_NE(inst->loadGameID, 0u);
    ASSERT_TRUE(FramesUntil([&] { return inst->modelObj.get() != nullptr; }));
    SceneObject* model = inst->modelObj.get();
    EXPECT_EQ(inst->loadGameID, 0u);
    EXPECT_EQ(model->transform()->parent(), inst->_gameObject->transform());
    EXPECT_EQ(inst->m_vornManager.get(), model->get<CVornManager>());
    EXPECT_TRUE(model->activeSelf());
    EXPECT_EQ(EffectInstance::ModelsAttached(), before + 1);
    inst->OnDestroy();
}

}  // namespace
