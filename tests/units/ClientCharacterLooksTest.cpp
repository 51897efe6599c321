// A unit's combat looks on its imported model: the hit flash stages, transparency, outline,
// shadow and rim light through the material effects, the hover outline, the registry switches
// over every unit, and the same calls on a unit without a model.
#include "core/XConfig.h"
#include "engine/MeshRenderer.h"
#include "model_runtime/CVornEffectBoneDye.h"
#include "tests/units/UnitLooksFixture.h"
#include "units/ClientCharacterManager.h"

namespace {

using Looks = UnitLooksFixture;

const Color kBlack{0, 0, 0, 1}, kWhite{1, 1, 1, 1};

TEST_F(Looks, AHitFlashesRedThenWhiteThenStopsAndARepeatHitOnlyRestartsTheClock) {
    ClientCharacter* u = Take();
    Attach(u);
    Material* body = Body(u);
    body->setWriteLogging(true);
    body->clearWriteLog();
    Clock(1000);
    u->SetBeAttacking(true);
    EXPECT_TRUE(u->HasPlayerProperty(PROPERTY_BEATTACKING));
    struct Tick {
        uint32_t clock;
        bool hitAgain;
        int stage;
        Color color;
    } ticks[] = {{1000, false, 2, ClientCharacter::HitRedColor},
                 {1030, true, 2, ClientCharacter::HitRedColor},   // second hit: red holds
                 {1070, false, 2, ClientCharacter::HitRedColor},  // 40 ms after it
                 {1080, false, 3, kWhite},                        // 50 ms after the second hit
                 {1140, false, 3, kWhite},
                 {1150, false, 0, kBlack}};  // 120 ms after the second hit
    for (const Tick& t : ticks) {
        SCOPED_TRACE(t.clock);
        Clock(t.clock);
        if (t.hitAgain) u->SetBeAttacking(true);
        u->UpdateAttackingStatus();
        EXPECT_EQ(u->GetHitType(), t.stage);
        EXPECT_EQ(body->getColor("_SplashColor"), t.color);
    }
    // One colour per stage change: red, white, black.
    size_t sent = 0;
    for (const std::string& w : body->writeLog()) sent += w == "_SplashColor";
    EXPECT_EQ(sent, 3u);
    EXPECT_TRUE(u->HasPlayerProperty(PROPERTY_BEATTACKING));  // stays after the flash

    // Leaving the view in the middle of a flash ends it black at once.
    u->SetBeAttacking(true);
    u->UpdateAttackingStatus();
    ASSERT_EQ(body->getColor("_SplashColor"), ClientCharacter::HitRedColor);
    u->UpdateStopCallBack();
    EXPECT_EQ(body->getColor("_SplashColor"), kBlack);
    EXPECT_EQ(u->GetHitType(), 0);
}

TEST_F(Looks, AUnitWithoutAModelRunsItsStagesAndSendsNothing) {
    ClientCharacter* u = Take();
    Clock(500);
    u->SetBeAttacking(true);
    u->UpdateAttackingStatus();
    EXPECT_EQ(u->GetHitType(), 2);
    u->SetTransparent(0.4f);
    EXPECT_FLOAT_EQ(u->GetTransparent(), 0.4f);
    u->SetOutLineWith(25);
    u->SetRimLightColor(true, false);
    EXPECT_TRUE(u->GetRimLightState());
    u->ToggleMatEffect(eOutline, true);
    u->RefreshBuffState();
    u->BuildColider();
    u->CloseColider();
    u->OnHover(true);
    EXPECT_EQ(ClientCharacter::GetHoverCharacter(), u);
    Clock(700);
    u->UpdateAttackingStatus();
    EXPECT_EQ(u->GetHitType(), 0);
}

TEST_F(Looks, TransparencySwitchesTheTransparentVariantAndFadesTheMaterials) {
    ClientCharacter* u = Take();
    Attach(u);
    // Attached opaque, without outline (the registry's width is 0) and with shadows.
    EXPECT_EQ(BodyShader(u), "Mobile/Toon/Hero");
    EXPECT_FLOAT_EQ(u->GetTransparent(), 1.0f);
    u->SetTransparent(0.99f);
    EXPECT_EQ(BodyShader(u), "Mobile/Toon/Hero_TransClipping");
    EXPECT_NEAR(Body(u)->getFloat("_Tweak_transparency"), -0.01f, 1e-6f);
    u->SetTransparent(1);
    EXPECT_EQ(BodyShader(u), "Mobile/Toon/Hero");
    EXPECT_FLOAT_EQ(Body(u)->getFloat("_Tweak_transparency"), 0.0f);

    // In grass a hero shows at half; its own lower maximum only counts out of grass.
    u->SetPlayerAlphaMax(0.3f);
    u->EnablePlayerProperty(PROPERTY_INGRASS);
    u->UpdateTransparent();
    EXPECT_FLOAT_EQ(Body(u)->getFloat("_Tweak_transparency"), -0.5f);
    u->DisablePlayerProperty(PROPERTY_INGRASS);
    u->UpdateTransparent();
    EXPECT_FLOAT_EQ(Body(u)->getFloat("_Tweak_transparency"), -0.7f);
}

TEST_F(Looks, OutlineShadowAndRimLightReachTheModel) {
    ClientCharacter* u = Take();
    Attach(u);
    Material* body = Body(u);
    u->SetOutLineWith(25);
    EXPECT_EQ(BodyShader(u), "Mobile/Toon/Hero_outline");
    EXPECT_FLOAT_EQ(body->getFloat("_Outline_Width"), 25.0f);
    u->SetOutLineColor(Color(0, 1, 0, 1));
    EXPECT_EQ(body->getColor("_Outline_Color"), Color(0, 1, 0, 1));
    u->SetOutLineState(true);
    EXPECT_FLOAT_EQ(body->getFloat("_OUTLINE"), 1.0f);
    u->SetOutLineState(false);
    EXPECT_FLOAT_EQ(body->getFloat("_OUTLINE"), 0.0f);
    u->SetOpenShadow(false);
    EXPECT_EQ(BodyShader(u), "Mobile/Toon/Hero_outline_noshadow");
    u->SetOutLineWith(0);
    EXPECT_EQ(BodyShader(u), "Mobile/Toon/Hero_noshadow");
    u->SetOpenShadow(true);
    EXPECT_EQ(BodyShader(u), "Mobile/Toon/Hero");

    body->setWriteLogging(true);
    body->clearWriteLog();
    u->SetRimLightColor(true, false);
    u->SetRimLightColor(true, false);  // the same state again sets nothing
    EXPECT_EQ(body->getInt("_RimLight"), 1);
    EXPECT_EQ(body->getInt("_RimLight_Power"), 1);
    EXPECT_EQ(body->getColor("_RimLightColor"), ClientCharacter::InGrassRimColor);
    size_t rim = 0;
    for (const std::string& w : body->writeLog()) rim += w == "_RimLight";
    EXPECT_EQ(rim, 1u);
    u->SetRimLightColor(false, false);
    EXPECT_EQ(body->getInt("_RimLight"), 0);
    // Selection drives it through the property bits.
    u->EnablePlayerProperty(PROPERTY_SELECTED);
    EXPECT_EQ(body->getInt("_RimLight"), 1);
    u->DisablePlayerProperty(PROPERTY_SELECTED);
    EXPECT_EQ(body->getInt("_RimLight"), 0);
}

TEST_F(Looks, HoverOutlinesTheSkinnedMeshesAndEndsBlackAndThin) {
    ClientCharacter* u = Take();
    Attach(u);
    const float imported = Skin(tpl)->sharedMaterial()->getFloat("_Outline_Width");
    u->OnHover(true);
    EXPECT_EQ(ClientCharacter::GetHoverCharacter(), u);
    EXPECT_FLOAT_EQ(Body(u)->getFloat("_Outline_Width"), 200.0f);
    EXPECT_EQ(Body(u)->getColor("_Outline_Color"), Color(1, 0, 0, 1));
    u->OnHover(false);
    EXPECT_FLOAT_EQ(Body(u)->getFloat("_Outline_Width"), 50.0f);
    EXPECT_EQ(Body(u)->getColor("_Outline_Color"), kBlack);
    // The template's material is untouched.
    EXPECT_FLOAT_EQ(Skin(tpl)->sharedMaterial()->getFloat("_Outline_Width"), imported);
}

TEST_F(Looks, TheRegistrySwitchesReachEveryRegisteredUnitAndLaterModels) {
    ClientCharacterManager* reg = ClientCharacterManager::Instance();
    ClientCharacter* hero = reg->GetOrCreateClientCharacter(11, 0x0040);
    ClientCharacter* monster = reg->GetOrCreateClientCharacter(12, 0x0010);
    ASSERT_TRUE(hero && monster);
    Attach(hero);
    Attach(monster);
    reg->SetAllPlayerOutline(25);
    EXPECT_EQ(BodyShader(hero), "Mobile/Toon/Hero_outline");
    EXPECT_FLOAT_EQ(Body(hero)->getFloat("_Outline_Width"), 25.0f);
    EXPECT_EQ(BodyShader(monster), "Mobile/Toon/Hero");  // only heroes take the outline
    reg->SetAllPlayerShadow(0);
    EXPECT_EQ(BodyShader(hero), "Mobile/Toon/Hero_outline_noshadow");
    EXPECT_EQ(BodyShader(monster), "Mobile/Toon/Hero_noshadow");
    // A unit that gets its model afterwards reads both switches.
    ClientCharacter* late = reg->GetOrCreateClientCharacter(13, 0x0040);
    Attach(late);
    EXPECT_EQ(BodyShader(late), "Mobile/Toon/Hero_outline_noshadow");
    reg->SetAllPlayerShadow(1);
    reg->SetAllPlayerOutline(0);
    for (ClientCharacter* u : {hero, monster, late}) EXPECT_EQ(BodyShader(u), "Mobile/Toon/Hero");
}

TEST_F(Looks, BoneDyeTakesTheSideColourOnceAndResetsWithZero) {
    auto tint = [](uint32_t c) {
        return Color(float(c & 0xFF) / 255.0f, float((c >> 8) & 0xFF) / 255.0f,
                     float((c >> 16) & 0xFF) / 255.0f, 0.5f);
    };
    const Color mine = tint(XConfig::specificColorMine), others = tint(XConfig::specificColorOthers);
    Skin(Template())->sceneObject()->add<CVornEffectBoneDye>();
    ClientCharacter* u = Take();
    Attach(u);
    u->SetPlayerSide(ClientCharacterManager::Instance()->GetMainRole()->GetSide());
    u->InitBoneDyeRender();
    ASSERT_EQ(u->effectBoneDyes.size(), 1u);
    const Color before = Body(u)->getColor("_BaseColor");
    u->SetBoneDyeColor();
    EXPECT_FLOAT_EQ(u->GetBoneDyeColor(), float(XConfig::specificColorMine));
    EXPECT_EQ(Body(u)->getColor("_BaseColor"), mine);
    // A side change alone does not dye again.
    u->SetPlayerSide(u->GetSide() + 1);
    EXPECT_EQ(Body(u)->getColor("_BaseColor"), mine);
    u->SetBoneDyeColor();
    EXPECT_EQ(Body(u)->getColor("_BaseColor"), others);
    u->ChangeBoneDyeColor(0);
    EXPECT_EQ(Body(u)->getColor("_BaseColor"), before);
}

}  // namespace

