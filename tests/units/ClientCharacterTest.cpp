// The unit base: pooled life, frame order, kind and property bits, selection, names and skins.
#include <gtest/gtest.h>

#include "ClientCharacterFixture.h"
#include "core/DataConfigManager.h"
#include "engine/Layers.h"
#include "engine/SceneObject.h"
#include "engine/Transform.h"
#include "units/ClientCharacterTypedProperty.h"

namespace {

using Unit = ClientCharacterFixture;

// A kind that counts the base hooks it gets.
class CountingUnit : public ClientCharacter {
public:
    // The base Init is not called, so a unit of this kind does nothing but count here.
    void Init() override { ++inits; }
    void InitTemplateData() override { ++templateReads; }
    int inits = 0;
    int templateReads = 0;
};

TEST_F(Unit, TakenFromThePoolClean) {
    ClientCharacter* u = Take();
    EXPECT_EQ(u->GetName(), "");
    EXPECT_EQ(u->ID(), 0u);
    EXPECT_EQ(u->GetCharType(), 0);
    EXPECT_EQ(u->GetPlayerProperty(), 0u);
    EXPECT_TRUE(u->GetViewBlock());
    EXPECT_TRUE(u->IsInView());
    EXPECT_FLOAT_EQ(u->GetScale(), 1);
    EXPECT_EQ(u->m_strIdleAction, "idle");
    EXPECT_EQ(u->m_strRunAction, "run");
    EXPECT_EQ(u->GetAttComAnimRule(), 4);
    EXPECT_EQ(u->GetHeroLevel(), 1);
    ASSERT_NE(u->GetGameObject(), nullptr);
    // The root's name is the unit's name, an underscore and the id. With an empty name and id 0
    // that leaves "_0".
    EXPECT_EQ(u->GetGameObject()->name(), "_0");
    EXPECT_EQ(u->GetGameObject()->layer(), Shown());
    EXPECT_FALSE(u->isDestroyed);
}

// Every value set here differs from the one a fresh unit has, so a field that the pool round trip
// leaves behind shows up in the second half.
TEST_F(Unit, ReusedRecordForgetsItsLastUse) {
    ClientCharacter* u = Take();
    u->SetID(7);
    u->SetCharType(0x40);
    u->SetName("hero");
    u->SetAttribute(CharAttr_HP, 50);
    u->EnablePlayerProperty(PROPERTY_HIDE | PROPERTY_DEAD);
    u->SetPosition(3, 4, true);
    u->CharacterSetDecorationShow(uint16_t(0xFFFF));
    u->SetDead(true);
    u->OnSelect(true);
    // DestoryR ends the use: usingSeq drops to 0. The selection is shared by all units, so it must
    // be cleared too, or it would keep pointing at a record that is back in the pool.
    u->DestoryR(0);
    EXPECT_EQ(u->usingSeq, 0u);
    EXPECT_EQ(ClientCharacter::GetSelectCharacter(), nullptr);

    ClientCharacter* again = Take();
    ASSERT_EQ(again, u);  // the pool hands the same record back
    EXPECT_EQ(again->ID(), 0u);
    EXPECT_EQ(again->GetName(), "");
    EXPECT_EQ(again->GetPlayerProperty(), 0u);
    EXPECT_FALSE(again->IsDead());
    EXPECT_TRUE(again->playerAttribute().empty());
    EXPECT_FLOAT_EQ(again->GetPosition().x, 0);
    for (int i = 0; i < 16; ++i) EXPECT_FALSE(again->GetDecorationShows()[i]);
    ASSERT_NE(again->GetGameObject(), nullptr);
}

TEST_F(Unit, InitRunsOnceOnTheFirstPreUpdateOfEachUse) {
    auto* u = ClassObjPool<CountingUnit>::Get();
    taken.push_back(u);
    u->UpdatePre(0.016f);
    u->UpdatePre(0.016f);
    EXPECT_EQ(u->inits, 1);
    // DestoryR arms Init again for the next use. The counter belongs to the test class and lives
    // through the pool, so the second use brings it from 1 to 2 rather than back to 1.
    u->DestoryR(0);
    ASSERT_EQ(ClassObjPool<CountingUnit>::Get(), u);
    u->UpdatePre(0.016f);
    EXPECT_EQ(u->inits, 2);
}

TEST_F(Unit, FrameStepMovesTheRootOnceAndReportsOnce) {
    ClientCharacter* u = Take();
    u->SetID(3);
    // With false as the last argument the position is stored at once, but the root waits for the
    // frame step. Two moves before that step therefore cost one root move and one report, both
    // with 7, 8.
    u->SetPosition(5, 6, false);
    u->SetPosition(7, 8, false);
    EXPECT_FLOAT_EQ(u->GetGameObject()->transform()->position().x, 0);  // not yet
    u->UpdatePre(0.016f);
    u->Update(0.016f);
    EXPECT_TRUE(u->_positionupdated);
    EXPECT_FALSE(u->_positionchanged);
    EXPECT_FLOAT_EQ(u->GetGameObject()->transform()->position().x, 7);
    EXPECT_FLOAT_EQ(u->GetGameObject()->transform()->position().z, 8);
    EXPECT_EQ(Calls(), "value(3,4,7.0,0.0,8.0)");
    // _positionupdated holds for a single frame: the step that moved the root sets it, and the
    // next step without a move clears it.
    u->Update(0.016f);
    EXPECT_FALSE(u->_positionupdated);
    EXPECT_EQ(Calls(), "");
}

TEST_F(Unit, KindBitsAnswerTheirTests) {
    struct Case {
        uint16_t bits;
        bool npc, bullet, monster, player, pet, summon, ai, tower;
    };
    // The kind is a bit set, so one unit can pass several tests: 0x2010 is monster 0x10 plus tower
    // 0x2000, and 0x1040 is player 0x40 plus AI 0x1000.
    const Case cases[] = {
        {0x0002, true, false, false, false, false, false, false, false},
        {0x0008, false, true, false, false, false, false, false, false},
        {0x2010, false, false, true, false, false, false, false, true},
        {0x1040, false, false, false, true, false, false, true, false},
        {0x0080, false, false, false, false, true, false, false, false},
        {0x0200, false, false, false, false, false, true, false, false},
        {0x4125, false, false, false, false, false, false, false, false},  // bits without a test
    };
    ClientCharacter* u = Take();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bits);
        // One unit goes through all the rows, so SetCharType has to replace the bits. If it added
        // them, the second row would still answer as an NPC.
        u->SetCharType(c.bits);
        EXPECT_EQ(u->IsNpc(), c.npc);
        EXPECT_EQ(u->IsBullet(), c.bullet);
        EXPECT_EQ(u->IsMonster(), c.monster);
        EXPECT_EQ(u->IsPlayer(), c.player);
        EXPECT_EQ(u->IsPet(), c.pet);
        EXPECT_EQ(u->IsSummonMonster(), c.summon);
        EXPECT_EQ(u->IsAIPlayer(), c.ai);
        EXPECT_EQ(u->IsTower(), c.tower);
    }
}

