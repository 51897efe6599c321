// The monster, tower, fighter, bullet and pet kinds the registry makes: their table data, scales
// and hooks.
#include "ClientCharacterManagerFixture.h"
#include "battle/VGamePlayerMoveCtrl.h"
#include "core/Tool.h"
#include "engine/SceneObject.h"
#include "net/MsgMoveRecords.h"
#include "units/ClientBullet.h"
#include "units/ClientCharacterTypedProperty.h"
#include "units/ClientMonster.h"
#include "units/ClientPet.h"
#include "units/ClientTower.h"
#include "units/PlayerStatusMgr.h"
#include "units/SPlayerStatusDataOfClient.h"

namespace {

using Kinds = RegistryFixture;

// Text that matches no entry ends as a soldier, so a misspelt row gives an ordinary soldier and no
// error.
TEST_F(Kinds, MonsterTypeFromTheRowText) {
    struct Case {
        const char* text;
        MonsterType type;
    };
    const Case cases[] = {
        {"monstertype_5v5_tower", eMonsterType_Tower},
        {"monstertype_battle_field_altar", eMonsterType_Tower},
        {"monstertype_5v5_wild", eMonsterType_Wild},
        {"monstertype_5v5_god", eMonsterType_God},
        {"monstertype_5v5_boss", eMonsterType_Boss},
        {"monstertype_5v5_eye", eMonsterType_Eye},
        {"monstertype_5v5_shoot", eMonsterType_Soldier},
        {"monstertype_5v5_summonmonster", eMonsterType_SummonMonster},
        {"monstertype_bullet", eMonsterType_Bullet},
        {"MonsterType_5v5_Wild", eMonsterType_Soldier},  // exact text only
        {"", eMonsterType_Soldier},
    };
    for (const Case& c : cases) EXPECT_EQ(ClientMonster::MonsterTypeOf(c.text), c.type) << c.text;
}

TEST_F(Kinds, MonsterTemplateDataFromItsRow) {
    // The row has to be loaded before SetPlayerProfession, which looks it up by nMonsterID and
    // fills the unit from it.
    Tables().AddConfigs("dicMonsterData", R"([
        {"nMonsterID": 2001, "strMonsterType": "monstertype_5v5_boss", "nUseSkill1": 900, "fAttackDistance": 3.5,
         "strModelPrefabPath": "GameResources/prefabs/monster/boss.prefab", "bDissolveEffect": true,
         "fEffectModify": 1.25, "nBindEffectScale": 80, "nTurnStart": 1, "fRunStep": 2.5}
    ])");
    auto* u = static_cast<ClientMonster*>(Make(1, 0x10));
    u->SetPlayerProfession(2001);
    EXPECT_EQ(u->GetMonsterType(), eMonsterType_Boss);
    EXPECT_EQ(u->GetCommonAttackSkillID(), 900u);
    EXPECT_FLOAT_EQ(u->fAttackRange(), 3.5f);
    EXPECT_EQ(u->GetModelPath(), "GameResources/prefabs/monster/boss.prefab");
    EXPECT_TRUE(u->m_HasDissolveEffect);
    EXPECT_FLOAT_EQ(u->GetEffectScale(), 1.25f);
    // This field is a percentage, 80 / 100 = 0.8, while fEffectModify above is used as it stands.
    EXPECT_FLOAT_EQ(u->GetBindEffectScale(), 0.8f);
    EXPECT_TRUE(u->IsTurnStart());
    EXPECT_FLOAT_EQ(u->m_fRunStep, 2.5f);
    EXPECT_EQ(u->GetParentObj(), m->MonsterRoot());

    // A skin loads the skinned template.
    u->SetAppearance(3);
    // The skin number goes in front of the extension: "boss.prefab" with appearance 3 becomes
    // "boss_skin3.prefab".
    EXPECT_EQ(u->GetModelPath(), "GameResources/prefabs/monster/boss_skin3.prefab");

    // Without a row: the unit's defaults.
    auto* bare = static_cast<ClientMonster*>(Make(2, 0x10));
    bare->SetPlayerProfession(2999);
    // The row pointer stays null here, so each getter below has to cope without it: scales fall
    // back to 1, the turn flag to false and the path to empty.
    EXPECT_EQ(bare->pbmonsterData, nullptr);
    EXPECT_FLOAT_EQ(bare->GetEffectScale(), 1.0f);
    EXPECT_FLOAT_EQ(bare->GetBindEffectScale(), 1.0f);
    EXPECT_FALSE(bare->IsTurnStart());
    EXPECT_EQ(bare->GetModelPath(), "");

