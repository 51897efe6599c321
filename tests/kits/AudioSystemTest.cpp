// The audio system stand-in: the bank format, handles that survive a signed 32-bit id, instance
// life (a start heard at the next step, ends at the event's length, fades, release), callbacks
// from the system's own thread, buses and VCAs that live with their banks.
#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <ostream>
#include <thread>

#include "engine/Engine.h"
#include "kits/audio/AudioSystem.h"

namespace {

// Builds a bank's content in memory. Buses and VCAs default to none, so a test spells out just
// what it needs.
SoundBankData Bank(std::initializer_list<SoundEventInfo> events, std::vector<std::string> buses = {},
                   std::vector<std::string> vcas = {}) {
    return SoundBankData{events, std::move(buses), std::move(vcas)};
}

// Resets the engine on both sides of each test, because the audio system is one shared instance:
// banks, instances or a failing switch left over would otherwise leak into the next test.
class AudioSystemTest : public ::testing::Test {
protected:
    void SetUp() override { Engine::reset(); }
    void TearDown() override { Engine::reset(); }
    AudioSystem& a() { return AudioSystem::instance(); }
    // Goes through the real byte format, Write and then loadBankMemory, so each test that loads a
    // bank also exercises the parser. The checks in these helpers are EXPECT rather than ASSERT
    // because ASSERT returns without a value and so fits only void functions.
    AudioHandle Load(const SoundBankData& b) {
        AudioHandle h = 0;
        EXPECT_EQ(a().loadBankMemory(SoundBankFormat::Write(b), 0, h), AudioResult::Ok);
        return h;
    }
    // Takes the two steps from a path to an instance: look up the description, then create from
    // it. The instance comes back created but not started, and the bank declaring the path must be
    // loaded first.
    AudioHandle Make(const char* path) {
        AudioHandle d = 0, i = 0;
        EXPECT_EQ(a().getEvent(path, d), AudioResult::Ok);
        EXPECT_EQ(a().createInstance(d, i), AudioResult::Ok);
        return i;
    }
    AudioPlayback State(AudioHandle i) {
        AudioPlayback s = AudioPlayback::Created;
        EXPECT_EQ(a().getPlaybackState(i, s), AudioResult::Ok);
        return s;
    }
};

// --- Bank format

struct BadBank {
    const char* name;
    friend void PrintTo(const BadBank& c, std::ostream* os) { *os << c.name; }
    // A function rather than a finished string, so the bytes are built when the case runs and not
    // while the test suite is being registered.
    std::function<std::string()> bytes;
};

// The well-formed bank that the byte-editing cases damage in one place each. Its event lasts 100
// ms and has a parameter "speed" with range 0 to 2 and default 1.
std::string Good() {
    return SoundBankFormat::Write(
        Bank({{"event:/a", 100, {{"speed", 0, 2, 1}}}}, {"bus:/sfx"}, {"vca:/music"}));
}

// Adds the parameter through WithParamInterface because AudioSystemTest already derives from Test;
// TestWithParam would bring in a second Test base.
class AudioBankFormat : public AudioSystemTest, public ::testing::WithParamInterface<BadBank> {};

TEST_P(AudioBankFormat, RefusesAMalformedBankAndLoadsNothing) {
    // Starts at a value other than 0, so the check for 0 below proves that the refused load
    // cleared the handle itself.
    AudioHandle h = 7;
    std::string why;
    EXPECT_EQ(a().loadBankMemory(GetParam().bytes(), 0, h, &why), AudioResult::BadBank);
    EXPECT_EQ(h, 0u);
    EXPECT_FALSE(why.empty());
    EXPECT_EQ(a().bankCount(), 0u);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, AudioBankFormat,
    ::testing::Values(
        BadBank{"empty", [] { return std::string(); }},
        BadBank{"other magic", [] { return "XSBK" + Good().substr(4); }},
        BadBank{"later version",
                [] {
                    std::string b = Good();
                    // Byte 4 is the first one after the four magic bytes, so the magic still
                    // matches and the version alone is wrong.
                    b[4] = 2;
                    return b;
                }},
        BadBank{"cut short",
                [] {
                    std::string b = Good();
                    return b.substr(0, b.size() - 3);
                }},
        BadBank{"bytes after", [] { return Good() + "x"; }},
        BadBank{"huge text length",
                [] {
                    std::string b = Good();
                    // Makes a text claim far more bytes than the bank holds; the length has to be
                    // checked against what is left before the text is read.
                    b[12] = '\xff';
                    b[13] = '\xff';
                    return b;
                }},
        BadBank{"path not an event",
                [] {
                    return SoundBankFormat::Write(Bank({{"sfx/a", 1, {}}}));
                }},
        BadBank{"control character",
                [] {
                    return SoundBankFormat::Write(Bank({{"event:/a\nb", 1, {}}}));
                }},
        BadBank{"repeated path",
                [] {
                    return SoundBankFormat::Write(Bank({{"event:/a", 1, {}}, {"event:/a", 2, {}}}));
                }},
        BadBank{"parameter range upside down",
                [] {
                    return SoundBankFormat::Write(Bank({{"event:/a", 1, {{"p", 2, 1, 1}}}}));
                }},
        BadBank{"parameter not a number",
                [] {
                    // NaN compares false with everything, so a check for minimum above maximum
                    // alone would let this range through.
                    return SoundBankFormat::Write(Bank({{"event:/a", 1, {{"p", 0, NAN, 0}}}}));
                }},
        BadBank{"bus without its prefix", [] { return SoundBankFormat::Write(Bank({}, {"sfx"})); }}),
    [](const auto& info) {
        // GoogleTest accepts only letters, digits and underscores in a case name, so "cut short"
        // becomes "cut_short". The names must also stay distinct.
        std::string n = info.param.name;
        for (char& c : n)
            if (c == ' ') c = '_';
        return n;
    });

TEST_F(AudioSystemTest, ABankReadsBackAndAPathNamesOneEventAtATime) {
    auto parsed = SoundBankFormat::Parse(Good());
    ASSERT_TRUE(parsed);
    ASSERT_EQ(parsed->events.size(), 1u);
    EXPECT_EQ(parsed->events[0].path, "event:/a");
    EXPECT_EQ(parsed->events[0].lengthMs, 100u);
    EXPECT_EQ(parsed->events[0].parameters[0].name, "speed");
    EXPECT_EQ(parsed->buses, std::vector<std::string>{"bus:/sfx"});

    AudioHandle first = Load(Bank({{"event:/a", 100, {}}}));
    AudioHandle second = 0;
    // Refused because the first bank still holds event:/a. Unloading that bank frees the path, and
    // the same bytes then load.
    EXPECT_EQ(a().loadBankMemory(Good(), 0, second), AudioResult::BankLoaded);  // event:/a again
    EXPECT_EQ(a().unloadBank(first), AudioResult::Ok);
    EXPECT_EQ(a().loadBankMemory(Good(), 0, second), AudioResult::Ok);
    EXPECT_EQ(a().unloadBank(first), AudioResult::InvalidHandle);  // stale
}

// --- Instances

TEST_F(AudioSystemTest, HandlesSurviveASigned32BitIdAndTurnInvalidOnceFreed) {
    Load(Bank({{"event:/a", 50, {}}}));
    AudioHandle last = 0;
    for (int n = 0; n < 3; ++n) {
        AudioHandle i = Make("event:/a");
        ASSERT_NE(i, 0u);
        // The handle must pass through a signed 32-bit integer as a positive number and come back
        // unchanged, which requires its top bit to stay clear.
        int32_t id = static_cast<int32_t>(i);
        EXPECT_GT(id, 0);
        EXPECT_EQ(static_cast<AudioHandle>(id), i);
        EXPECT_NE(i, last);  // a reused slot never gives the old handle back
        ASSERT_EQ(a().start(i), AudioResult::Ok);
        // Released before its first step, the instance still starts and plays; the release takes
        // effect once it has stopped. With a 50 ms event, the 10 ms step leaves it alive and the
        // 100 ms step ends it.
        ASSERT_EQ(a().release(i), AudioResult::Ok);
        a().update(0.01f);  // started
        EXPECT_TRUE(a().isValid(i));
        a().update(0.1f);  // past its end: stopped, freed
        EXPECT_FALSE(a().isValid(i));
        EXPECT_EQ(a().setVolume(i, 1), AudioResult::InvalidHandle);
        if (last) EXPECT_FALSE(a().isValid(last));
        last = i;
    }
    AudioHandle d = 0;
    ASSERT_EQ(a().getEvent("event:/a", d), AudioResult::Ok);
    EXPECT_FALSE(a().isValid(d));  // a description is no instance
    EXPECT_EQ(a().liveInstances(), 0u);
}

TEST_F(AudioSystemTest, StartsAtTheNextStepEndsAtItsLengthAndFadesWhenAsked) {
    Load(Bank({{"event:/long", 1000, {}}, {"event:/loop", 0, {}}}));
    AudioHandle i = Make("event:/long");
    EXPECT_EQ(State(i), AudioPlayback::Created);
    a().start(i);
    EXPECT_EQ(State(i), AudioPlayback::Starting);
    // This step only starts the instance and its time does not count: after the following 0.5 s
    // the position is 500 ms, not 600. Another 0.6 s makes 1100 ms, past the 1000 ms length.
    a().update(0.1f);
    EXPECT_EQ(State(i), AudioPlayback::Playing);
    a().update(0.5f);
    int32_t at = 0;
    a().getTimelinePosition(i, at);
    EXPECT_EQ(at, 500);
    a().update(0.6f);
    EXPECT_EQ(State(i), AudioPlayback::Stopped);  // not released: still valid
    EXPECT_TRUE(a().isValid(i));

    AudioHandle loop = Make("event:/loop");
    a().setTimelinePosition(loop, 300);
    a().start(loop);
    a().update(0.02f);
    a().update(100.0f);  // no length: until stopped
    EXPECT_EQ(State(loop), AudioPlayback::Playing);
    a().stop(loop, AudioStopMode::AllowFadeout);
    EXPECT_EQ(State(loop), AudioPlayback::Stopping);
    // kFadeMs is in milliseconds and update takes seconds, so dividing by 2000 steps half the
    // fade. The full fade length after it brings the total to one and a half, well past the end.
    a().update(AudioSystem::kFadeMs / 2000.0f);
    EXPECT_EQ(State(loop), AudioPlayback::Stopping);
    a().update(AudioSystem::kFadeMs / 1000.0f);
    EXPECT_EQ(State(loop), AudioPlayback::Stopped);

    AudioHandle cut = Make("event:/loop");
    a().start(cut);
    a().update(0.02f);
    // An immediate stop skips the Stopping state and needs no further step.
    a().stop(cut, AudioStopMode::Immediate);
    EXPECT_EQ(State(cut), AudioPlayback::Stopped);
}

TEST_F(AudioSystemTest, CallbacksComeFromTheSystemsThreadWithStartedAndStoppedCodes) {
    Load(Bank({{"event:/a", 40, {}}}));
    std::mutex m;
    std::vector<std::pair<uint32_t, AudioHandle>> got;
    // Atomic, like the mutex around the list, because the callback writes from another thread
    // while this one owns the variables.
    std::atomic<bool> onCaller{false};
    const auto caller = std::this_thread::get_id();
    AudioHandle i = Make("event:/a");
    a().start(i);
    a().setCallback(
        i,
        [&](uint32_t type, AudioHandle h, void*) {
            if (std::this_thread::get_id() == caller) onCaller = true;
            std::lock_guard<std::mutex> lock(m);
            got.push_back({type, h});
            return 0;
        },
        AudioSystem::kCallbackStarted | AudioSystem::kCallbackStopped);
    a().release(i);
    a().update(0.02f);
    a().update(0.05f);
    // Waits until the queued callbacks have run; without it the checks below would race with the
    // system's thread, and they read the list without the lock.
    a().waitCallbacks();
    EXPECT_FALSE(onCaller);
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[0], std::make_pair(8u, i));  // the start registered after the start call is reported
    EXPECT_EQ(got[1], std::make_pair(32u, i));