TEST_F(Unit, RoleIsTheUnitWithTheMainRolesId) {
    ClientCharacter* role = Take();
    ClientCharacter* other = Take();
    role->SetID(12);
    other->SetID(13);
    EXPECT_FALSE(role->IsRole());  // the main role still has id 0
    ClientCharacterManager::Instance()->GetMainRole()->SetID(12);
    EXPECT_TRUE(role->IsRole());
    EXPECT_FALSE(other->IsRole());
    // IsRole compares ids, not objects. Here two units share id 12 with the main role, and a unit
    // becomes or stops being the role just by a change of id.
    other->SetID(12);
    EXPECT_TRUE(other->IsRole());
    other->SetPlayerSide(10);
    EXPECT_TRUE(other->IsOB());
}

TEST_F(Unit, PropertyBitsAnswerAnyOfSeveralAndReport) {
    ClientCharacter* u = Take();
    u->SetID(1);
    Drop(u);
    u->EnablePlayerProperty(PROPERTY_HIDE | PROPERTY_FROST);
    // One common bit is enough: FROST is on and DEAD is not, yet the test passes. Code that needs
    // several bits together must ask for each one separately.
    EXPECT_TRUE(u->HasPlayerProperty(PROPERTY_DEAD | PROPERTY_FROST));
    EXPECT_FALSE(u->HasPlayerProperty(PROPERTY_DEAD | PROPERTY_BORN));
    u->DisablePlayerProperty(PROPERTY_FROST);
    EXPECT_FALSE(u->HasPlayerProperty(PROPERTY_FROST));
    EXPECT_TRUE(u->HasPlayerProperty(PROPERTY_HIDE));
    EXPECT_EQ(u->IsPlayerDead(), 0);
    u->TogglePlayerProperty(PROPERTY_DEAD, true);
    EXPECT_EQ(u->IsPlayerDead(), 1);
    u->UpdateValueChangeToLua();
    // FROST was switched off before the batch, so the number holds just HIDE and DEAD, whose sum
    // is 528. Four changes of the bits share one entry of type 14.
    EXPECT_EQ(Calls(), "value(1,14,528)");  // one mark, the bits as of the batch
    // 0x5 is 4 plus 1. The mask 0x4 | 0x8 meets it in 4, while 0x8 | 0x2 meets it nowhere.
    u->SetFlags(0x5);
    EXPECT_TRUE(u->HasFlag(0x4 | 0x8));
    EXPECT_FALSE(u->HasFlag(0x8 | 0x2));
}