    // InitTimes takes the start from this static clock, so a fixed value makes the stamp
    // predictable.
    Tool::m_startTimeMills = 123456;
    u->InitTimes(5, 9);
    EXPECT_EQ(u->_curlifetimes, 5u);
    EXPECT_EQ(u->_maxlifetimes, 9u);
    EXPECT_EQ(u->_starttime, 123456);
}

TEST_F(Kinds, TowersHangUnderTheTowerRoot) {
    // The chain Client, GameUnit, Tower is built before the first tower, because the registry
    // finds this root in the scene and does not create it.
    SceneObject* client = SceneObject::create("Client");
    SceneObject* units = SceneObject::create("GameUnit", client->transform());
    SceneObject* towers = SceneObject::create("Tower", units->transform());
    auto* t = static_cast<ClientTower*>(Make(1, 0x2010));
    EXPECT_EQ(m->TowerRoot(), towers);
    EXPECT_EQ(t->GetParentObj(), towers);
    // A tower taken now parents its root there.
    ClientCharacter* second = Make(2, 0x2010);
    ASSERT_NE(second->GetGameObject(), nullptr);
    EXPECT_EQ(second->GetGameObject()->transform()->parent(), towers->transform());
    // A root that went away is looked up again.
    Object::destroyImmediate(towers);
    // With no such object in the scene the result is null, neither the destroyed object nor a new
    // one. The miss is not remembered either: the next call finds the replacement.
    EXPECT_EQ(m->TowerRoot(), nullptr);
    SceneObject* again = SceneObject::create("Tower", units->transform());
    EXPECT_EQ(m->TowerRoot(), again);
}

TEST_F(Kinds, FighterPairsAndModelBox) {
    auto* f = static_cast<ClientFighter*>(Make(1, 0x10));
    f->SetHpHpMax(100, 120);
    f->SetMpMpMax(30, 50);
    f->Hurt(40);
    EXPECT_EQ(f->_hp, 60u);
    f->Hurt(70);  // the server's unsigned counter wraps
    // 60 - 70 is -10, which in 32 unsigned bits is 4294967286. Code that tests for zero or less
    // will not see this unit as out of health.
    EXPECT_EQ(f->_hp, 0xFFFFFFF6u);
    f->SkillUseMp(0);
    EXPECT_EQ(f->_mp, 30u);
    // The argument is the amount left, not the cost: 12 gives 12, where a cost would have given
    // 18. Zero means no news and leaves the 30 alone.
    f->SkillUseMp(12);
    EXPECT_EQ(f->_mp, 12u);

    // A box of extents (2, 3, 4) at model scale 0.5: a model built from a model file lies on its
    // side.
    f->SetModelObjScale(0.5f);
    // Lying on its side swaps y and z: the height is 4 * 0.5 = 2, the width 3 * 0.5 = 1.5, and the
    // centre (1, 2, 3) turns into (1, 3, 2). The scale touches only the sizes, not the centre.
    f->ApplyModelBox(Vector3(1, 2, 3), Vector3(2, 3, 4), true);
    EXPECT_FLOAT_EQ(f->modelHight, 2.0f);
    EXPECT_FLOAT_EQ(f->modelWight, 1.5f);
    EXPECT_TRUE(f->centerPos == Vector3(1, 3, 2));
    // Upright, the height comes from y, 3 * 0.5 = 1.5, and the width from x, 2 * 0.5 = 1.
    f->ApplyModelBox(Vector3(1, 2, 3), Vector3(2, 3, 4), false);
    EXPECT_FLOAT_EQ(f->modelHight, 1.5f);
    EXPECT_FLOAT_EQ(f->modelWight, 1.0f);
    EXPECT_TRUE(f->centerPos == Vector3(1, 2, 3));

    // Relive clears the dead flag and shows the name bar again.
    SceneObject* bar = SceneObject::create("bar");
    bar->setActive(false);
    f->_information = bar;
    f->OnDead(false);
    f->OnRelive();
    EXPECT_FALSE(f->IsDead());
    EXPECT_TRUE(f->_relive);
    EXPECT_TRUE(bar->activeSelf());
    // A new use starts from zero.
    f->OnInit();
    EXPECT_EQ(f->_hp, 0u);
    EXPECT_EQ(f->_mp, 0u);
}