    // A mask that leaves a type out does not report it.
    got.clear();
    AudioHandle j = Make("event:/a");
    a().setCallback(
        j,
        [&](uint32_t type, AudioHandle h, void*) {
            std::lock_guard<std::mutex> lock(m);
            got.push_back({type, h});
            return 0;
        },
        AudioSystem::kCallbackStopped);
    a().start(j);
    a().update(0.02f);
    a().update(0.05f);
    a().waitCallbacks();
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].first, 32u);
}

TEST_F(AudioSystemTest, ParametersClampToTheirRangeAndUnknownOnesAreRefused) {
    Load(Bank({{"event:/a", 0, {{"speed", 0, 2, 1}}}}));
    AudioHandle i = Make("event:/a");
    float v = 0;
    // Before any set, the parameter reads its declared default of 1.
    EXPECT_EQ(a().getParameterByName(i, "speed", v), AudioResult::Ok);
    EXPECT_FLOAT_EQ(v, 1.0f);
    struct Row {
        float set, read;
    };
    // Within 0 to 2 a value is kept, as 1.5 is; 9 reads back as 2 and -1 as 0. Clamping still
    // answers Ok, unlike an unknown name.
    for (Row r : {Row{1.5f, 1.5f}, Row{9, 2}, Row{-1, 0}}) {
        EXPECT_EQ(a().setParameterByName(i, "speed", r.set, false), AudioResult::Ok);
        a().getParameterByName(i, "speed", v);
        EXPECT_FLOAT_EQ(v, r.read) << r.set;
    }
    EXPECT_EQ(a().setParameterByName(i, "pitch", 1, false), AudioResult::ParameterNotFound);
}

