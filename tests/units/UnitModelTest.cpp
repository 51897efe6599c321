// Unit models on real imported templates: the load chain through the engine-object pool, one
// pending load at a time, loads that fail or arrive after the unit went, the view's loads and
// returns, model changes (a hero's transform), the birth action, the kinds' sizes, towers' poses,
// bullets' first-visibility load, and decorations by bone.
#include <gtest/gtest.h>

#include "UnitModelFixture.h"
#include "effects/DynamicCullingSystem.h"
#include "engine/Collider.h"
#include "engine/Mesh.h"
#include "engine/SkinnedMeshRenderer.h"
#include "units/ClientBullet.h"
#include "units/ClientMonster.h"
#include "units/ClientPet.h"
#include "units/ClientPlayer.h"
#include "units/ClientTower.h"

namespace {

constexpr uint16_t kPlayer = 0x40;
constexpr uint16_t kMonster = 0x10;
constexpr uint16_t kTower = 0x2000 | 0x10;
constexpr uint16_t kBullet = 0x08;
const std::string kPath = "GameResources/prefabs/monster/unit.prefab";

class UnitModel : public UnitModelFixture {
protected:
    ClientCharacter* Loaded(uint32_t id, uint16_t type, const std::string& path = kPath) {
        ClientCharacter* u = Make(id, type);
        u->SetModelPath(path);
        u->InitModel();
        return u;
    }
    static size_t Resting(const std::string& path) {
        auto& pool = GamePoolManager::Instance()->dic_ObjPool;
        auto it = pool.find(path);
        return it == pool.end() ? 0 : it->second.size();
    }
};

TEST_F(UnitModel, AClonedModelIsAttachedUnderTheRootAndBecomesReady) {
    Offer(kPath, UnitModelFixture::UnitModel());
    ClientCharacter* u = Make(7, kMonster);
    u->SetName("wolf");
    u->SetPlayerProfession(3);
    u->SetModelPath(kPath);
    u->InitModel();
    // Served inside the request: nothing pending, attached before the call returned.
    EXPECT_EQ(u->GetLoadAssetID(), 0u);
    ASSERT_TRUE(u->HasInitModel());
    SceneObject* model = u->GetModelObject();
    SceneObject* root = u->GetGameObject();
    EXPECT_EQ(root->name(), "wolf_3_7");
    EXPECT_EQ(model->transform()->parent(), root->transform());
    EXPECT_EQ(model->transform()->localPosition(), Vector3::zero());
    EXPECT_EQ(model->layer(), root->layer());
    EXPECT_TRUE(model->activeSelf());
    ASSERT_NE(u->GetVornManager(), nullptr);
    EXPECT_EQ(u->_boxcollider.get(), model->get<BoxCollider>());
    EXPECT_EQ(u->curModelPath, kPath);
    EXPECT_FLOAT_EQ(u->GetTransparent(), 1.0f);  // the new model's looks: opaque
    Frame();
    EXPECT_TRUE(u->GetVornManager()->beReadyToUse());
    EXPECT_EQ(Current(u), "idle");
    EXPECT_EQ(u->GetVornManager()->GetDefaultAnim(), "idle");
}

TEST_F(UnitModel, CommonAttackRuleFromTheModelsAttacks) {
    struct Case {
        std::vector<Action> actions;
        AttComAnimRule rule;
    };
    const Case cases[] = {
        {{{"idle", 0, 9}, {"attack_01", 10, 19}, {"attack_02", 20, 29}, {"attack_03", 30, 39}},
         AttComAnimRule::AttComAnimRule_Random123},
        {{{"idle", 0, 9}, {"attack_01", 10, 19}, {"attack_02", 20, 29}},
         AttComAnimRule::AttComAnimRule_Random12},
        {{{"idle", 0, 9}, {"attack_01", 10, 19}}, AttComAnimRule::AttComAnimRule_Random1},
        {{{"idle", 0, 9},
          {"attack_01", 10, 19},
          {"attack_02", 20, 29},
          {"attack_loop02", 30, 39},
          {"attack_loop03", 40, 49}},
         AttComAnimRule::AttComAnimRule_Loop23},
    };
    uint32_t id = 1;
    for (const Case& c : cases) {
        const std::string path = "GameResources/prefabs/monster/m" + std::to_string(id) + ".prefab";
        Offer(path, ImportModel("m" + std::to_string(id), c.actions));
        ClientCharacter* u = Loaded(id++, kMonster, path);
        Frame();
        EXPECT_EQ(u->GetAttComAnimRule(), int32_t(c.rule)) << path;
    }
}

TEST_F(UnitModel, OnePendingLoadAtATimeAndLateArrivals) {
    Loading(kPath);
    ClientCharacter* u = Loaded(1, kMonster);
    const uint32_t first = u->GetLoadAssetID();
    EXPECT_NE(first, 0u);
    // Entering the view again before the clone came: the first callback is cancelled.
    u->OnVisibleInCameraRender(true);
    EXPECT_NE(u->GetLoadAssetID(), 0u);
    EXPECT_EQ(GamePoolManager::Instance()->dic_CallBack.size(), 1u);

    // A unit given back while its load waits (and its record taken for another unit) gets
    // nothing; the clone goes back to the pool.
    ClientMonster* gone = ClientMonster::Get();
    gone->SetModelPath(kPath);
    gone->InitModel();
    gone->Release();
    ClientMonster* again = ClientMonster::Get();
    ASSERT_EQ(again, gone);

    Offer(kPath, UnitModelFixture::UnitModel());
    EXPECT_EQ(u->GetLoadAssetID(), 0u);
    EXPECT_TRUE(u->HasInitModel());
    EXPECT_FALSE(again->HasInitModel());
    EXPECT_EQ(again->GetModelObject(), nullptr);
    EXPECT_EQ(Resting(kPath), 1u);
    again->Release();

    // A load nobody can serve is answered at once with nothing: no id is left pending.
    ClientCharacter* none = Loaded(3, kMonster, "GameResources/prefabs/monster/none.prefab");
    EXPECT_EQ(none->GetLoadAssetID(), 0u);
    EXPECT_FALSE(none->HasInitModel());
    none->playIdleAction(1);  // requests wait in the queue
    EXPECT_TRUE(CVornManagerHelper::Instance()->HasAnimationQueue(none->m_nVornManagerID));
}

TEST_F(UnitModel, LeavingTheViewReturnsTheModelAndCancelsItsLoad) {
    Loading(kPath);
    ClientCharacter* u = Loaded(1, kMonster);
    u->OnVisibleInCameraRender(false);
    EXPECT_EQ(u->GetLoadAssetID(), 0u);
    Offer(kPath, UnitModelFixture::UnitModel());
    EXPECT_FALSE(u->HasInitModel());

    u->OnVisibleInCameraRender(true);
    ASSERT_TRUE(u->HasInitModel());
    SceneObject* first = u->GetModelObject();
    Frame();
    u->OnVisibleInCameraRender(false);
    EXPECT_EQ(u->GetModelObject(), nullptr);
    EXPECT_EQ(u->GetVornManager(), nullptr);
    EXPECT_EQ(Resting(kPath), 1u);
    EXPECT_FALSE(first->activeInHierarchy());
    u->OnVisibleInCameraRender(true);
    EXPECT_EQ(u->GetModelObject(), first);  // the resting clone
    EXPECT_EQ(first->transform()->parent(), u->GetGameObject()->transform());
}

TEST_F(UnitModel, BirthPlaysBornOrIdleAndWaitsForTheNextModel) {
    Offer(kPath, UnitModelFixture::UnitModel());
    const std::string plain = "GameResources/prefabs/monster/plain.prefab";
    Offer(plain, ImportModel("plain", {{"idle", 0, 9}, {"run", 10, 19}}));

    ClientCharacter* u = Make(1, kMonster);
    u->EnablePlayerProperty(PROPERTY_BORN);
    u->SetModelPath(kPath);
    u->InitModel();
    EXPECT_FALSE(u->HasPlayerProperty(PROPERTY_BORN));
    Frame();
    EXPECT_EQ(Current(u), "born");

    ClientCharacter* w = Make(2, kMonster);
    w->EnablePlayerProperty(PROPERTY_BORN);
    w->SetModelPath(plain);
    w->InitModel();
    EXPECT_FALSE(w->HasPlayerProperty(PROPERTY_BORN));
    EXPECT_EQ(w->lastActionName, "idle");
    Frame();
    EXPECT_EQ(Current(w), "idle");

    // Hidden before its model came: the birth waits in the queue for the next model.
    Loading(kPath);
    ClientCharacter* h = Make(3, kMonster);
    h->EnablePlayerProperty(PROPERTY_BORN);
    h->SetModelPath(kPath);
    h->InitModel();
    h->OnVisibleInCameraRender(false);
    EXPECT_FALSE(h->HasPlayerProperty(PROPERTY_BORN));
    Offer(kPath, GamePoolManager::Instance()->dic_CachePoolManager[kPath].get());
    h->OnVisibleInCameraRender(true);
    Frame();
    EXPECT_EQ(Current(h), "born");
}

TEST_F(UnitModel, ChangeModelOnlyInBattleAndSwapsTheClone) {
    const std::string other = "GameResources/prefabs/monster/other.prefab";
    Offer(kPath, UnitModelFixture::UnitModel());
    Offer(other, ImportModel("other", {{"idle", 0, 9}, {"cast9", 10, 19}}));
    ClientCharacter* u = Loaded(1, kMonster);
    Frame();
    SceneObject* first = u->GetModelObject();
    u->SetPlayerProfession(44);  // a profession change asks for a new model
    u->SetModelPath(other);
    u->OnInitModel();
    EXPECT_EQ(u->GetModelObject(), first);  // outside a battle: nothing
    EXPECT_TRUE(u->m_bNeedChangeModel);

    Saroq::BattleManager::IsInGame = true;
    u->OnInitModel();
    EXPECT_FALSE(u->m_bNeedChangeModel);
    ASSERT_NE(u->GetModelObject(), first);
    EXPECT_EQ(Resting(kPath), 1u);
    EXPECT_TRUE(u->GetVornManager()->IsValidAnimate("cast9"));
    EXPECT_EQ(u->curModelPath, other);
    Frame();
    EXPECT_EQ(Current(u), "idle");
}

TEST_F(UnitModel, AHeroTransformLoadsTheNewHerosModel) {
    Tables().AddConfigs("dicHero_HeroData", R"([
        {"nHeroId": 105, "fRunStep": 1.0, "fScale": {"datas": [{"skinindex": 0, "scale": 50}]}},
        {"nHeroId": 106, "fRunStep": 1.0}
    ])");
    Offer("GameResources/prefabs/heroes/105.prefab", UnitModelFixture::UnitModel("h105"));
    Offer("GameResources/prefabs/heroes/106.prefab",
          ImportModel("h106", {{"idle", 0, 9}, {"cast9", 10, 19}}));
    Saroq::BattleManager::IsInGame = true;
    auto* hero = static_cast<ClientPlayer*>(Make(1, kPlayer));
    hero->SetPlayerProfession(105);
    hero->InitModel();
    ASSERT_TRUE(hero->HasInitModel());
    EXPECT_FLOAT_EQ(hero->GetModelObjScale(), 0.5f);
    Frame();
    Frame();
    SceneObject* first = hero->GetModelObject();

