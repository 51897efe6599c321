// Heroes and the main role: template data from the hero tables, model scale, run step, hero
// change, skills and the indicator parent.
#include "ClientCharacterManagerFixture.h"
#include "core/GamePoolManager.h"
#include "engine/SceneObject.h"
#include "engine/Transform.h"
#include "net/CharacterManager.h"
#include "units/ClientPet.h"
#include "units/ClientPlayer.h"
#include "units/ClientRole.h"

namespace {

class Heroes : public RegistryFixture {
protected:
    void SetUp() override {
        RegistryFixture::SetUp();
        Tables().AddConfigs("dicHero_HeroData", R"([
            {"nHeroId": 105, "nCommonAttackSkillID": 10501, "fRunStep": 2.0, "strStatusRunAnimate": [3, 9],
             "nBindEffectScale": 150, "fScale": {"datas": [{"skinindex": 0, "scale": 110}, {"skinindex": 2, "scale": 95}]}},
            {"nHeroId": 106, "nCommonAttackSkillID": 10601, "fRunStep": 1.0, "bHasPet": true,
             "lstPetModelPath": ["GameResources/prefabs/pets/a.prefab", "GameResources/prefabs/pets/b.prefab"]},
            {"nHeroId": 107}
        ])");
        Tables().AddConfigs("dicHeroSkinData", R"([
            {"nHeroID": 105, "nSkinID": 2, "fRunStepScale": 1.5, "bDissolveEffect": true},
            {"nHeroID": 105, "nSkinID": 3, "fRunStepScale": 0}
        ])");
    }
    ClientPlayer* Hero(uint32_t id, uint32_t profession, uint32_t appearance = 0) {
        auto* u = static_cast<ClientPlayer*>(Make(id, 0x40));
        u->SetPlayerProfession(profession);
        u->SetAppearance(appearance);
        return u;
    }
};

TEST_F(Heroes, ModelScaleBySkinIndex) {
    const HeroData* row = Tables().GetConfigJsonData_dicHero_HeroData(105);
    const HeroData* bare = Tables().GetConfigJsonData_dicHero_HeroData(107);
    struct Case {
        const HeroData* row;
        int32_t skin;
        float scale;
    };
    const Case cases[] = {{row, 2, 95}, {row, 5, 110}, {row, 0, 110}, {bare, 2, 100}, {nullptr, 0, 100}};
    for (const Case& c : cases)
        EXPECT_FLOAT_EQ(ClientPlayer::GetModelScale(c.row, c.skin), c.scale) << c.skin;
}

TEST_F(Heroes, TemplateDataFromTheHeroRow) {
    ClientPlayer* plain = Hero(1, 105);
    EXPECT_EQ(plain->GetModelPath(), "GameResources/prefabs/heroes/105.prefab");
    EXPECT_EQ(plain->GetCommonAttackSkillID(), 10501u);
    EXPECT_FLOAT_EQ(plain->GetBaseAttackSpeed(), 1.0f);
    EXPECT_EQ(plain->m_vRunStepHitPoint, (std::vector<int32_t>{3, 9}));
    EXPECT_FLOAT_EQ(plain->GetBindEffectScale(), 1.5f);
    EXPECT_FLOAT_EQ(plain->m_fRunStep, 2.0f);
    EXPECT_FALSE(plain->m_HasDissolveEffect);

    ClientPlayer* skinned = Hero(2, 105, 2);
    EXPECT_EQ(skinned->GetModelPath(), "GameResources/prefabs/heroes/105_skin2.prefab");
    EXPECT_FLOAT_EQ(skinned->m_fRunStep, 3.0f);  // skin run-step scale 1.5
    EXPECT_TRUE(skinned->m_HasDissolveEffect);
    EXPECT_FLOAT_EQ(Hero(3, 105, 3)->m_fRunStep, 2.0f);  // scale 0 counts as 1

    // No row: the unit's defaults, no model path.
    ClientPlayer* unknown = Hero(4, 999);
    EXPECT_EQ(unknown->GetModelPath(), "");
    EXPECT_EQ(unknown->pbHeroData, nullptr);
    EXPECT_FLOAT_EQ(unknown->m_fRunStep, 1.0f);
    EXPECT_FLOAT_EQ(unknown->GetBindEffectScale(), 1.0f);
}

