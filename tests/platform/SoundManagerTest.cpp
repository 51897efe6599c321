// The sound manager on the audio system: the three slots, 2D sounds and their reports to the
// scripts on the main thread, by-id controls, VCAs, buses, the broadcast slot, guarded failures
// and the teardown at quit.
#include <gtest/gtest.h>

#include <ostream>

#include "engine/Engine.h"
#include "platform/PlatformBindings.h"
#include "tests/platform/SoundFixture.h"

namespace platformtest {
namespace {

// Plays sounds through the manager and checks the outcome in the audio system itself, or in the
// reports a script collects. Each test starts with a reset engine and one loaded bank, and the
// manager comes into being at the first Sound() call. Time moves only when a test runs a frame, so
// assertions placed between a call and the next frame see the state that the call alone produced.
// Callback reports are queued and reach the script from the manager's update, which puts them a
// frame behind the audio step that caused them.
class SoundManagerTest : public ::testing::Test {
protected:
    void SetUp() override {
        Engine::reset();
        AudioHandle h = 0;
        // The bank has to be loaded before an event path can be found. A failed assertion here
        // makes gtest skip the test body, though TearDown still runs.
        ASSERT_EQ(Audio().loadBankMemory(SoundBankFormat::Write(TestBank()), 0, h), AudioResult::Ok);
    }
    void TearDown() override {
        // The manager goes before the engine is reset, while the audio system it works on still
        // has its state. DestroySound asks HasInstance first, so a test that never touched the
        // manager does not create one here.
        DestroySound();
        Engine::reset();
    }
    // As a member it is built before SetUp and destroyed after TearDown, so the script environment
    // is there for the manager's whole life in an ordinary test.
    SoundScript script;
};

TEST_F(SoundManagerTest, ASecondMusicFadesTheFirstOutWhileItStarts) {
    int32_t first = Sound().PlayMusicEvent("event:/music/login");
    ASSERT_GT(first, 0);
    SoundFrame();
    EXPECT_EQ(StateOf(first), AudioPlayback::Playing);
    int32_t second = Sound().PlayMusicEvent("event:/music/battle");
    ASSERT_GT(second, 0);
    // No frame runs between the second play and these checks: the old instance starts fading in
    // the same call that starts the new one, so both are alive for the length of the fade.
    EXPECT_EQ(StateOf(first), AudioPlayback::Stopping);
    EXPECT_EQ(StateOf(second), AudioPlayback::Starting);
    // The slot now refers to the second instance, so the volume is read back from that handle and
    // not from the fading one.
    Sound().SetMusicEventVolume(0.3f);
    float v = 0;
    Audio().getVolume(second, v);
    EXPECT_FLOAT_EQ(v, 0.3f);
    SoundFrame(0.3f);  // the fade ends and the old instance frees itself
    SoundFrame();
    EXPECT_FALSE(Audio().isValid(first));
    EXPECT_EQ(StateOf(second), AudioPlayback::Playing);
    Sound().StopMusicEvent();
    // The flag drops at once although the instance is still fading. Volume changes follow the
    // flag, which is why the 0.9 below does not reach an instance that still exists and the
    // reading stays at 0.3.
    EXPECT_FALSE(Sound().IsMusicPlaying());
    EXPECT_EQ(StateOf(second), AudioPlayback::Stopping);
    Sound().SetMusicEventVolume(0.9f);  // not playing: untouched
    Audio().getVolume(second, v);
    EXPECT_FLOAT_EQ(v, 0.3f);
    Sound().StopMusicEvent();  // no music: only the flag
    EXPECT_FALSE(Sound().IsMusicPlaying());
}

TEST_F(SoundManagerTest, AMissingEventLeavesASlotAsItWas) {
    EXPECT_EQ(Sound().PlayMusicEvent("event:/music/none"), 0);
    EXPECT_FALSE(Sound().IsMusicPlaying());
    Sound().PlayVoiceEvent("event:/vo/hello");
    // The handle is kept from before the failing call, so the old line can still be examined
    // afterwards.
    AudioHandle voice = Sound().VoiceInstance();
    ASSERT_TRUE(Sound().IsVoicePlaying());
    Sound().PlayVoiceEvent("event:/vo/none");  // the old line was stopped; the flag stays set
    EXPECT_TRUE(Sound().IsVoicePlaying());
    EXPECT_NE(StateOf(voice), AudioPlayback::Playing);
    // After such a failure the flag says nothing about whether a line is heard; the explicit stop
    // is what clears it.
    Sound().StopVoiceEvent();
    EXPECT_FALSE(Sound().IsVoicePlaying());
}

TEST_F(SoundManagerTest, TheTemporarySlotStartsPartWayIntoItsEvent) {
    struct Row {
        float normalized;
        int32_t ms;
    };
    // The start position is the fraction times the event's length, 4000 ms for the wind: 0.25
    // gives 1000 and 1 gives the very end. Each row after the first also replaces an instance that
    // still occupies the slot.
    for (Row r : {Row{0.5f, 2000}, Row{0, 0}, Row{1, 4000}, Row{0.25f, 1000}}) {
        Sound().SetTempBankNormallizeTime("event:/amb/wind", r.normalized, 0.6f, 1);
        ASSERT_TRUE(Sound().IsTempBankPlaying());
        AudioHandle t = Sound().TempBankInstance();
        // Starts at -1 so that a failed read cannot pass for the row that expects position 0.
        int32_t at = -1;
        Audio().getTimelinePosition(t, at);
        EXPECT_EQ(at, r.ms) << r.normalized;
        float v = 0;
        Audio().getVolume(t, v);
        EXPECT_FLOAT_EQ(v, 0.6f);
    }
    AudioHandle last = Sound().TempBankInstance();
    Sound().StopPlayTempBank(1);  // at once
    EXPECT_FALSE(Sound().IsTempBankPlaying());
    // Stopped is seen without a frame in between, so argument 1 skips the fade. StateOf answers
    // Created when it cannot read a state, so a lost handle would fail here.
    EXPECT_EQ(StateOf(last), AudioPlayback::Stopped);
}

// One way of playing a 2D sound. The volume is used only when withVolume is set; otherwise the
// test expects 1. gtest finds PrintTo through the argument's type and prints the case name in
// failure messages.
struct TwoDCase {
    const char* name;
    friend void PrintTo(const TwoDCase& c, std::ostream* os) { *os << c.name; }
    bool withVolume;
    bool callBack;
    float volume;
};

class SoundManager2D : public SoundManagerTest, public ::testing::WithParamInterface<TwoDCase> {};

// The click lasts 300 ms and is followed over three frames. The first starts it and delivers
// nothing, the second delivers the start and, being 0.4 s long, runs past the end, and the third
// delivers the stop. Without callBack the sound lives the same life and the script hears nothing.
TEST_P(SoundManager2D, PlaysToItsEndAndReportsStartAndStopOnTheMainThread) {
    const TwoDCase& c = GetParam();
    if (c.withVolume)
        Sound().Play2DEventWithVolume("event:/ui/click", c.callBack, c.volume);
    else
        Sound().Play2DEvent("event:/ui/click", c.callBack);
    // The handle is taken from the audio system's record of started events; exactly one entry
    // means the call started a single instance.
    ASSERT_EQ(Audio().startedEvents().size(), 1u);
    AudioHandle h = Audio().startedEvents()[0].instance;
    float v = 0;
    Audio().getVolume(h, v);
    EXPECT_FLOAT_EQ(v, c.withVolume ? c.volume : 1.0f);
    // Rebuilds the text the script stores, the signed 32-bit id, a colon and the callback kind, so
    // that a start reads as the id followed by ":8".
    const std::string id = std::to_string(static_cast<int32_t>(h));
    SoundFrame();  // the audio step starts it; its report waits in the queue
    EXPECT_TRUE(script.Reports().empty());
    SoundFrame(0.4f);  // reported start; the step ends it
    EXPECT_EQ(script.Reports(),
              c.callBack ? std::vector<std::string>{id + ":8"} : std::vector<std::string>{});
    // The instance is already gone before its stop report is delivered, so a script that receives
    // kind 32 holds an id it can no longer control.
    EXPECT_FALSE(Audio().isValid(h));  // released: freed at its end
    SoundFrame();
    EXPECT_EQ(script.Reports(),
              c.callBack ? std::vector<std::string>{id + ":32"} : std::vector<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(Cases, SoundManager2D,
                         ::testing::Values(TwoDCase{"plain", false, false, 1},
                                           TwoDCase{"reported", false, true, 1},
                                           TwoDCase{"at_click_volume", true, false, 0.25f},
                                           TwoDCase{"at_volume_reported", true, true, 0.5f}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(SoundManagerTest, ACallbackAfterTheManagerIsGoneReachesNobody) {
    Sound().Play2DEvent("event:/ui/click", true);
    DestroySound();
    // The audio system is stepped directly because SoundFrame calls Sound(), which would create
    // the new manager before the late callback has run.
    Audio().update(0.02f);  // the start is reported into the old manager's queue
    Audio().waitCallbacks();
    SoundFrame();  // a fresh manager
    EXPECT_TRUE(script.Reports().empty());
}

TEST_F(SoundManagerTest, ByIdControlsActOnLiveSoundsAndIgnoreDeadOnes) {
    int32_t id = Sound().PlaySoundEventAtPos("event:/hit/sword", 1, 2, 3);
    ASSERT_GT(id, 0);
    Attributes3D a;
    Audio().get3DAttributes(id, a);
    EXPECT_EQ(a.position, (Vector3{1, 2, 3}));
    // The call takes only a position; the manager supplies the orientation, forward along +Z and
    // up along +Y.
    EXPECT_EQ(a.forward, (Vector3{0, 0, 1}));
    EXPECT_EQ(a.up, (Vector3{0, 1, 0}));
    Sound().Set3DAttributes(id, Vector3{4, 5, 6});
    Sound().SetParamValue(id, "force", 7);
    Sound().SetSoundVolume(id, 0.5f);
    float v = 0;
    Audio().getParameterByName(id, "force", v);
    EXPECT_FLOAT_EQ(v, 7);
    Audio().get3DAttributes(id, a);
    EXPECT_EQ(a.position, (Vector3{4, 5, 6}));
    EXPECT_TRUE(Sound().IsValid(id));
    // One frame takes the sound from starting to playing, so the trigger below acts on a sound
    // that is really running.
    SoundFrame();
    Sound().TriggerEvent(id);
    EXPECT_EQ(StateOf(id), AudioPlayback::Stopping);
    SoundFrame(0.3f);
    EXPECT_FALSE(Sound().IsValid(id));
    // Dead, made-up and negative ids change nothing.
    for (int32_t dead : {id, 0, -5, 0x7fffffff}) {
        // The list holds an id that was valid until its sound was freed, the 0 that failed plays
        // return, a negative number and the largest 32-bit value. The controls must return quietly
        // for these, since a script may keep an id longer than its sound lives.
        Sound().SetSoundVolume(dead, 1);
        Sound().SetParamValue(dead, "force", 1);
        Sound().TriggerEvent(dead);
        EXPECT_FALSE(Sound().IsValid(dead));
    }
    // An empty path and an unknown one both give 0, the same answer as other failed plays, so
    // callers have one value to test for.
    EXPECT_EQ(Sound().Play3DEvent("", Vector3{}, true), 0);
    EXPECT_EQ(Sound().Play3DEvent("event:/none", Vector3{}, true), 0);
    EXPECT_EQ(Sound().Play3DEventBindEffect("event:/hit/sword", 3), 0);  // no live effects
}

TEST_F(SoundManagerTest, BusesMuteBelowOneHundredthAndVcasAnswerZeroWhenMissing) {
    struct Row {
        float set;
        bool mute;
    };
    AudioHandle bus = 0;
    ASSERT_EQ(Audio().getBus("bus:/sfx", bus), AudioResult::Ok);
    // The limit itself is not muted: 0.005 mutes and 0.01 does not. Going from 0.005 to 0.01 also
    // shows that a louder setting lifts an earlier mute.
    for (Row r : {Row{0.005f, true}, Row{0.01f, false}, Row{0.8f, false}, Row{0, true}}) {
        Sound().SetBUSVolume("bus:/sfx", r.set);
        // Seeded with the opposite of the expected answer, so a read that leaves it untouched
        // fails the check.
        bool mute = !r.mute;
        Audio().busGetMute(bus, mute);
        EXPECT_EQ(mute, r.mute) << r.set;
        // Muting does not replace the volume: a muted bus still reads back 0.005.
        EXPECT_FLOAT_EQ(Sound().GetBUSVolume("bus:/sfx"), r.set);
    }
    Sound().SetBUSVolume("bus:/none", 1);
    EXPECT_EQ(Sound().GetBUSVolume("bus:/none"), 0);

    int32_t vca = Sound().GetVCA("vca:/music");
    ASSERT_GT(vca, 0);
    Sound().SetVCAVolume(vca, 0.4f);
    EXPECT_FLOAT_EQ(Sound().GetVCAVolume(vca), 0.4f);
    EXPECT_EQ(Sound().GetVCA("vca:/none"), 0);
    EXPECT_EQ(Sound().GetVCAVolume(0), 0);
    // A positive number that was not handed out as a VCA answers 0 just like the empty id.
    EXPECT_EQ(Sound().GetVCAVolume(vca + 1), 0);
}

TEST_F(SoundManagerTest, TheBroadcastSlotIsClearedByItsStopEvenAfterTheSoundEnded) {
    Sound().StopPlayingBroadCast(0);  // nothing yet
    EXPECT_EQ(Sound().BroadCastID(), 0);
    EXPECT_FALSE(Sound().CheckIfPlayingBcValid());
    int32_t id = Sound().PlayBroadCast("event:/bc/first_blood");
    ASSERT_GT(id, 0);
    EXPECT_EQ(Sound().BroadCastID(), id);
    EXPECT_TRUE(Sound().CheckIfPlayingBcValid());
    EXPECT_EQ(Sound().PlayBroadCast("event:/bc/none"), 0);
    EXPECT_EQ(Sound().BroadCastID(), id);  // unchanged by the failure
    SoundFrame();
    // One second outlasts the 900 ms event. The slot still holds the id after this, so a non-zero
    // BroadCastID does not prove that a sound is live; CheckIfPlayingBcValid does.
    SoundFrame(1.0f);  // ended and freed
    EXPECT_FALSE(Sound().CheckIfPlayingBcValid());
    Sound().StopPlayingBroadCast(1);
    EXPECT_EQ(Sound().BroadCastID(), 0);
}

TEST_F(SoundManagerTest, AFailingAudioSystemGivesZeroIdsAndKeepsTheFlags) {
    Sound().PlayMusicEvent("event:/music/login");
    Audio().setFailing(true);
    // The failed play returns 0 but leaves the flag set by the earlier login music.
    EXPECT_EQ(Sound().PlayMusicEvent("event:/music/battle"), 0);
    EXPECT_TRUE(Sound().IsMusicPlaying());
    EXPECT_EQ(Sound().PlaySoundEventAtPos("event:/hit/sword", 0, 0, 0), 0);
    EXPECT_EQ(Sound().PlayBroadCast("event:/bc/first_blood"), 0);
    EXPECT_EQ(Sound().GetVCA("vca:/music"), 0);
    // These two return nothing, so the point is that the failure stays inside the manager and does
    // not reach the caller as an exception.
    Sound().Play2DEvent("event:/ui/click", true);
    Sound().SetTempBankNormallizeTime("event:/amb/wind", 0.5f, 1, 0);
    EXPECT_FALSE(Sound().IsTempBankPlaying());
    Audio().setFailing(false);
    // The same manager plays again once the audio system recovers, with no need to recreate it.
    EXPECT_GT(Sound().PlayMusicEvent("event:/music/battle"), 0);
}

TEST_F(SoundManagerTest, QuitStopsTheSlotsAndUnloadsEveryBank) {
    int32_t music = Sound().PlayMusicEvent("event:/music/login");
    Sound().PlayVoiceEvent("event:/vo/hello");
    Sound().SetTempBankNormallizeTime("event:/amb/wind", 0.1f, 1, 0);
    SoundFrame();
    EXPECT_EQ(Audio().bankCount(), 1u);
    // Kept as a pointer because Sound() after the destruction would build a new manager. It must
    // not be used once Destroy has returned.
    Saroq::SoundManager* old = &Sound();
    old->Destroy();
    EXPECT_FALSE(Saroq::SoundManager::HasInstance());
    EXPECT_EQ(Audio().bankCount(), 0u);  // the audio system's own banks too
    EXPECT_FALSE(Audio().isValid(music));
    // Counts the voice and temporary instances as well, whose handles the test did not keep.
    EXPECT_EQ(Audio().liveInstances(), 0u);
}

// The hot-patch script can replace the manager's operations, the constructor included; the
// replacement gets the manager as `self` and can call the built-in operations it did not replace.
// Restoring brings the built-in back, and disposing the script clears what it filled.
TEST_F(SoundManagerTest, ScriptsReplaceItsOperationsAndGetTheManagerAsSelf) {
    // The replaced constructor can only be seen running if no manager exists yet; the first
    // Sound() call below then creates one and raises `made` to 1.
    DestroySound();
    PlatformBindings::Register();
    {
        LuaEnv env;
        env.DoString(R"(
            local patch = require('patch')
            made = 0
            patch.replace('Saroq.SoundManager', '.ctor', function(self) made = made + 1 end)
            patch.replace('Saroq.SoundManager', 'PlayMusicEvent', function(self, name)
                self:PlayVoiceEvent('event:/vo/hello')
                return 77
            end)
            patch.replace('Saroq.SoundManager', 'GetClickVolume', function(self) return 60 end)
            frames = 0
            patch.replace('Saroq.SoundManager', 'OnUpdate', function(self, dt) frames = frames + 1 end)
        )");
        EXPECT_EQ(Sound().PlayMusicEvent("event:/music/login"), 77);
        EXPECT_EQ(env.DoStringResult<int>("return made"), 1);
        // The replacement ran in place of the built-in music operation, so 77 came back without
        // the music flag being set.
        EXPECT_FALSE(Sound().IsMusicPlaying());
        EXPECT_TRUE(Sound().IsVoicePlaying());  // through `self`, the built-in voice slot
        EXPECT_FLOAT_EQ(Sound().GetClickVolume(), 60.0f);
        // Called directly and not through SoundFrame, so the expected count is exactly this one
        // call.
        Sound().OnUpdate(0.02f);
        EXPECT_EQ(env.DoStringResult<int>("return frames"), 1);
        // Restores this single operation; the other replacements remain until the environment is
        // destroyed at the end of the block, after which the click volume goes from 60 back to the
        // built-in 25.
        env.DoString("require('patch').restore('Saroq.SoundManager', 'PlayMusicEvent')");
        EXPECT_GT(Sound().PlayMusicEvent("event:/music/login"), 0);
        EXPECT_TRUE(Sound().IsMusicPlaying());
    }
    EXPECT_FLOAT_EQ(Sound().GetClickVolume(), 25.0f);
}

}  // namespace
}  // namespace platformtest
