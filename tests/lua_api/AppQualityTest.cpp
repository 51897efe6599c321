// Application control, device facts, masked words, graphics settings and the battle
// post-processing switches through the script API.
#include "battle/BattleCGameInterfaceManager.h"
#include "battle/GameVideoManager.h"
#include "core/DataConfigManager.h"
#include "core/GlobalUpdateManager.h"
#include "core/LuaManager.h"
#include "effects/DevicePerformanceUtil.h"
#include "effects/DynamicCullingSystem.h"
#include "engine/Application.h"
#include "engine/Camera.h"
#include "engine/Handheld.h"
#include "engine/PostProcessing.h"
#include "engine/QualitySettings.h"
#include "engine/SceneObject.h"
#include "engine/Screen.h"
#include "engine/SystemInfo.h"
#include "engine/Time.h"
#include "lua/LuaClass.h"
#include "net/CommonManager.h"
#include "tests/lua_api/ScriptApiFixture.h"
#include "units/ClientCharacterManager.h"

namespace scriptapi {
namespace {

// The cases here flip switches on process-wide singletons, so the teardown puts back by hand those
// that would change how a later test behaves: the replay flag, automatic collection and the masked
// word list.
class AppControl : public ScriptApiTest {
protected:
    void TearDown() override {
        Saroq::GameVideoManager::bDrive = false;
        LuaManager::Instance()->bAutoGC = true;
        CommonManager::Instance()->vecUndueStringList.clear();
        ScriptApiTest::TearDown();
    }
};

TEST_F(AppControl, SwitchesOfTheFrameHubAndTheHost) {
    // Rows run in order against the same state. A row with one entry is only executed, a second
    // entry is the expected value, and an empty answer from Cases means that every row held.
    EXPECT_EQ(Cases(R"lua({
        {"U.IsGamePause()", false},
        {"U.SetGamePause(true)"}, {"U.IsGamePause()", true},
        {"U.SetGamePause(false)"}, {"U.IsGamePause()", false},
        {"U.OpenLowUpdate(true)"},
        {"U.SetTimeScale(2)"}, {"U.GetTimeScale()", 1.0},  -- outside a replay the scale stays 1
        {"U.OpenLuaGC(false)"},
        {"U.AutoSystemGC()"},
        {"U.GetNowPlatform()", 1}, {"U.EDITOR_IsEditor()", false},
        {"U.WriteLogToFile('ignored')"}, {"U.CloseLogToFile()"},
    })lua"),
              "");
    // These switches have no getter row in the table above, so their effect is read from the
    // native objects.
    Saroq::GlobalUpdateManager* hub = Saroq::GlobalUpdateManager::Instance();
    EXPECT_TRUE(hub->bOpenLowUpdate);
    EXPECT_FALSE(LuaManager::Instance()->bAutoGC);
    // The engine's own scale is checked as well: SetTimeScale(2) ran while bDrive was false and
    // must not have reached it.
    EXPECT_EQ(Time::timeScale(), 1.0f);
    Saroq::GameVideoManager::bDrive = true;  // a replay drives the game: the scripts' scale holds
    EXPECT_EQ(Cases(R"lua({ {"U.SetTimeScale(2.5)"}, {"U.GetTimeScale()", 2.5} })lua"), "");
    EXPECT_EQ(Time::timeScale(), 2.5f);
    // Checked before the call too, so the true below can only come from QuitApp. Quitting is just
    // a recorded request, which is why the test goes on running after it.
    EXPECT_FALSE(Application::quitRequested());
    Run("U.QuitApp()");
    EXPECT_TRUE(Application::quitRequested());
}

TEST_F(AppControl, DeviceFacts) {
    // The negative reading must reach the script as 0.0, so scripts never have to handle a level
    // below zero.
    SystemInfo::setBatteryLevel(-1);  // a device that cannot tell
    EXPECT_EQ(Cases(R"lua({ {"U.GetBatteryLevel()", 0.0} })lua"), "");
    SystemInfo::setBatteryLevel(0.75f);
    // 0.75 has an exact float form, so it compares equal after widening to a Lua number. A level
    // such as 0.1 would not.
    EXPECT_EQ(Cases(R"lua({ {"U.GetBatteryLevel()", 0.75}, {"U.SetVibrate()"}, {"U.SetVibrate()"} })lua"),
              "");
    // The count is absolute: two SetVibrate rows give 2 only if it stood at zero when the test
    // began.
    EXPECT_EQ(Handheld::vibrationCount(), 2);
}

TEST_F(AppControl, GameDataTablesUnderBothNames) {
    Run(R"lua(U.SetConfigJsonToNative('dicHero_HeroData', '[{"nHeroId": 1}, {"nHeroId": 2}]'))lua");
    Saroq::DataConfigManager& data = *Saroq::DataConfigManager::Instance();
    EXPECT_EQ(data.GetAllConfigs_dicHero_HeroData().Count(), 2u);
    // The second name writes to the same table and replaces its content: the count goes from 2 to
    // 1, where appending would give 3. The row is then found by its nHeroId, 9, not by its
    // position.
    Run(R"lua(U.SetConfigJsonToCSharp('dicHero_HeroData', '[{"nHeroId": 9}]'))lua");
    EXPECT_EQ(data.GetAllConfigs_dicHero_HeroData().Count(), 1u);
    EXPECT_NE(data.GetConfigJsonData_dicHero_HeroData(9), nullptr);
    // The table belongs to a singleton, so loading an empty array leaves no hero rows behind for
    // later tests.
    Run(R"lua(U.SetConfigJsonToNative('dicHero_HeroData', '[]'))lua");
}

TEST_F(AppControl, MaskedWordsAndTheAttackTypeSwitch) {
    // The list holds one word per line, here "bad" and "ab". The second is there for the filter
    // that looks through separators.
    CommonManager::Instance()->AddUndueWords("bad\nab\n");
    // Bound only for this test, so the table can read the native attack type right after each
    // SetAttackEffectType row.
    LuaBindFunction(*env, "AttackType", [] { return CommonManager::Instance()->GetAttackType(); });
    // CheckHasMaskWord is case sensitive, and ReplaceFile stars each letter of every match. The
    // text filter also matches across a separator: in "xa-by" it finds "ab" around the hyphen and
    // masks the whole span "a-b", giving "x***y". For the attack type only 0 reads back as true; 1
    // and -5 both give false.
    EXPECT_EQ(Cases(R"lua({
        {"U.CheckHasMaskWord('so bad')", true},
        {"U.CheckHasMaskWord('so BAD')", false},
        {"U.ReplaceFile('bad or bad')", "*** or ***"},
        {"U.ReplaceFile('fine')", "fine"},
        {"U.IsTextFilter('xa-by')", true},
        {"U.IsTextFilter('fine')", false},
        {"U.TextFilter('xa-by')", "x***y"},
        {"U.TextFilter('fine')", "fine"},
        {"U.SetAttackEffectType(1)"}, {"AttackType()", false},
        {"U.SetAttackEffectType(0)"}, {"AttackType()", true},
        {"U.SetAttackEffectType(-5)"}, {"AttackType()", false},
    })lua"),
              "");
}