TEST_F(Unit, RimLightFollowsGrassAndSelection) {
    ClientCharacter* u = Take();
    u->EnablePlayerProperty(PROPERTY_INGRASS);
    EXPECT_TRUE(u->GetRimLightState());
    // The second reason is switched on before the first goes off, which shows that clearing one
    // bit looks at the other and does not simply turn the light off.
    u->EnablePlayerProperty(PROPERTY_SELECTED);
    u->DisablePlayerProperty(PROPERTY_INGRASS);
    EXPECT_TRUE(u->GetRimLightState());  // still selected
    u->DisablePlayerProperty(PROPERTY_SELECTED);
    EXPECT_FALSE(u->GetRimLightState());
}

TEST_F(Unit, HideAndDisableModelMoveTheRootBetweenLayersAtOnce) {
    ClientCharacter* u = Take();
    SceneObject* child = SceneObject::create("Model", u->GetGameObject()->transform());
    child->setActive(false);
    // Each bit is tried alone, and each is enough to hide the unit. The layer changes inside the
    // setter, with no frame step in between, and clearing the bit brings it back the same way.
    for (uint32_t bit : {uint32_t(PROPERTY_HIDE), uint32_t(PROPERTY_DISABLEMODEL)}) {
        u->EnablePlayerProperty(bit);
        EXPECT_EQ(u->GetGameObject()->layer(), Hidden());
        EXPECT_EQ(child->layer(), Hidden());  // inactive children too
        u->DisablePlayerProperty(bit);
        EXPECT_EQ(u->GetGameObject()->layer(), Shown());
        EXPECT_EQ(child->layer(), Shown());
    }
    // Being out of view is a third reason for the hidden layer, with neither property bit set.
    u->SetIsInView(false);
    EXPECT_EQ(u->GetGameObject()->layer(), Hidden());
}

