// The sound operations of the script API on the sound manager and the audio system, with the bank
// loaded from a packed bundle as a device loads it.
#include "kits/audio/AudioSystem.h"
#include "platform/SoundManager.h"
#include "tests/lua_api/ScriptApiFixture.h"
#include "tests/platform/SoundFixture.h"
#include "tests/resources/BundleTestKit.h"
#include "units/ClientCharacter.h"
#include "units/ClientCharacterManager.h"

namespace scriptapi {
namespace {

using platformtest::Audio;
using platformtest::Sound;
using platformtest::SoundFrame;
using platformtest::StateOf;

// Drives the sound calls of the script API from Lua and checks what they did on the C++ side. Each
// test first loads the packed Main bank with LoadMain, then runs a table of Lua cases and reads
// Audio() and Sound() directly. Ids that a case stores in a Lua global stay there for later cases
// and for the C++ checks. SoundFrame is run where a result shows only after an update.
class SoundApi : public BundleFixture {
protected:
    void SetUp() override {
        BundleFixture::SetUp();
        Src("bundles.json", R"({"version":{"Res":3,"App":1},"bundles":[
            {"name":"data","files":["GameResources/data/"]},
            {"name":"sound","files":["GameResources/sound/"]}]})");
        Src("GameResources/data/atlasfilelist.txt", "[]");
        Src("GameResources/sound/Main.bytes", SoundBankFormat::Write(platformtest::TestBank()));
        Pack();
        StartUp();
        // Made by hand because this fixture does not derive from ScriptApiTest: U, NIL and
        // RunCases exist here, but PERSISTENT, TEMPORARY and ROOT do not.
        env = MakeCaseEnv();
    }
    void TearDown() override {
        // The environment goes first, while the units and the sound its scripts used still exist;
        // the base fixture goes last.
        env.reset();
        if (ClientCharacterManager::HasInstance()) ClientCharacterManager::Instance()->Destory();
        platformtest::DestroySound();
        BundleFixture::TearDown();
    }
    std::string Cases(const std::string& table) { return RunCases(*env, table); }
    void LoadMain() {
        // Clearing the global first lets nil mean "no answer yet". A failed load sets false, which
        // also ends the wait below and is then caught by the second assert.
        env->DoString("loaded = nil U.LoadBank('Main', function(ok) loaded = ok end)");
        ASSERT_TRUE(FramesUntil([&] { return env->DoStringResult<bool>("return loaded ~= nil"); }, 100));
        ASSERT_TRUE(env->DoStringResult<bool>("return loaded"));
    }
    std::unique_ptr<LuaEnv> env;
};

TEST_F(SoundApi, BanksLoadThroughTheScriptsCallbackAndAnswerEventQueries) {
    LoadMain();
    // A case without an expected result, such as the UnloadBank one, passes if the call does not
    // raise. Order matters: HasEvent for the same voice event is true before the unload and false
    // after it.
    EXPECT_EQ(Cases(R"lua({
        {"U.CheckEventInBank('Main.bytes', 'event:/ui/click')", true},
        {"U.CheckEventInBank('Main.bytes', 'event:/ui/none')", false},
        {"U.HasEvent('event:/vo/hello')", true},
        {"U.HasEvent('event:/vo/none')", false},
        {"U.LoadBank('Main', 5)", err = "bad argument #2"},
        {"U.UnloadBank('Main', true)"},
        {"U.HasEvent('event:/vo/hello')", false},
        {"U.UnloadAllBank()"},
    })lua"),
              "");
    EXPECT_EQ(Audio().bankCount(), 0u);
    // A bank that does not exist answers false.
    env->DoString("loaded = nil U.LoadBank('Nowhere', function(ok) loaded = ok end)");
    ASSERT_TRUE(FramesUntil([&] { return env->DoStringResult<bool>("return loaded ~= nil"); }, 100));
    EXPECT_FALSE(env->DoStringResult<bool>("return loaded"));
}