class Quality : public ScriptApiTest {
protected:
    // Quality level, culling state, game quality and the battle interface manager are shared by
    // the whole process. Without this reset, the Mid level left by the first test below would be
    // the starting point of the next one.
    void TearDown() override {
        Saroq::BattleCGameInterfaceManager::Instance()->Destroy();
        Saroq::BattleCGameInterfaceManager::Instance()->Destroy();  // frees the retired one
        Saroq::DynamicCullingSystem::SetDCSState(false);
        ClientCharacterManager::Instance()->SetGameQuality(0);
        DevicePerformanceUtil::currentLv = QualityLevel::Low;
        ScriptApiTest::TearDown();
    }
};

TEST_F(Quality, LevelsFromTheScriptOrFromTheDevice) {
    // A device of the high class: many processors and plenty of memory.
    SystemInfo::setProcessorCount(8);
    SystemInfo::setGraphicsMemorySize(8000);
    SystemInfo::setSystemMemorySize(8000);
    // Each of the three values is taken as the level itself, even though the device set up above
    // would be rated high.
    for (int level : {0, 1, 2}) {
        Run("U.DevicePerformanceUtil_SetQualitySettings(" + std::to_string(level) + ")");
        EXPECT_EQ(static_cast<int>(DevicePerformanceUtil::currentLv), level);
    }
    // The loop ended on level 2. Going back to 0 first makes sure that High below was decided from
    // the device and is not a leftover.
    Run("U.DevicePerformanceUtil_SetQualitySettings(0)");
    Run("U.DevicePerformanceUtil_SetQualitySettings(3)");  // any other value: the device decides
    EXPECT_EQ(DevicePerformanceUtil::currentLv, QualityLevel::High);
    // Only system memory drops, from 8000 to 5000, while processors and graphics memory keep their
    // high values. One weaker figure is therefore enough to lower the class.
    SystemInfo::setSystemMemorySize(5000);  // now a middle-class device
    Run("U.DevicePerformanceUtil_SetQualitySettings(-1)");
    EXPECT_EQ(DevicePerformanceUtil::currentLv, QualityLevel::Mid);
}