TEST_F(Kinds, BulletTemplateScaleAndDeadTime) {
    Tables().AddConfigs("dicBullet_BulletData", R"([
        {"nBulletID": 3900, "strModelFile": "arrow_01.x2", "nDeadTimes": 500},
        {"nBulletID": 3901, "fModelSize": {"datas": [{"skinindex": 3, "scale": 1.5}]}},
        {"nBulletID": 3902, "fModelSize": {"datas": [{"skinindex": 0, "scale": 1.2}, {"skinindex": 3, "scale": 1.5}]}}
    ])");
    auto* b = static_cast<ClientBullet*>(Make(1, 0x08));
    b->SetPlayerProfession(3900);
    // Only the base name of the model file survives; its extension is replaced and the effect
    // folder put in front.
    EXPECT_EQ(b->GetModelPath(), "GameResources/prefabs/effect/arrow_01.prefab");
    EXPECT_EQ(b->GetParentObj(), m->BulletRoot());
    EXPECT_EQ(b->GetBulletPath("x"), "x");
    b->OnDead(false);
    // The row counts in milliseconds and the unit in seconds, so 500 becomes 0.5.
    EXPECT_FLOAT_EQ(b->fDeadTime, 0.5f);
    // A path set before stays.
    auto* kept = static_cast<ClientBullet*>(Make(2, 0x08));
    kept->SetModelPath("mine.prefab");
    kept->SetPlayerProfession(3900);
    EXPECT_EQ(kept->GetModelPath(), "mine.prefab");

    ClientCharacter* master = Make(10, 0x40);
    const BulletData* one = Tables().GetConfigJsonData_dicBullet_BulletData(3901);
    const BulletData* two = Tables().GetConfigJsonData_dicBullet_BulletData(3902);
    struct Case {
        const BulletData* row;
        uint32_t masterId;
        uint32_t skin;
        float scale;
    };
    // A lone entry wins before the master is looked up, which is why master 99 still gets 1.5 from
    // the first row. With several entries the master's skin is needed, so an unregistered master
    // leaves the scale at 1, as does a null row.
    const Case cases[] = {
        {one, 10, 1, 1.5f},     {one, 99, 0, 1.5f},  // a single entry serves every master
        {two, 10, 3, 1.5f},     {two, 10, 1, 1.2f},  // the master's skin, else skin 0
        {two, 99, 3, 1.0f},                          // master not registered
        {nullptr, 10, 3, 1.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.skin);
        master->m_uAppearance = c.skin;
        b->SetMasterID(c.masterId);
        EXPECT_FLOAT_EQ(b->GetModelScale(c.row), c.scale);
    }

    // Speeds follow only when not negative; the row's scale applies.
    b->ChangeBulletData(3902);
    EXPECT_EQ(b->GetProfession(), 3902u);
    // Master and skin must be in place before ChangeBulletInfo, which works out the scale during
    // the call: skin 3 in row 3902 gives 1.5. The -1 is skipped, so the last attribute stays at 0.
    b->SetMasterID(10);
    master->m_uAppearance = 3;
    b->ChangeBulletInfo(4, 6.0f, -1.0f);
    EXPECT_EQ(b->GetSide(), 4);
    EXPECT_FLOAT_EQ(b->GetAttribute(CharAttr_MoveSpeed), 6.0f);
    EXPECT_FLOAT_EQ(b->GetAttribute(CharAttr_Constitution), 0.0f);
    EXPECT_FLOAT_EQ(b->GetModelObjScale(), 1.5f);
}

TEST_F(Kinds, BulletExplodeNoticeMarksAndKills) {
    auto* b = static_cast<ClientBullet*>(Make(1, 0x08));
    // The typed property must exist before the notice, because the exploded flag is kept in it and
    // read back from it below.
    b->ActivateTypedProperty();
    b->onMsgS2cBulletExplodeNotify();
    EXPECT_TRUE(static_cast<sBulletProperty*>(b->GetTypedProperty())->bExploded);
    EXPECT_TRUE(b->IsDead());
    EXPECT_TRUE(b->HasPlayerProperty(PROPERTY_DEAD));
    // The registry's delete leaves it to the bullet's own destruction.
    m->DeleteClientCharacter(b);
    // The id is gone right after the call, without an OnUpdate, because the bullet's destruction
    // removes the map entry itself.
    EXPECT_EQ(m->GetClientCharacter(1), nullptr);
}