    hero->Transform(106, 0);
    ASSERT_NE(hero->GetModelObject(), first);
    EXPECT_TRUE(hero->GetVornManager()->IsValidAnimate("cast9"));
    EXPECT_TRUE(hero->m_replaceModel);
    EXPECT_FLOAT_EQ(hero->GetModelObjScale(), 1.0f);
    Frame();
    Frame();
    EXPECT_FALSE(hero->m_replaceModel);  // the new model keeps what it starts with
    // Unknown heroes change nothing.
    SceneObject* second = hero->GetModelObject();
    hero->Transform(999, 0);
    EXPECT_EQ(hero->GetModelObject(), second);
}

TEST_F(UnitModel, KindsSizeThemselvesFromTheModelBox) {
    Tables().AddConfigs(
        "dicMonsterData",
        R"([{"nMonsterID": 20, "fBodyModify": 0.5, "strModelPrefabPath": ")" + kPath + R"("}])");
    Offer(kPath, UnitModelFixture::UnitModel());
    ClientCharacter* m = Make(1, kMonster);
    m->SetPlayerProfession(20);
    ASSERT_EQ(m->GetModelPath(), kPath);
    m->InitModel();
    ASSERT_TRUE(m->HasInitModel());
    auto* box = m->GetModelObject()->get<BoxCollider>();
    ASSERT_NE(box, nullptr);
    // A model built from a model file lies on its side: height from z, width from y.
    EXPECT_FLOAT_EQ(m->GetModelObjScale(), 0.5f);
    EXPECT_FLOAT_EQ(m->modelHight, box->size().z * 0.5f);
    EXPECT_FLOAT_EQ(m->modelWight, box->size().y * 0.5f);
    EXPECT_FLOAT_EQ(m->centerPos.y, box->center().z);

    // Bullet 4802 is always 9.5 high; others from the box's extent and centre.
    ClientCharacter* b = Make(2, kBullet);
    b->SetModelPath(kPath);
    b->InitModel();
    ASSERT_TRUE(b->HasInitModel());
    EXPECT_FLOAT_EQ(b->modelHight, box->size().y * 0.5f + box->center().z);
    ClientCharacter* tall = Make(3, kBullet);
    tall->SetPlayerProfession(4802);
    tall->SetModelPath(kPath);
    tall->InitModel();
    EXPECT_FLOAT_EQ(tall->modelHight, 9.5f);

    // A soul sizes itself like its hero and lends its size to its master.
    Tables().AddConfigs("dicHero_HeroData",
                        R"([{"nHeroId": 105, "fScale": {"datas": [{"skinindex": 0, "scale": 200}]}}])");
    ClientCharacter* master = Make(4, kPlayer);
    auto* soul = ClientPet::Get();
    soul->bIsSoul = true;
    soul->parentCharacter = UnitRef(master);
    soul->SetPlayerProfession(105);
    soul->SetPetPath(kPath);
    ASSERT_TRUE(soul->HasInitModel());
    EXPECT_FLOAT_EQ(soul->GetModelObjScale(), 2.0f);
    EXPECT_FLOAT_EQ(master->modelHight, box->size().z * 2.0f);
    soul->Release();
}