TEST_F(Quality, EngineAndCullingSettings) {
    // Most setters are followed by their getter. Those without one, such as SetLimintY and
    // SetResolution, are checked on the native side after the table.
    EXPECT_EQ(Cases(R"lua({
        {"U.DevicePerformanceUtil_SetAntiAliasing(4)"}, {"U.DevicePerformanceUtil_GetAntiAliasing()", 4},
        {"U.DevicePerformanceUtil_SetVSyncCount(2)"}, {"U.DevicePerformanceUtil_GetVSyncCount()", 2},
        {"U.CCM_SetGameQuality(2)"}, {"U.CCM_GetGameQuality()", 2},
        {"U.SetGameTargetFrameRate(45)", true},
        {"U.SetGameTargetFrameRate(-7)", true},  -- true whatever the value
        {"U.SetResolution(800, 600, true, 60)"},
        {"U.SetResolution(0, 600, false, 30)"},  -- refused by the screen
        {"U.SetLimintY(30.5)"},
        {"U.SetDCSState(true)"},
    })lua"),
              "");
    EXPECT_EQ(QualitySettings::antiAliasing(), 4);
    // The last row wins and the value is passed on as given: -7 is neither clamped nor dropped in
    // favour of the earlier 45.
    EXPECT_EQ(Application::targetFrameRate(), -7);
    // The second SetResolution call had a width of 0 and is refused as a whole. Its valid parts,
    // windowed mode and a rate of 30, must not leak in, so all four values still come from the
    // first call.
    EXPECT_EQ(Screen::width(), 800);
    EXPECT_EQ(Screen::height(), 600);
    EXPECT_TRUE(Screen::fullScreen());
    EXPECT_EQ(Screen::refreshRate(), 60);
    EXPECT_EQ(Saroq::DynamicCullingSystem::Instance()->fLimitY, 30.5f);
    EXPECT_TRUE(Saroq::DynamicCullingSystem::GetDCSState());
}

// Runs the same switches twice, first with nothing to act on and then on a small scene built by
// hand, to cover both the silent fallback and the real effect.
TEST_F(Quality, PostProcessingSwitches) {
    // Without the battle camera and the scene volume every switch reads off and changes nothing.
    EXPECT_EQ(Cases(R"lua({
        {"U.SetPostProcessEnable(true)"}, {"U.GetPostProcessEnable()", false},
        {"U.SetBloomLayerEnable(true)"}, {"U.GetBloomLayerEnable()", false},
    })lua"),
              "");
    // The volume is placed below another root, and GetPostProcessComponent is given no object, so
    // the manager has to find it in the scene by itself.
    SceneObject* pps = SceneObject::create("PPS", SceneObject::create("OtherRoot")->transform());
    auto* volume = pps->add<PostProcessVolume>();
    // Every effect starts disabled, so an effect that reads true later was turned on by its own
    // switch.
    for (const char* kind : {"Bloom", "ChromaticAberration", "ColorGrading", "Vignette"})
        volume->profile().add(kind)->setEnabled(false);
    SceneObject* camObj = SceneObject::create("Main Camera");
    auto* layer = camObj->add<PostProcessLayer>();
    layer->setEnabled(false);
    auto* m = Saroq::BattleCGameInterfaceManager::Instance();
    // The order matters: the camera, its layer and the volume must all exist before
    // GetPostProcessComponent gathers what the switches act on. The first table shows the result
    // when that has not happened: setters do nothing and getters answer false.
    m->_maincamera = camObj->add<Camera>();
    m->GetPostProcessComponent();
    // Bloom is turned off again at the end while Vignette is still expected on, which shows that
    // the switches do not affect each other.
    EXPECT_EQ(Cases(R"lua({
        {"U.GetPostProcessEnable()", false}, {"U.SetPostProcessEnable(true)"}, {"U.GetPostProcessEnable()", true},
        {"U.SetBloomLayerEnable(true)"}, {"U.GetBloomLayerEnable()", true},
        {"U.SetChromaticLayerEnable(true)"}, {"U.GetChromaticLayerEnable()", true},
        {"U.SetColorGradingayerEnable(true)"}, {"U.GetColorGradingayerEnable()", true},
        {"U.SetVignetteLayerEnable(true)"}, {"U.GetVignetteLayerEnable()", true},
        {"U.SetBloomLayerEnable(false)"}, {"U.GetBloomLayerEnable()", false},
        {"U.GetVignetteLayerEnable()", true},
    })lua"),
              "");
    // The getters could agree with the setters and still miss the scene, so the components
    // themselves are checked: the layer on, Bloom off, ColorGrading on.
    EXPECT_TRUE(layer->enabled());
    EXPECT_FALSE(volume->profile().get<Bloom>()->enabled());
    EXPECT_TRUE(volume->profile().get<ColorGrading>()->enabled());
}

}  // namespace
}  // namespace scriptapi