TEST_F(SoundApi, SlotsIdsVolumesVcasAndBuses) {
    LoadMain();
    // A case with an assignment does not compile behind the runner's added "return", so it is
    // loaded again as a chunk with its own return. Its variable is global, which is how music, at,
    // vca and bc reach later cases.
    EXPECT_EQ(Cases(R"lua({
        {"music = U.PlayMusicEvent('event:/music/login') return music > 0", true},
        {"U.IsValid(music)", true},
        {"U.SetMusicEventVolume(0.3)"},
        {"U.PlayMusicEvent('event:/music/none')", 0},
        {"U.StopMusicEvent()"},
        {"U.PlayVoiceEvent('event:/vo/hello')"},
        {"U.SetVoiceEventVolume(0.5)"},
        {"U.StopVoiceEvent()"},
        {"at = U.PlaySoundEventAtPos('event:/amb/wind', 1, 2, 3) return at > 0", true},
        {"U.SetSoundVolume(at, 0.25)"},
        {"U.SetParamValue(at, 'force', 4)"},
        {"U.IsValid(0)", false},
        {"vca = U.GetVCA('vca:/music') return vca ~= 0", true},
        {"U.SetVCAVolume(vca, 0.4)"},
        {"U.GetVCAVolume(vca)", 0.4},
        {"U.GetVCA('vca:/none')", 0},
        {"U.SetBUSVolume('bus:/sfx', 0.6)"},
        {"U.GetBUSVolume('bus:/sfx')", 0.6},
        {"U.GetBUSVolume('bus:/none')", 0.0},
        {"U.SetClickVolume(0.7)"},
        {"U.Play2DEventWithVolume('event:/ui/click', false, 0.5)"},
        {"U.Play2DEvent('event:/ui/click', false)"},
        {"bc = U.PlayBroadCast('event:/bc/first_blood') return bc > 0", true},
        {"U.CheckIfPlayingBcValid()", true},
        {"U.StopPlayingBroadCast(1)"},
        {"U.SetTempBankNormallizeTime('event:/amb/wind', 0.5, 0.6, 1)"},
        {"U.StopPlayTempBank(1)"},
        {"U.SetSoundVolume('loud', 1)", err = "bad argument #1"},
    })lua"),
              "");
    const int32_t at = env->DoStringResult<int32_t>("return at");
    // Starts at a value other than the expected 0.25, so a getVolume that leaves it untouched
    // fails the check.
    float v = 0;
    Audio().getVolume(at, v);
    EXPECT_FLOAT_EQ(v, 0.25f);
    Attributes3D a;
    Audio().get3DAttributes(at, a);
    EXPECT_EQ(a.position, (Vector3{1, 2, 3}));
    EXPECT_FALSE(Sound().IsMusicPlaying());
    EXPECT_FLOAT_EQ(Sound().GetClickVolume(), 0.7f);
}

TEST_F(SoundApi, StopSoundInsDetachesAUnitsSoundWhichStopsOnTheNextUpdate) {
    LoadMain();
    ClientCharacter* u = ClientCharacterManager::Instance()->GetOrCreateClientCharacter(41, 0x10);
    u->SetPosition(1.0f, 0.0f, 2.0f);
    EXPECT_EQ(Cases(R"lua({
        {"U.Play3DEventBindPlayer('event:/amb/wind', 99)", 0},  -- no such unit
        {"bound = U.Play3DEventBindPlayer('event:/amb/wind', 41) return bound > 0", true},
        {"U.Play3DEventBindEffect('event:/amb/wind', 12345)", 0},  -- no such effect
    })lua"),
              "");
    const int32_t bound = env->DoStringResult<int32_t>("return bound");
    SoundFrame();
    // Three plays were asked for, but the two with an unknown unit or effect answered 0, so only
    // the sound bound to unit 41 is listed.
    ASSERT_EQ(Sound().Playing3DEvents().size(), 1u);
    env->DoString("U.StopSoundIns(bound)");
    SoundFrame();
    EXPECT_TRUE(Sound().Playing3DEvents().empty());
    // The sound has left the list, yet its playback is still in the Stopping state after this one
    // frame.
    EXPECT_EQ(StateOf(bound), AudioPlayback::Stopping);
}

}  // namespace
}  // namespace scriptapi