TEST_F(AudioSystemTest, UnloadingABankStopsItsInstancesAndForgetsItsEvents) {
    AudioHandle b = Load(Bank({{"event:/a", 0, {}}}, {"bus:/sfx"}, {"vca:/fx"}));
    // Declares bus:/sfx a second time, so that the bus has a bank left to live with once the first
    // is unloaded.
    Load(Bank({{"event:/b", 0, {}}}, {"bus:/sfx"}));
    std::atomic<int> stopped{0};
    AudioHandle i = Make("event:/a");
    a().setCallback(
        i, [&](uint32_t t, AudioHandle, void*) { return stopped += t == 32, 0; }, 32);
    a().start(i);
    a().update(0.02f);
    AudioHandle bus = 0, vca = 0;
    ASSERT_EQ(a().getBus("bus:/sfx", bus), AudioResult::Ok);
    ASSERT_EQ(a().getVCA("vca:/fx", vca), AudioResult::Ok);
    ASSERT_EQ(a().unloadBank(b), AudioResult::Ok);
    // The unload reports the stop through the system's thread too, so the count is settled only
    // after this wait.
    a().waitCallbacks();
    EXPECT_EQ(stopped, 1);
    EXPECT_FALSE(a().isValid(i));
    AudioHandle d = 0;
    EXPECT_EQ(a().getEvent("event:/a", d), AudioResult::EventNotFound);
    EXPECT_TRUE(a().busValid(bus));   // the other bank still declares it
    EXPECT_FALSE(a().vcaValid(vca));  // only the unloaded one did
    a().unloadAll();
    EXPECT_FALSE(a().busValid(bus));
    AudioHandle master = 0;
    EXPECT_EQ(a().getBus(AudioSystem::kMasterBus, master), AudioResult::Ok);  // always there
}