// The two flags differ: bInit latches at the first visible call and never falls back here, while
// IsInView follows every call. A hidden call before that start sets neither.
TEST_F(Kinds, BulletIsMarkedInViewFromItsFirstVisibleCall) {
    auto* b = static_cast<ClientBullet*>(Make(1, 0x08));
    b->OnVisibleInCameraRender(false);
    EXPECT_FALSE(b->bInit);
    EXPECT_FALSE(b->IsInView());
    b->OnVisibleInCameraRender(true);
    EXPECT_TRUE(b->bInit);
    EXPECT_TRUE(b->IsInView());
    b->OnVisibleInCameraRender(false);
    EXPECT_TRUE(b->bInit);
    EXPECT_FALSE(b->IsInView());
}

TEST_F(Kinds, PetsTakeTheirPathOnThePlayerLayer) {
    auto* p = static_cast<ClientPet*>(Make(1, 0x80));
    p->Init();
    // Init adds bit 0x01 to the pet's own 0x80, which gives 129.
    EXPECT_EQ(p->GetCharType(), 129);
    p->SetPetPath("GameResources/prefabs/pets/a.prefab");
    EXPECT_EQ(p->GetModelPath(), "GameResources/prefabs/pets/a.prefab");
    ASSERT_NE(p->GetGameObject(), nullptr);
    EXPECT_EQ(p->GetGameObject()->layer(), ClientCharacterManager::GetRenderLayer());
    EXPECT_FALSE(p->IsDynamicCull());
    p->GetGameObject()->transform()->setPosition(Vector3(4, 5, 6));
    EXPECT_TRUE(p->GetWorldPosition() == Vector3(4, 5, 6));
}

TEST_F(Kinds, ReconnectionClearDropsEveryStatusRecord) {
    m->InitMainRole();
    // These records are attached to no unit, so the clear has to empty the class's own register;
    // walking the units would miss them.
    SPlayerStatusDataOfClient::CreatePlayerStatusData();
    SPlayerStatusDataOfClient::CreatePlayerStatusData();
    ASSERT_EQ(SPlayerStatusDataOfClient::RegisteredCount(), 2u);
    m->DeleteSomeClientCharacter();
    EXPECT_EQ(SPlayerStatusDataOfClient::RegisteredCount(), 0u);
}

}  // namespace

namespace {

// The limit is strict: a pet exactly 0.1 away stays, one at 0.11 sets off. Each case takes a new
// pet, so no movement carries over from the case before.
TEST_F(Kinds, PetFollowsItsMasterBeyondATenth) {
    ClientCharacter* master = Make(1, 0x40);
    master->SetPosition(0.0f, 10.0f, true);
    struct Case {
        float dx;
        bool moves;
    };
    const Case cases[] = {{0.1f, false}, {0.11f, true}, {3.0f, true}};
    uint32_t id = 10;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.dx);
        auto* pet = static_cast<ClientPet*>(Make(++id, 0x80));
        pet->SetPosition(c.dx, 10.0f, true);
        pet->SetMasterID(1);
        // The pet gets a real speed before its step, so standing still can only come from the
        // distance.
        pet->SetAttribute(CharAttr_BaseMoveSpeed, 3.0f);
        pet->SetAttribute(CharAttr_MoveSpeed, 3.0f);
        pet->UpdateMoveSpeed();
        pet->OnUpdate(0.0f);
        EXPECT_EQ(pet->GetMoveCtrl()->IsMoving(), c.moves);
        if (c.moves) {
            // The path is a single point, the master's position in hundredths: (0, 10) is sent as
            // (0, 1000).
            EXPECT_EQ(pet->tempMoveList->stSize, 1);
            EXPECT_EQ(pet->tempMoveList->kTargetPos[0].x, 0);
            EXPECT_EQ(pet->tempMoveList->kTargetPos[0].y, 1000);
        }
    }
    // No registered master: no move of its own.
    auto* stray = static_cast<ClientPet*>(Make(20, 0x80));
    stray->SetPosition(50.0f, 50.0f, true);
    stray->SetMasterID(999);
    stray->OnUpdate(0.0f);
    EXPECT_FALSE(stray->GetMoveCtrl()->IsMoving());
}

}  // namespace