TEST_F(Unit, SightFlagsOfHeroesFollowTheSwitchOfBulletsTheirRow) {
    Saroq::DataConfigManager::Instance()->AddConfigs(
        "dicBullet_BulletData", R"([{"nBulletID": 900, "nApertureSide": 1, "nIgnoreShelter": 0}])");
    ClientCharacter* hero = Take();
    hero->SetCharType(0x40);
    // For this bit a switch of 0 turns it on, the reverse of the six bits in the loop below, where
    // 0 clears.
    hero->TogglePlayerFlag(PROPERTY_ISVIEWIGNORESHELTER, 0);
    EXPECT_TRUE(hero->HasPlayerProperty(PROPERTY_ISVIEWIGNORESHELTER));
    for (uint32_t bit : {PROPERTY_ADDSIDEMARKER, PROPERTY_NEEDUPDATEDIR, PROPERTY_SELECTED,
                         PROPERTY_BEATTACKING, PROPERTY_SHADOWMASK, PROPERTY_FROST}) {
        // The switch is 2 rather than 1 to show that it is not compared with 1.
        hero->TogglePlayerFlag(bit, 2);
        EXPECT_TRUE(hero->HasPlayerProperty(bit)) << bit;
        hero->TogglePlayerFlag(bit, 0);
        EXPECT_FALSE(hero->HasPlayerProperty(bit)) << bit;
    }
    // HIDE is not one of the bits that TogglePlayerFlag handles, so the call leaves it off.
    // EnablePlayerProperty is the way to set it.
    hero->TogglePlayerFlag(PROPERTY_HIDE, 1);
    EXPECT_FALSE(hero->HasPlayerProperty(PROPERTY_HIDE));

    ClientCharacter* bullet = Take();
    bullet->SetCharType(0x08);
    bullet->SetPlayerProfession(900);
    bullet->EnablePlayerProperty(PROPERTY_ISVIEWIGNORESHELTER);
    // For a bullet the passed switch is ignored and the row decides. nApertureSide 1 sets the
    // marker although 0 is passed, and nIgnoreShelter 0 clears the other bit although 1 is passed.
    bullet->TogglePlayerFlag(PROPERTY_ADDSIDEMARKER, 0);
    bullet->TogglePlayerFlag(PROPERTY_ISVIEWIGNORESHELTER, 1);
    EXPECT_TRUE(bullet->HasPlayerProperty(PROPERTY_ADDSIDEMARKER));
    EXPECT_FALSE(bullet->HasPlayerProperty(PROPERTY_ISVIEWIGNORESHELTER));
    // The hero could set this bit through the same call, but for a bullet it stays off.
    bullet->TogglePlayerFlag(PROPERTY_SELECTED, 1);
    EXPECT_FALSE(bullet->HasPlayerProperty(PROPERTY_SELECTED));
    // Without a row nothing changes.
    bullet->SetPlayerProfession(901);
    bullet->TogglePlayerFlag(PROPERTY_ADDSIDEMARKER, 0);
    EXPECT_TRUE(bullet->HasPlayerProperty(PROPERTY_ADDSIDEMARKER));
}

TEST_F(Unit, SkinChangeReadsTheTemplateAgainAndReportsOnlyOnChange) {
    auto* u = ClassObjPool<CountingUnit>::Get();
    taken.push_back(u);
    u->SetID(4);
    u->SetPlayerProfession(101);
    EXPECT_TRUE(u->m_bNeedChangeModel);
    EXPECT_EQ(u->templateReads, 1);
    u->m_bNeedChangeModel = false;
    u->lastActionName = "attack";
    // Setting the same profession is not a no-op: the template is read again and the last action
    // name is cleared. Only the request for a new model depends on a real change.
    u->SetPlayerProfession(101);
    EXPECT_FALSE(u->m_bNeedChangeModel);  // same profession: no model swap
    EXPECT_EQ(u->templateReads, 2);
    EXPECT_EQ(u->lastActionName, "");
    // Sends the marks left by the profession, and the bare Calls below empties the log, so what
    // follows shows the appearance alone.
    u->UpdateValueChangeToLua();
    Calls();

    u->SetAppearance(0);  // the current value
    EXPECT_EQ(u->templateReads, 2);
    u->UpdateValueChangeToLua();
    EXPECT_EQ(Calls(), "");
    u->SetAppearance(65);
    EXPECT_EQ(u->templateReads, 3);
    EXPECT_TRUE(u->m_bNeedChangeModel);
    EXPECT_EQ(u->GetProfession(), 101u);
    EXPECT_EQ(u->GetAppearance(), 1u);
    u->UpdateValueChangeToLua();
    // A new appearance sends the profession along, as type 2 with 101, although that value did not
    // change. Type 3 carries the reduced appearance, 65 less two times 32, which is 1.
    EXPECT_EQ(Calls(), "value(4,2,101,3,1)");
    // With index 0 nothing is taken off and the full 65 comes back. The index is static and shared
    // by all units, so the test must put 32 back for those that run after it.
    ClientCharacter::SetSecondSkinIndex(0);
    EXPECT_EQ(u->GetAppearance(), 65u);
    ClientCharacter::SetSecondSkinIndex(32);
}