TEST_F(Heroes, StatusRunStepFollowsTheSkinScale) {
    ClientPlayer* u = Hero(1, 105, 2);
    u->SetStatusRunStep(4.0f);
    EXPECT_FLOAT_EQ(u->m_fRunStep, 6.0f);
    EXPECT_TRUE(u->CheckStatusRunStep(4.0f));
    EXPECT_TRUE(u->CheckStatusRunStep(4.005f));
    EXPECT_FALSE(u->CheckStatusRunStep(4.1f));
    u->InitRunStep();
    EXPECT_FLOAT_EQ(u->m_fRunStep, 3.0f);
}

TEST_F(Heroes, TableRowPetsAreMadeWithSkinnedPaths) {
    ClientPlayer* u = Hero(1, 106, 3);
    ASSERT_EQ(u->pets.size(), 2u);
    auto* a = static_cast<ClientPet*>(u->pets[0]);
    auto* b = static_cast<ClientPet*>(u->pets[1]);
    EXPECT_EQ(a->GetModelPath(), "GameResources/prefabs/pets/a_skin3.prefab");
    EXPECT_EQ(b->GetModelPath(), "GameResources/prefabs/pets/b_skin3.prefab");
    EXPECT_FLOAT_EQ(a->GetModelObjScale(), 1.0f);  // no scale list: 100 percent
    // The pets' roots hang under the hero's root.
    ASSERT_NE(a->GetGameObject(), nullptr);
    ASSERT_NE(u->GetGameObject(), nullptr);
    EXPECT_EQ(a->GetGameObject()->transform()->parent(), u->GetGameObject()->transform());
    // A new template destroys the old pets and makes new ones.
    ClientCharacter* oldA = a;
    u->SetAppearance(0);
    ASSERT_EQ(u->pets.size(), 2u);
    EXPECT_EQ(static_cast<ClientPet*>(u->pets[0])->GetModelPath(), "GameResources/prefabs/pets/a.prefab");
    (void)oldA;
}

TEST_F(Heroes, TransformChecksTheTablesFirst) {
    ClientPlayer* u = Hero(1, 105);
    struct Case {
        uint32_t hero, skin;
        bool changes;
    };
    const Case cases[] = {
        {999, 0, false},  // no hero row
        {105, 5, false},  // skin 1-31 without a skin row
        {105, 0, false},  // already that hero and skin
        {105, 40, true},  // skins above 31 need no row
        {106, 0, true},  {105, 2, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.hero * 100 + c.skin);
        const uint32_t before = u->GetProfession(), beforeSkin = u->m_uAppearance;
        u->Transform(c.hero, c.skin);
        if (c.changes) {
            EXPECT_EQ(u->GetProfession(), c.hero);
            EXPECT_EQ(u->m_uAppearance, c.skin);
        } else {
            EXPECT_EQ(u->GetProfession(), before);
            EXPECT_EQ(u->m_uAppearance, beforeSkin);
        }
    }
    // Ids are taken as 16-bit.
    u->Transform(0x10000 + 106, 0);
    EXPECT_EQ(u->GetProfession(), 106u);
}