TEST_F(AudioSystemTest, BusesMuteAndReportTheirGroupVolumeVcasKeepTheirs) {
    Load(Bank({}, {"bus:/sfx"}, {"vca:/music"}));
    AudioHandle bus = 0, group = 0, vca = 0;
    ASSERT_EQ(a().getBus("bus:/sfx", bus), AudioResult::Ok);
    // The failed lookup is given the same variable, reset to 0, so the real bus has to be fetched
    // again on the next line.
    EXPECT_EQ(a().getBus("bus:/none", bus = 0), AudioResult::EventNotFound);
    ASSERT_EQ(a().getBus("bus:/sfx", bus), AudioResult::Ok);
    a().busSetVolume(bus, 0.4f);
    a().busSetMute(bus, true);
    bool mute = false;
    a().busGetMute(bus, mute);
    EXPECT_TRUE(mute);
    ASSERT_EQ(a().busChannelGroup(bus, group), AudioResult::Ok);
    float v = 0;
    ASSERT_EQ(a().channelGroupVolume(group, v), AudioResult::Ok);
    // The group still reports 0.4 although the bus is muted: mute is kept apart from the volume.
    EXPECT_FLOAT_EQ(v, 0.4f);
    EXPECT_EQ(a().channelGroupVolume(bus, v), AudioResult::InvalidHandle);  // a bus is no group
    ASSERT_EQ(a().getVCA("vca:/music", vca), AudioResult::Ok);
    a().vcaSetVolume(vca, 0.7f);
    a().vcaGetVolume(vca, v);
    EXPECT_FLOAT_EQ(v, 0.7f);
    Attributes3D l;
    l.position = {1, 2, 3};
    EXPECT_EQ(a().setListenerAttributes(0, l), AudioResult::Ok);
    EXPECT_EQ(a().setListenerAttributes(9, l), AudioResult::InvalidHandle);
}

TEST_F(AudioSystemTest, AFailingSystemAnswersInternalEverywhere) {
    Load(Bank({{"event:/a", 0, {}}}));
    AudioHandle i = Make("event:/a");
    // Switched on only after the bank and instance exist, since loading and creating would fail as
    // well.
    a().setFailing(true);
    AudioHandle d = 0;
    EXPECT_EQ(a().getEvent("event:/a", d), AudioResult::Internal);
    EXPECT_EQ(a().start(i), AudioResult::Internal);
    // isValid has no result code to return, so a failing system shows here as an invalid handle.
    EXPECT_FALSE(a().isValid(i));
    Engine::reset();  // back to its defaults
    // EventNotFound rather than Internal shows both effects of the reset: the system answers
    // again, and the loaded bank is gone.
    EXPECT_EQ(a().getEvent("event:/a", d), AudioResult::EventNotFound);
}

}  // namespace