TEST_F(Unit, ReportingSettersMarkOnlyRealChanges) {
    ClientCharacter* u = Take();
    u->SetID(9);
    Drop(u);
    // These two are the values the unit already holds, so neither setter leaves a mark.
    u->SetMasterID(0);
    u->SetMonsterType(eMonsterType_Tower);
    u->UpdateValueChangeToLua();
    EXPECT_EQ(Calls(), "");
    u->SetMasterID(44);
    u->SetMonsterType(eMonsterType_Soldier);
    u->UpdateBatHeroLv(5);
    u->UpdateBatHeroLv(5);  // always marks, sent once
    u->UpdateHp(10, 20);    // never reports
    u->UpdateValueChangeToLua();
    // Entries stand in the order in which they were first marked, not by type number: 13 with
    // master 44, 10 with monster type 6, then 11 with level 5. The receiving script has to read
    // each type number to know what follows.
    EXPECT_EQ(Calls(), "value(9,13,44,10,6,11,5)");
    EXPECT_EQ(u->GetHp(), 10u);
    EXPECT_EQ(u->GetHpMax(), 20u);
}

TEST_F(Unit, SightRadiusIsZeroWhileDead) {
    ClientCharacter* u = Take();
    u->SetPlayerViewSight(16);
    EXPECT_FLOAT_EQ(u->GetViewLength(), 16);
    u->SetDead(true);
    EXPECT_FLOAT_EQ(u->GetViewLength(), 0);
}

TEST_F(Unit, SelectionMovesFromUnitToUnit) {
    ClientCharacter* a = Take();
    ClientCharacter* b = Take();
    a->OnSelect(true);
    EXPECT_EQ(ClientCharacter::GetSelectCharacter(), a);
    b->OnSelect(true);
    EXPECT_EQ(ClientCharacter::GetSelectCharacter(), b);
    // The pointer names the unit selected last, so it can point at a unit that has since been
    // released from selection.
    b->OnSelect(false);  // a release is no new selection
    EXPECT_EQ(ClientCharacter::GetSelectCharacter(), b);
    a->OnHover(true);
    EXPECT_EQ(ClientCharacter::GetHoverCharacter(), a);
    // Release clears a shared pointer only when it names this unit. The hover was a and goes to
    // null, while the selection is b and stays.
    a->Release();
    EXPECT_EQ(ClientCharacter::GetHoverCharacter(), nullptr);
    EXPECT_EQ(ClientCharacter::GetSelectCharacter(), b);
}

TEST_F(Unit, NameReachesTheRootWithProfessionAndId) {
    ClientCharacter* u = Take();
    u->SetID(77);
    u->SetPlayerProfession(5);
    Drop(u);
    u->SetName("Ann");
    EXPECT_EQ(u->GetGameObject()->name(), "Ann_5_77");
    // The root has two name forms. SetName writes name, profession and id, while InitGameObjName
    // leaves the profession out, so the visible name depends on which of them ran last.
    u->InitGameObjName();
    EXPECT_EQ(u->GetGameObject()->name(), "Ann_77");
    u->SetName("Ann");  // same name: renamed again, not reported
    EXPECT_EQ(u->GetGameObject()->name(), "Ann_5_77");
    u->UpdateValueChangeToLua();
    EXPECT_EQ(Calls(), "value(77,1,Ann)");

    // Without a root object the name is stored and reported; the next root takes it.
    u->OnDestory();
    EXPECT_EQ(u->GetGameObject(), nullptr);
    u->SetName("Bo");
    u->UpdateValueChangeToLua();
    EXPECT_EQ(Calls(), "value(77,1,Bo)");
    // True means that a root was made, false that there was one already. The new root gets the
    // short form of the name, without profession 5.
    EXPECT_TRUE(u->InitModelRoot());
    EXPECT_FALSE(u->InitModelRoot());
    EXPECT_EQ(u->GetGameObject()->name(), "Bo_77");
}

TEST_F(Unit, RootGoesUnderTheCharacterParentWhenTheSceneHasOne) {
    // The three levels must exist before Take, because the parent is looked up when the root is
    // made.
    SceneObject* client = SceneObject::create("Client");
    SceneObject* units = SceneObject::create("GameUnit", client->transform());
    SceneObject* chars = SceneObject::create("Character", units->transform());
    ClientCharacter* u = Take();
    EXPECT_EQ(u->GetGameObject()->transform()->parent(), chars->transform());
}

TEST_F(Unit, ShowSwitchesTheDirectModelChild) {
    ClientCharacter* u = Take();
    SceneObject* model = SceneObject::create("Model", u->GetGameObject()->transform());
    u->Show(false);
    EXPECT_FALSE(model->activeSelf());
    u->Show(true);
    EXPECT_TRUE(model->activeSelf());
}