TEST_F(UnitModel, TowersFollowTheRegistrysTowerState) {
    const std::string plain = "GameResources/prefabs/monster/plain.prefab";
    Offer(kPath, UnitModelFixture::UnitModel());
    Offer(plain, ImportModel("plain", {{"idle", 0, 9}, {"born", 10, 19}}));
    ClientCharacter* t = Loaded(1, kTower);
    ClientCharacter* bare = Loaded(2, kTower, plain);
    ClientCharacter* dead = Loaded(3, kTower);
    ASSERT_NE(dynamic_cast<ClientTower*>(t), nullptr);
    Frame();
    dead->SetDead(true);
    m->PlayTowerBornAnimation(true);
    EXPECT_EQ(Current(t), "born");
    EXPECT_EQ(Current(bare), "born");
    EXPECT_EQ(Current(dead), "idle");  // a dead tower plays nothing
    m->PlayTowerBornAnimation(false);
    EXPECT_EQ(Current(t), "ready");
    EXPECT_EQ(bare->lastActionName, "born");  // no "ready" pose: unchanged

    // A tower whose model becomes ready later reads the state itself.
    ClientCharacter* late = Loaded(4, kTower);
    Frame();
    EXPECT_EQ(Current(late), "ready");
}

TEST_F(UnitModel, BulletsLoadOnFirstVisibilityAndLoopPlayonce) {
    const std::string fx = "GameResources/prefabs/effect/fx.prefab";
    Offer(fx, ImportModel("fx", {{"playonce", 0, 19}}));
    Saroq::DynamicCullingSystem::SetDCSState(true);  // the grid decides; outside a battle it reports nothing
    ClientCharacter* hidden = Loaded(1, kBullet, fx);
    EXPECT_FALSE(hidden->HasInitModel());
    Saroq::DynamicCullingSystem::SetDCSState(false);
    ClientCharacter* b = Loaded(2, kBullet, fx);
    ASSERT_TRUE(b->HasInitModel());
    Frame();
    EXPECT_EQ(Current(b), "playonce");
    // Leaving the grid's window keeps its model.
    b->OnVisibleInCameraRender(false);
    EXPECT_TRUE(b->HasInitModel());
    EXPECT_FALSE(b->IsInView());
}

