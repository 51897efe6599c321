// Units filled from sight snapshots: monsters, bullets and heroes.
#include "ClientCharacterManagerFixture.h"
#include "battle/VGamePlayerMoveCtrl.h"
#include "units/ClientBullet.h"
#include "units/ClientCharacterTypedProperty.h"
#include "units/ClientMonster.h"
#include "units/ClientPlayer.h"

namespace {

using Snapshot = RegistryFixture;

TEST_F(Snapshot, MonsterTakesItsSnapshotValues) {
    CSnapShotBaseData base = Base(0x10, 12.5f, 30.25f);
    base.m_uMoveSpeedDebuff = 5;
    base.m_bOnBorn = true;
    CSnapShotMonsterData mon = Monster(2001, 80);
    // Speeds arrive as whole hundredths, so 350 reads back as the attribute 3.5.
    mon.m_uBaseMoveSpeed = 350;
    mon.m_uMonsterType = 6;
    ClientCharacter* u = m->GetOrCreateClientMonster(11, base, mon, noBuffers);
    ASSERT_NE(u, nullptr);
    EXPECT_EQ(u->GetName(), "unit");
    EXPECT_FLOAT_EQ(u->GetPosition().x, 12.5f);
    // The second ground coordinate of the snapshot lands on z, because y is the height of a unit.
    EXPECT_FLOAT_EQ(u->GetPosition().z, 30.25f);
    EXPECT_TRUE(u->HasPlayerProperty(PROPERTY_BORN));
    EXPECT_EQ(u->GetProfession(), 2001u);
    EXPECT_EQ(u->GetSide(), 2);
    EXPECT_FLOAT_EQ(u->_viewlength, 8.0f);
    EXPECT_FLOAT_EQ(u->GetAttribute(CharAttr_HP), 80.0f);
    EXPECT_FLOAT_EQ(u->GetAttribute(CharAttr_MaxHP), 100.0f);
    EXPECT_FLOAT_EQ(u->GetAttribute(CharAttr_BaseMoveSpeed), 3.5f);
    EXPECT_FLOAT_EQ(u->GetAttribute(CharAttr_MoveSpeed), 3.0f);
    EXPECT_FLOAT_EQ(u->GetAttribute(CharAttr_Constitution), 0.5f);
    EXPECT_NE(dynamic_cast<sMonsterProperty*>(u->GetTypedProperty()), nullptr);
    // Only the server's tower type stores the hit points in the plain pair.
    EXPECT_EQ(u->GetHp(), 0u);

    CSnapShotMonsterData tower = Monster(2002, 70);
    tower.m_uMonsterType = 27;
    // This unit differs from the first in two inputs, the type 0x2010 and the monster type 27. Its
    // plain pair then holds 70 of 100, where the first monster read 0 from GetHp although its
    // attribute held 80.
    ClientCharacter* t = m->GetOrCreateClientMonster(12, Base(0x2010), tower, noBuffers);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->GetHp(), 70u);
    EXPECT_EQ(t->GetHpMax(), 100u);
}

// Two states count as dead: no hit points with status 0, and status 3 even with 50 hit points
// left. The caller gets null, a later lookup finds nothing, and the scripts hear one delete for
// the id, so code that creates monsters from snapshots has to accept a null result.
TEST_F(Snapshot, DeadMonsterSnapshotIsRegisteredKilledAndRemoved) {
    struct Case {
        uint32_t hp;
        uint8_t status;
    };
    const Case cases[] = {{0, 0}, {50, 3}};
    uint32_t id = 20;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.status);
        CSnapShotMonsterData mon = Monster(2001, c.hp);
        mon.m_uCharStatus = c.status;
        // The id grows before each creation, giving 21 and then 22, so the expected delete call
        // can only belong to the unit of this case.
        EXPECT_EQ(m->GetOrCreateClientMonster(++id, Base(0x10), mon, noBuffers), nullptr);
        EXPECT_EQ(m->GetClientCharacter(id), nullptr);
        EXPECT_EQ(CallsOf("delete"), "delete(" + std::to_string(id) + ")");
    }
    // Status 2 with hit points is alive.
    CSnapShotMonsterData alive = Monster(2001, 1);
    // A status other than 0 is not a death by itself: 2 with a single hit point still gives a
    // unit.
    alive.m_uCharStatus = 2;
    EXPECT_NE(m->GetOrCreateClientMonster(30, Base(0x10), alive, noBuffers), nullptr);
}