TEST_F(Unit, DecorationMasksAndIndices) {
    ClientCharacter* u = Take();
    // Bit i of the mask stands for index i, so 0x8001 sets indices 0 and 15 and leaves the rest
    // off.
    u->CharacterSetDecorationShow(uint16_t(0x8001));
    for (int i = 0; i < 16; ++i) EXPECT_EQ(u->GetDecorationShows()[i], i == 0 || i == 15) << i;
    // The indices run from 0 to 15. 16 and -1 lie just outside and are ignored, so nothing is
    // written beyond the array.
    u->CharacterSetDecorationShow(16, true);
    u->CharacterSetDecorationShow(-1, true);
    u->SetDecorationView(3, true);
    for (int i = 0; i < 16; ++i) EXPECT_EQ(u->GetDecorationShows()[i], i == 0 || i == 3 || i == 15) << i;
}

TEST_F(Unit, ReplacementRunsInsteadOfTheBuiltInUntilRestored) {
    // The replacement writes the length of the name into ID, so "four" gives 4 while the name
    // stays empty. That shows both that the script got the unit as self and that the built-in did
    // not run.
    env.DoString(R"(
        local patch = require('patch')
        patch.replace('ClientCharacter', 'SetName', function(self, name) self.ID = #name end)
        patch.replace('ClientCharacter', 'CanRemove', function(self) return false end)
    )");
    ClientCharacter* u = Take();
    u->SetName("four");
    EXPECT_EQ(u->GetName(), "");
    EXPECT_EQ(u->ID(), 4u);
    EXPECT_FALSE(u->CanRemove());
    // Replacements are undone by class and method name, so this brings back SetName alone.
    env.DoString("require('patch').restore('ClientCharacter', 'SetName')");
    u->SetName("x");
    EXPECT_EQ(u->GetName(), "x");
}

}  // namespace

namespace {

TEST_F(Unit, ScriptsReachTheUnitThroughItsBinding) {
    // The script uses both plain fields, such as ID and fDeadTime, and methods. 0x200000 is the
    // bit of PROPERTY_ENABLE_CHANGDIR, which the snapshot test sees as 2097152.
    env.DoString(R"(
        function Drive(u)
          u.ID = 31
          u:SetCharType(0x41)
          u:SetName('Lua')
          u:SetPosition(4.0, 5.0, true)
          u:EnablePlayerProperty(0x200000)
          u:SetDir(1.0, 0.0, true)
          u:SetAttribute(1, 75)
          u.fDeadTime = 0.25
          u:SetModelHight(2.0)
          u:UpdateCollideCollectTarID(2, {5, 6})
          local p = u:GetPosition()
          headY = u:GetHeadPos().y
          return u:IsPlayer(), u:IsBullet(), u:GetName(), p.x, u:GetDirAngle(), u:GetAttribute(1), u._dead,
                 u.m_strIdleAction, #u:GetDecorationShows()
        end
    )");
    ClientCharacter* u = Take();
    // The three flags start at the opposite of the expected answers, so a result that is not
    // written back fails the test.
    bool player = false, bullet = true, dead = true;
    std::string name, idle;
    float x = 0, yaw = 0, hp = 0;
    int decorations = 0;
    // The results are matched by place: the nine values that Drive returns must keep the order and
    // the types of this tie.
    env.GetGlobalFunction("Drive").Query(std::tie(player, bullet, name, x, yaw, hp, dead, idle, decorations),
                                         u);
    EXPECT_EQ(u->ID(), 31u);
    EXPECT_TRUE(player);
    EXPECT_FALSE(bullet);
    EXPECT_EQ(name, "Lua");
    EXPECT_FLOAT_EQ(x, 4);
    // Yaw is counted from the z axis toward x, so the direction x 1, z 0 gives 90.
    EXPECT_FLOAT_EQ(yaw, 90);
    EXPECT_FLOAT_EQ(hp, 75);
    EXPECT_FALSE(dead);
    EXPECT_EQ(idle, "idle");
    EXPECT_EQ(decorations, 16);
    EXPECT_FLOAT_EQ(u->fDeadTime, 0.25f);
    EXPECT_EQ(u->m_vCollideCollectTarID, (std::vector<uint32_t>{5, 6}));
    // headY is a global in the script, so it is still there after Drive has returned.
    EXPECT_NEAR(env.DoStringResult<float>("return headY"), 2.6f, 1e-5);
    EXPECT_FLOAT_EQ(u->GetGameObject()->transform()->position().x, 4);
}

}  // namespace