TEST_F(UnitModel, DecorationsSwitchTheirBoneAndItsMeshes) {
    Tables().AddConfigs("dicHero_HeroData",
                        R"([{"nHeroId": 105, "strDecoractionModelEffect": ["Bip001 Spine1"]}])");
    Offer("GameResources/prefabs/heroes/105.prefab", UnitModelFixture::UnitModel("h105"));
    auto* hero = static_cast<ClientPlayer*>(Make(1, kPlayer));
    hero->SetPlayerProfession(105);
    hero->CharacterSetDecorationShow(uint16_t(0));  // every decoration off before the model comes
    hero->InitModel();
    ASSERT_TRUE(hero->HasInitModel());
    Transform* bone = hero->GetVornManager()->GetBondTransByName("Bip001 Spine1");
    ASSERT_NE(bone, nullptr);
    EXPECT_FALSE(bone->sceneObject()->activeSelf());  // the arrival applied the flags
    hero->SetDecorationView(0, true);
    EXPECT_TRUE(bone->sceneObject()->activeSelf());
    EXPECT_TRUE(hero->GetDecorationShows()[0]);
    hero->SetDecorationView(3, false);  // nothing listed there: only the flag
    EXPECT_FALSE(hero->GetDecorationShows()[3]);

    // A weapon mesh driven by the bone goes with it.
    SceneObject* weapon = SceneObject::create("weapon", hero->GetModelObject()->transform());
    auto* renderer = weapon->add<SkinnedMeshRenderer>();
    auto* mesh = new Mesh("weapon");
    mesh->setVertices({Vector3(), Vector3(), Vector3()});
    BoneWeight used, unweighted, outside;
    used.boneIndex[0] = 0;
    used.weight[0] = 1;
    unweighted.boneIndex[0] = 1;
    outside.boneIndex[0] = 5;
    outside.weight[0] = 1;
    ASSERT_TRUE(mesh->setBoneWeights({used, unweighted, outside}));
    renderer->setSharedMesh(mesh);
    renderer->setBones({bone, hero->GetModelObject()->transform()});
    EXPECT_EQ(BoneMeshCache::GatherSkinMeshTransform(renderer), std::vector<Transform*>{bone});
    hero->ClearBoneMeshRender();
    hero->SetDecorationView(0, false);
    EXPECT_FALSE(weapon->activeSelf());
    hero->SetAllDecorationView(true);
    EXPECT_TRUE(weapon->activeSelf());
    EXPECT_TRUE(bone->sceneObject()->activeSelf());
    Object::destroyImmediate(mesh);
}

}  // namespace