// The hero skill table from the data tables: slots from the first level's UI index, element 5
// the hero's common attack, a later skill of the same slot winning; skills that are not button
// skills, or whose slot is out of range, and heroes without a row or without a skill get nothing.
TEST_F(Heroes, SkillTableFromTheDataTables) {
    Tables().AddConfigs("dicSkillBaseData", R"([
        {"nSkillID": 10511, "nProfession": 105}, {"nSkillID": 10512, "nProfession": 105},
        {"nSkillID": 10513, "nProfession": 105}, {"nSkillID": 10514, "nProfession": 105},
        {"nSkillID": 10515, "nProfession": 105}, {"nSkillID": 10516, "nProfession": 105},
        {"nSkillID": 99901, "nProfession": 999}
    ])");
    Tables().AddConfigs("dicSkill_SkillLevelData", R"([
        {"nSkillID": 10511, "nLevel": 1, "nSkillTypeForUI": 1, "nSkillUIIndex": 0},
        {"nSkillID": 10512, "nLevel": 1, "nSkillTypeForUI": 1, "nSkillUIIndex": 4},
        {"nSkillID": 10513, "nLevel": 1, "nSkillTypeForUI": 1, "nSkillUIIndex": 0},
        {"nSkillID": 10514, "nLevel": 1, "nSkillTypeForUI": 2, "nSkillUIIndex": 1},
        {"nSkillID": 10515, "nLevel": 1, "nSkillTypeForUI": 1, "nSkillUIIndex": 5},
        {"nSkillID": 10516, "nLevel": 2, "nSkillTypeForUI": 1, "nSkillUIIndex": 3},
        {"nSkillID": 99901, "nLevel": 1, "nSkillTypeForUI": 1, "nSkillUIIndex": 0}
    ])");
    CharacterManager* c = CharacterManager::Instance();
    const auto* skills = c->GetSkillByHero(105);
    ASSERT_NE(skills, nullptr);
    EXPECT_EQ(*skills, (std::array<int32_t, 6>{10513, 0, 0, 0, 10512, 10501}));
    EXPECT_EQ(c->GetSkillByHero(107), nullptr);  // a row, no skill
    EXPECT_EQ(c->GetSkillByHero(999), nullptr);  // a skill, no hero row
    EXPECT_EQ(c->GetSkillByHero(106), nullptr);
}

TEST_F(Heroes, MainRoleSkillsTargetAndIndicatorParent) {
    Tables().AddConfigs("dicSkillBaseData", R"([
        {"nSkillID": 10511, "nProfession": 105}, {"nSkillID": 10512, "nProfession": 105}
    ])");
    Tables().AddConfigs("dicSkill_SkillLevelData", R"([
        {"nSkillID": 10511, "nLevel": 1, "nSkillTypeForUI": 1, "nSkillUIIndex": 0},
        {"nSkillID": 10512, "nLevel": 1, "nSkillTypeForUI": 1, "nSkillUIIndex": 2}
    ])");
    ClientRole* role = m->GetMainRole();
    role->SetPlayerProfession(105);
    EXPECT_EQ(role->GetSkills()[0], 10511);
    EXPECT_EQ(role->GetSkills()[2], 10512);
    EXPECT_EQ(role->GetSkills()[5], 10501);
    role->SetSummonerSkill(7, 8);
    EXPECT_EQ(role->GetSkills()[6], 7);
    EXPECT_EQ(role->GetSkills()[7], 8);

    ClientCharacter* enemy = Make(9, 0x40);
    role->SetTarget(enemy);
    EXPECT_EQ(role->GetTarget(1), enemy);
    EXPECT_EQ(role->GetTarget(99), enemy);

    // Facing a chosen unit: the yaw toward it, at once.
    enemy->SetPosition(10.0f, 0.0f, true);
    role->SetPosition(0.0f, 0.0f, true);
    role->SetDirTarget(9);
    EXPECT_EQ(role->GetDirTarget(), enemy);
    role->ProcessDir();
    EXPECT_NEAR(role->GetDirAngle(), 90.0f, 1e-3);
    role->SetDirTarget(12345);
    EXPECT_EQ(role->GetDirTarget(), nullptr);

    // The indicator parent stays at the role's origin, unrotated, and undoes the unit scale.
    SceneObject* parent = GamePoolManager::Instance()->GetTempObj("skillCircleIndicator");
    role->skillCircleIndicatorParent = parent;
    parent->transform()->setParent(role->GetGameObject()->transform(), false);
    parent->transform()->setLocalPosition(Vector3(1, 2, 3));
    parent->transform()->setEulerAngles(Vector3(0, 45, 0));
    role->SetScale(2.0f);
    m->LateUpdate();
    EXPECT_TRUE(parent->transform()->localPosition() == Vector3());
    EXPECT_NEAR(parent->transform()->eulerAngles().y, 0.0f, 1e-3);
    EXPECT_FLOAT_EQ(parent->transform()->localScale().x, 0.5f);
    role->ActiveSkillCircle(false);
    EXPECT_FALSE(parent->activeSelf());
    role->DeleteAllSkillCircle();
    EXPECT_EQ(role->GetSkillCircleIndicatorParent(), nullptr);
}

}  // namespace