namespace {

TEST_F(Unit, KindRecordsFollowTheKindAndGoBackWithTheUnit) {
    Saroq::DataConfigManager::Instance()->AddConfigs(
        "dicBullet_BulletData", R"([{"nBulletID": 700, "nDeadTimes": 500, "nCanBecomeTar": 0},
                                    {"nBulletID": 701, "nDeadTimes": -5, "nCanBecomeTar": 1}])");
    ClientCharacter* hero = Take();
    hero->SetCharType(0x40);
    // A hero has no record of its own kind, so the pointer stays null. SetPlayerTypedProperty must
    // work without one and still store the master on the unit.
    hero->ActivateTypedProperty();
    EXPECT_EQ(hero->GetTypedProperty(), nullptr);
    hero->SetPlayerTypedProperty(12, 3);
    EXPECT_EQ(hero->GetMasterID(), 12u);

    ClientCharacter* monster = Take();
    monster->SetCharType(0x10);
    monster->ActivateTypedProperty();
    EXPECT_NE(dynamic_cast<sMonsterProperty*>(monster->GetTypedProperty()), nullptr);

    ClientCharacter* bullet = Take();
    bullet->SetID(90);
    bullet->SetCharType(0x08);
    bullet->SetPlayerProfession(700);
    // Switched on first so that the row has something to undo: nCanBecomeTar 0 takes the bit off
    // when the record is filled.
    bullet->EnablePlayerProperty(PROPERTY_CANBECOMETARGET);
    bullet->ActivateTypedProperty();
    BaseProperty* first = bullet->GetTypedProperty();
    bullet->ActivateTypedProperty();  // keeps the one it has
    EXPECT_EQ(bullet->GetTypedProperty(), first);
    bullet->SetPlayerTypedProperty(12, 3);
    auto* record = dynamic_cast<sBulletProperty*>(bullet->GetTypedProperty());
    ASSERT_NE(record, nullptr);
    // The record's id is the unit's id 90, not the row id 700, which is the profession and serves
    // to find the row.
    EXPECT_EQ(record->uBulletID, 90u);
    EXPECT_EQ(record->uDeadTimes, 500u);
    EXPECT_EQ(record->uMasterID, 12u);
    EXPECT_EQ(record->uStatusID, 3u);
    EXPECT_FALSE(bullet->HasPlayerProperty(PROPERTY_CANBECOMETARGET));

    // A row with a negative dead time gives 0; a target bullet keeps its bit.
    bullet->SetPlayerProfession(701);
    bullet->EnablePlayerProperty(PROPERTY_CANBECOMETARGET);
    // The same record is filled again with the values of row 701, so the pointer taken above stays
    // good and shows the new dead time.
    bullet->SetPlayerTypedProperty(12, 3);
    EXPECT_EQ(record->uDeadTimes, 0u);
    EXPECT_TRUE(bullet->HasPlayerProperty(PROPERTY_CANBECOMETARGET));

    bullet->DestoryR(0);
    EXPECT_EQ(record->usingSeq, 0u);  // back in its pool
    EXPECT_EQ(bullet->GetTypedProperty(), nullptr);
}

TEST_F(Unit, ExplodedBulletLeavesTheRegistryWhenRemoved) {
    ClientCharacterManager* registry = ClientCharacterManager::Instance();
    for (bool exploded : {false, true}) {
        SCOPED_TRACE(exploded);
        ClientCharacter* bullet = registry->GetOrCreateClientCharacter(60, 0x08);
        bullet->ActivateTypedProperty();
        static_cast<sBulletProperty*>(bullet->GetTypedProperty())->bExploded = exploded;
        bullet->DestoryR(0);
        EXPECT_EQ(registry->clientcharacters().count(60), exploded ? 0u : 1u);
        // In the first round the unit is still listed under 60 after DestoryR. Unless it is taken
        // out here, the second round would get the old entry instead of a new bullet.
        registry->RemoveClientCharacter(60);
    }
}

}  // namespace