TEST_F(Snapshot, SummonWearsTheMasterSkinWhenTheSkinRowNamesIt) {
    // The rows have to be loaded before the summons are created, since the look is already
    // expected on the returned unit. A row matches when the master's profession and appearance
    // equal nHeroID and nSkinID and the summon's own id is in sChangeMonsterID.
    Tables().AddConfigs("dicHeroSkinData", R"([
        {"nHeroID": 105, "nSkinID": 2, "sChangeMonsterID": [2001, 2003]},
        {"nHeroID": 106, "nSkinID": 4, "sChangeMonsterID": [2001]}
    ])");
    // The master is registered and dressed first because the summon looks it up by id during its
    // creation. Profession 105 with appearance 2 selects the first row, which lists 2001, so the
    // summon takes appearance 2.
    ClientCharacter* master = Make(50, 0x40);
    master->SetPlayerProfession(105);
    master->SetAppearance(2);
    CSnapShotMonsterData mon = Monster(2001);
    mon.m_unMasterID = 50;
    ClientCharacter* summon = m->GetOrCreateClientMonster(51, Base(0x10), mon, noBuffers);
    ASSERT_NE(summon, nullptr);
    EXPECT_EQ(summon->m_uAppearance, 2u);
    EXPECT_EQ(summon->GetMasterID(), 50u);

    // A monster the row does not name keeps its look.
    CSnapShotMonsterData other = Monster(2002);
    other.m_unMasterID = 50;
    EXPECT_EQ(m->GetOrCreateClientMonster(52, Base(0x10), other, noBuffers)->m_uAppearance, 0u);

    // A master out of sight: the scripts are asked, with the master id.
    Answer("profession", "106");
    Answer("appearance", "4");
    // No unit 60 exists in this test, so the answers prepared above stand in for the master: 106
    // and 4 select the second row, and the summon takes appearance 4.
    mon.m_unMasterID = 60;
    Calls();
    ClientCharacter* far = m->GetOrCreateClientMonster(53, Base(0x10), mon, noBuffers);
    EXPECT_EQ(CallsOf("profession"), "profession(60)");
    EXPECT_EQ(far->m_uAppearance, 4u);

    // The scripts unbound: profession 0, nothing changes.
    CSharpCallLuaUtil::ClearFuncation();
    // The record still names master 60. Profession 0 matches no row, so the default look stays.
    EXPECT_EQ(m->GetOrCreateClientMonster(54, Base(0x10), mon, noBuffers)->m_uAppearance, 0u);
}

// The length follows from the bullet id alone, as no other field of the record is set. Ids are
// told apart one by one, not by range: 4847 and 4851 give 700 while 4850 between them gives 0, and
// 3801 gives 0 between 3800 and 3802.
TEST_F(Snapshot, BulletVisibleLengthByBulletId) {
    struct Case {
        uint16_t bullet;
        int32_t len;
    };
    const Case cases[] = {{3800, 99999}, {3802, 99999}, {3806, 99999}, {3801, 0},  {3336, 700},
                          {4851, 700},   {4850, 0},     {4847, 700},   {3979, 700}};
    uint32_t id = 100;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bullet);
        CSnapShotBulletData b;
        b.m_unBulletID = c.bullet;
        ClientCharacter* u = m->GetOrCreateClientBullet(++id, Base(0x08), b);
        ASSERT_NE(u, nullptr);
        EXPECT_EQ(u->m_iVirtualVisibleLen, c.len);
    }
}