namespace {

// The death fade on an imported model: a dissolving kind burns away as it fades, step by step,
// and comes back whole when revived or removed; another kind only fades.
TEST_F(Looks, TheDeathFadeBurnsADissolvingModelAwayAndReliveOrRemovalMakesItWhole) {
    for (bool dissolves : {true, false}) {
        SCOPED_TRACE(dissolves);
        ClientCharacter* u = Take();
        u->SetCharType(0x10);
        u->EnablePlayerProperty(PROPERTY_DEFAULT);
        Attach(u);
        u->m_HasDissolveEffect = dissolves;
        Material* body = Body(u);
        body->setFloat("_BurnAmount", 0);
        Clock(5000);
        u->SetPlayerDead(true);
        u->m_uDeadTime = 5000;  // what the end of the "dead" action marks
        const float want[] = {0.1f, 0.3f, 0.35f};
        const uint32_t at[] = {5100, 5300, 5350};
        for (int i = 0; i < 3; ++i) {
            Clock(at[i]);
            u->DeadProcess();
            EXPECT_NEAR(body->getFloat("_BurnAmount"), dissolves ? want[i] : 0.0f, 1e-4f) << at[i];
            EXPECT_NEAR(u->GetTransparent(), 1 - want[i], 1e-4f);
        }
        u->DoRelive();
        EXPECT_FLOAT_EQ(body->getFloat("_BurnAmount"), 0);
        Calls();
        if (!dissolves) continue;

        // Dying again starts the burn from nothing; the removal clears it before the model goes back.
        u->SetPlayerDead(true);
        u->m_uDeadTime = 6000;
        Clock(6200);
        u->DeadProcess();
        EXPECT_NEAR(body->getFloat("_BurnAmount"), 0.2f, 1e-4f);
        // A long step burns at most to the end.
        Clock(9000);
        u->DeadProcess();
        EXPECT_FLOAT_EQ(body->getFloat("_BurnAmount"), 1);
        u->DestoryR(0);
        EXPECT_FLOAT_EQ(body->getFloat("_BurnAmount"), 0);
        EXPECT_FALSE(u->m_HasDissolveEffect);
        Calls();
    }
}

}  // namespace