TEST_F(Snapshot, BulletTakesItsRecordAndTellsTheScripts) {
    // The row is found by nBulletID, so it has to be in the table before the bullet is created. It
    // supplies the 500 dead times and the ignore-shelter property checked below, which the
    // snapshot record does not carry.
    Tables().AddConfigs(
        "dicBullet_BulletData",
        R"([{"nBulletID": 3900, "nDeadTimes": 500, "nIgnoreShelter": 1, "nCanBecomeTar": 0}])");
    CSnapShotBulletData b;
    b.m_unBulletID = 3900;
    b.m_uMasterID = 7;
    b.m_uSide = 3;
    b.m_uViewRange = 45;
    b.m_uBulletStatuID = 12;
    ClientCharacter* u = m->GetOrCreateClientBullet(70, Base(0x08), b);
    ASSERT_NE(u, nullptr);
    // The arguments are the unit id, the bullet id, the side and the master id, in that order.
    EXPECT_EQ(CallsOf("bulletmodel"), "bulletmodel(70,3900,3,7)");
    EXPECT_EQ(u->GetMasterID(), 7u);
    // A bullet's view range arrives in tenths, 45 giving 4.5, whereas a hero's fog range of 12 is
    // taken as 12.0.
    EXPECT_FLOAT_EQ(u->_viewlength, 4.5f);
    EXPECT_FLOAT_EQ(u->GetAttribute(CharAttr_BaseMoveSpeed), 1.0f);
    EXPECT_TRUE(u->HasPlayerProperty(PROPERTY_ISVIEWIGNORESHELTER));
    auto* prop = dynamic_cast<sBulletProperty*>(u->GetTypedProperty());
    ASSERT_NE(prop, nullptr);
    // Despite its name, uBulletID holds the id of the unit, 70, and not the id of the table row,
    // 3900.
    EXPECT_EQ(prop->uBulletID, 70u);
    EXPECT_EQ(prop->uDeadTimes, 500u);
    EXPECT_EQ(prop->uMasterID, 7u);
    EXPECT_EQ(prop->uStatusID, 12);
}

// The resource kind decides which attribute receives the value, and GetPowerTypeMax turns that
// attribute into the one for its maximum. Kind 1, for example, puts 40 into CharAttr_SkillEnergy
// and 90 into the matching maximum.
TEST_F(Snapshot, HeroSkillEnergyByResourceKind) {
    struct Case {
        uint8_t type;
        int32_t attr;
    };
    const Case cases[] = {{0, CharAttr_MP},
                          {1, CharAttr_SkillEnergy},
                          {2, CharAttr_SkillDander},
                          {3, CharAttr_SkillDanderEx},
                          {4, 0}};
    uint32_t id = 200;
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.type));
        CSnapShotPlayerData p;
        p.m_uProfession = 105;
        p.m_unHP = 10;
        p.m_unHPMax = 10;
        p.m_uSkillValueType = c.type;
        p.m_uSkillValue = 40;
        p.m_uSkillValueMax = 90;
        ClientPlayer* u = m->GetOrCreateClientPlayer(++id, Base(0x40), p, noEquip, noBuffers, noSkill);
        ASSERT_NE(u, nullptr);
        // Kind 4 has no attribute. Its row uses id 0, and both that id and its maximum have to
        // read 0, which shows that the 40 and 90 were not stored there.
        const float want = c.attr == 0 ? 0.0f : 40.0f;
        EXPECT_FLOAT_EQ(u->GetAttribute(c.attr), want);
        EXPECT_FLOAT_EQ(u->GetAttribute(ClientCharacter::GetPowerTypeMax(c.attr)),
                        c.attr == 0 ? 0.0f : 90.0f);
    }
    // Profession 192 on the dander kind fills the second dander maximum as well.
    CSnapShotPlayerData p;
    p.m_uProfession = 192;
    p.m_uSkillValueType = 2;
    p.m_uSkillValueMax = 60;
    ClientPlayer* u = m->GetOrCreateClientPlayer(300, Base(0x40), p, noEquip, noBuffers, noSkill);
    EXPECT_FLOAT_EQ(u->GetAttribute(CharAttr_SkillDanderMax), 60.0f);
    EXPECT_FLOAT_EQ(u->GetAttribute(CharAttr_SkillDanderExMax), 60.0f);
}

TEST_F(Snapshot, HeroValuesDeathAndDecorations) {
    CSnapShotPlayerData p;
    p.m_uProfession = 105;
    p.m_uAppearanceIndex = 2;
    p.m_uSide = 1;
    p.m_uFogViewRange = 12;
    p.m_uBaseMoveSpeed = 400;
    p.m_uAttackSpeed = 110;
    p.m_uiPhysicsAttack = 80;
    p.m_uiMagicAttack = 60;
    p.m_iPhysicsDef = 30;
    p.m_iMagicDef = 20;
    p.m_ucLevel = 7;
    // Zero hit points out of 500 mark the hero dead, yet the unit is still returned and stays
    // usable, unlike a monster, which is removed at once.
    p.m_unHP = 0;
    p.m_unHPMax = 500;
    // One bit for each decoration slot: 0x8001 has bits 0 and 15 set, so only the first and the
    // last of the 16 flags are shown.
    p.m_uDecorationShow = 0x8001;
    ClientPlayer* u = m->GetOrCreateClientPlayer(400, Base(0x40), p, noEquip, noBuffers, noSkill);
    ASSERT_NE(u, nullptr);
    EXPECT_EQ(u->GetProfession(), 105u);
    EXPECT_EQ(u->m_uAppearance, 2u);
    EXPECT_EQ(u->GetSide(), 1);
    EXPECT_FLOAT_EQ(u->_viewlength, 12.0f);
    EXPECT_FLOAT_EQ(u->GetAttribute(CharAttr_BaseMoveSpeed), 4.0f);
    EXPECT_FLOAT_EQ(u->GetAttribute(CharAttr_AttackSpeed), 110.0f);
    // Attacks and defences keep ids of their own: level, experience, points and relive stay clear.
    EXPECT_FLOAT_EQ(u->GetAttribute(CharAttr_PhysicsAttackMax), 80.0f);
    EXPECT_FLOAT_EQ(u->GetAttribute(CharAttr_MagicAttack), 60.0f);
    EXPECT_FLOAT_EQ(u->GetAttribute(CharAttr_PhysicsDef), 30.0f);
    EXPECT_FLOAT_EQ(u->GetAttribute(CharAttr_MagicDef), 20.0f);
    // The record carries level 7, but it is read through GetHeroLevel and the attribute
    // CharAttr_Level remains 0.
    for (int32_t id : {CharAttr_Level, CharAttr_Exp, CharAttr_AttributePoint, CharAttr_Relive})
        EXPECT_EQ(u->GetAttribute(id), 0.0f) << id;
    EXPECT_EQ(u->GetHeroLevel(), 7);
    EXPECT_TRUE(u->HasPlayerProperty(PROPERTY_DEAD));
    const bool* shown = u->GetDecorationShows();
    for (int i = 0; i < 16; ++i) EXPECT_EQ(shown[i], i == 0 || i == 15) << i;

    // No hit points and no maximum is not a death.
    CSnapShotPlayerData empty;
    ClientPlayer* e = m->GetOrCreateClientPlayer(401, Base(0x40), empty, noEquip, noBuffers, noSkill);
    EXPECT_FALSE(e->HasPlayerProperty(PROPERTY_DEAD));
}

TEST_F(Snapshot, HeroSnapshotForAnotherKindGivesNoneAndKeepsTheUnit) {
    CSnapShotPlayerData p;
    p.m_uProfession = 105;
    // Type 0x10 makes the registry build a monster, so the hero call has no ClientPlayer to
    // return. The unit stays registered under id 500, and because the hero values are not applied
    // its profession is 0 rather than 105.
    EXPECT_EQ(m->GetOrCreateClientPlayer(500, Base(0x10), p, noEquip, noBuffers, noSkill), nullptr);
    ClientCharacter* kept = m->GetClientCharacter(500);
    ASSERT_NE(kept, nullptr);
    EXPECT_NE(dynamic_cast<ClientMonster*>(kept), nullptr);
    EXPECT_EQ(kept->GetProfession(), 0u);  // unchanged
}

}  // namespace

namespace {

TEST_F(Snapshot, BulletFliesTowardItsTargetOnlyWithTargetAndSpeed) {
    struct Case {
        uint16_t tx, ty, speed;
        bool moves;
    };
    // The first row has everything a flight needs, and each later row sets one value to zero. A
    // zero in either target coordinate means no target, so a bullet cannot be sent to a point
    // lying on an axis.
    const Case cases[] = {
        {500, 600, 30, true}, {0, 600, 30, false}, {500, 0, 30, false}, {500, 600, 0, false}};
    uint32_t id = 600;
    for (const Case& c : cases) {
        SCOPED_TRACE(id);
        CSnapShotBaseData base = Base(0x08);
        base.m_uMoveSpeed = c.speed;
        CSnapShotBulletData b;
        b.m_unBulletID = 3801;
        b.m_uMoveTarPosX = c.tx;
        b.m_uMoveTarPosY = c.ty;
        ClientCharacter* u = m->GetOrCreateClientBullet(++id, base, b);
        ASSERT_NE(u, nullptr);
        // Movement is read straight after the creation, without an update in between, so the
        // creation itself has to start it.
        EXPECT_EQ(u->GetMoveCtrl()->IsMoving(), c.moves);
    }
}

}  // namespace
