// Sound banks from the asset bundles: reference counts, the ".bytes" ending, banks that are
// missing, broken or named outside the sound folder, the pick and hero sets, and 3D sounds that
// follow a unit.
#include <gtest/gtest.h>

#include <ostream>

#include "battle/BattleCGameInterfaceManager.h"
#include "tests/platform/SoundFixture.h"
#include "tests/resources/BundleTestKit.h"
#include "units/ClientCharacter.h"
#include "units/ClientCharacterManager.h"
#include "units/ClientCharacterTypes.h"

namespace platformtest {
namespace {

// Checks sound banks loaded from packed asset bundles, and 3D sounds bound to units. Setup writes
// the sources, packs them and starts the resource system, and loads then complete over frames, so
// the tests run frames before looking at results. Banks are shared by reference count between
// direct callers, the pick set and the hero set, and are unloaded from the audio engine when the
// count reaches zero. The derived fixtures load one bank and step sound frames to see a sound
// follow its unit, fade and leave the list.
class SoundBanksTest : public BundleFixture {
protected:
    void SetUp() override {
        BundleFixture::SetUp();
        // The sources have to be complete before Pack, and Pack has to run before StartUp, which
        // works from the packed result. The "secret" bundle lies outside the sound folder for the
        // refusal cases.
        Src("bundles.json", R"({"version":{"Res":3,"App":1},"bundles":[
            {"name":"shader/shader","files":["GameResources/shader/"]},
            {"name":"data","files":["GameResources/data/"]},
            {"name":"lua","files":["GameResources/LuaScripts/"]},
            {"name":"sound","files":["GameResources/sound/"]},
            {"name":"secret","files":["GameResources/secret/"]}]})");
        Src("GameResources/shader/unlit.shader", R"({"name":"Game/Unlit","properties":[]})");
        Src("GameResources/shader/shader.shadervariants", R"({"variants":[]})");
        Src("GameResources/data/atlasfilelist.txt", "[]");
        Src("GameResources/LuaScripts/GameMain.bytes", "return 1");
        Src("GameResources/sound/Main.bytes", SoundBankFormat::Write(TestBank()));
        SoundBankData hero;
        // The hero bank has an event of its own, so finding that event proves that this bank is
        // loaded and not just the main one.
        hero.events = {{"event:/vo/hero_7/attack", 800, {}}};
        Src("GameResources/sound/Hero7.bytes", SoundBankFormat::Write(hero));
        Src("GameResources/sound/Broken.bytes", "not a bank");
        // This is a well-formed bank. A request that leaves the sound folder therefore has
        // something to find, and its refusal must come from the name check and not from a missing
        // file.
        Src("GameResources/secret/Main.bytes", SoundBankFormat::Write(hero));
        Pack();
        StartUp();
    }
    void TearDown() override {
        // Sound goes first, while the bundles its banks came from are still up.
        DestroySound();
        BundleFixture::TearDown();
    }
    // Loads and waits for the answer; the answers given (more than one is a fault).
    std::vector<bool> Load(const std::string& name) {
        // The callback shares ownership of the list, so an answer that arrives after this helper
        // has given up waiting still writes to live memory.
        auto got = std::make_shared<std::vector<bool>>();
        Sound().LoadBank(name, [got](bool ok) { got->push_back(ok); });
        FramesUntil([&] { return !got->empty(); }, 100);
        // Three more frames after the first answer give a mistaken second answer the chance to
        // show up in the list.
        Frames(3);
        return *got;
    }
    // Returns 0 for a bank that is not stored. Keys are matched exactly, so the ".bytes" ending is
    // required here.
    int Count(const std::string& key) {
        auto it = Sound().LoadedBanks().find(key);
        return it == Sound().LoadedBanks().end() ? 0 : it->second._refcount;
    }
};

TEST_F(SoundBanksTest, ABankIsCountedByLoadsAndUnloadedAtZeroOrByForce) {
    EXPECT_EQ(Load("Main"), std::vector<bool>{true});
    EXPECT_EQ(Load("Main.bytes"), std::vector<bool>{true});  // the same bank, no second asset load
    // Both spellings lead to the key "Main.bytes", so two loads give a count of 2 while the audio
    // engine holds a single bank.
    EXPECT_EQ(Count("Main.bytes"), 2);
    EXPECT_EQ(Audio().bankCount(), 1u);
    EXPECT_TRUE(Sound().CheckEventInBank("Main.bytes", "event:/ui/click"));
    // Loading and unloading accept the name with or without the ending, but this query takes the
    // stored key as it is. Event paths are case-sensitive too.
    EXPECT_FALSE(Sound().CheckEventInBank("Main", "event:/ui/click"));  // keys end in ".bytes"
    EXPECT_FALSE(Sound().CheckEventInBank("Main.bytes", "event:/ui/Click"));
    EXPECT_TRUE(Sound().HasEvent("event:/vo/hello"));
    EXPECT_FALSE(Sound().HasEvent("event:/vo/none"));

    Sound().UnloadBank("Main", false);
    // The bank and its events stay while one reference remains. Only the second unload, which
    // brings the count to 0, removes it from the audio engine.
    EXPECT_EQ(Count("Main.bytes"), 1);
    EXPECT_TRUE(Sound().HasEvent("event:/vo/hello"));
    Sound().UnloadBank("Main.bytes", false);
    EXPECT_EQ(Count("Main.bytes"), 0);
    EXPECT_EQ(Audio().bankCount(), 0u);
    EXPECT_FALSE(Sound().HasEvent("event:/vo/hello"));
    Sound().UnloadBank("Main", false);  // not loaded: nothing

    Load("Main");
    Load("Main");
    Load("Main");
    // Force ignores the count: one call drops all three references taken above.
    Sound().UnloadBank("Main", true);
    EXPECT_EQ(Count("Main.bytes"), 0);
    EXPECT_EQ(Audio().bankCount(), 0u);
}

struct BadName {
    const char* name;
    friend void PrintTo(const BadName& c, std::ostream* os) { *os << c.name; }
    std::string bank;
    std::string logged;
};

class SoundBanksRefused : public SoundBanksTest, public ::testing::WithParamInterface<BadName> {};

// A failure is answered once and leaves neither an entry nor a count behind. The second load must
// fail afresh, so a bank that becomes available later is not blocked by an earlier failure.
TEST_P(SoundBanksRefused, AnswersFalseOnceStoresNothingAndRetriesLater) {
    LogCapture cap;
    EXPECT_EQ(Load(GetParam().bank), std::vector<bool>{false});
    EXPECT_TRUE(Sound().LoadedBanks().empty());
    EXPECT_EQ(Audio().bankCount(), 0u);
    bool found = false;
    for (const auto& e : cap.entries()) found = found || e.text.find(GetParam().logged) != std::string::npos;
    EXPECT_TRUE(found) << GetParam().logged;
    EXPECT_EQ(Load(GetParam().bank), std::vector<bool>{false});  // tried again, not remembered
}

// The first two names pass the name check and fail later, at the lookup or when the content is
// read. The other three are refused for the name itself: a parent folder, a leading slash and
// backslashes. The messages tell the two stages apart.
INSTANTIATE_TEST_SUITE_P(
    Cases, SoundBanksRefused,
    ::testing::Values(BadName{"missing", "Nothing", "sound bank Nothing.bytes is missing"},
                      BadName{"not_a_bank", "Broken",
                              "sound bank Broken.bytes was refused: not a sound bank"},
                      BadName{"parent_folder", "../secret/Main", "sound bank name refused"},
                      BadName{"absolute", "/GameResources/secret/Main", "sound bank name refused"},
                      BadName{"backslash", "..\\secret\\Main", "sound bank name refused"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(SoundBanksTest, PickAndHeroSetsHoldOneReferenceEachAndQuitUnloadsAll) {
    Sound().LoadPickBank("Main");
    Frames(20);
    // The set remembers the name, so the second request adds no reference. Otherwise the single
    // release in UnloadPickBank would leave the bank loaded.
    Sound().LoadPickBank("Main");  // already in the set
    Frames(20);
    EXPECT_EQ(Count("Main.bytes"), 1);
    EXPECT_EQ(Sound().PickBankNames().count("Main"), 1u);
    Load("Main");  // one reference of a caller of its own
    EXPECT_EQ(Count("Main.bytes"), 2);
    // Gives back only the set's own reference: the count goes from 2 to 1, and the caller that
    // loaded the bank directly keeps it.
    Sound().UnloadPickBank();
    EXPECT_EQ(Count("Main.bytes"), 1);
    EXPECT_TRUE(Sound().PickBankNames().empty());

    Sound().LoadHeroBank("Hero7");
    Frames(20);
    EXPECT_EQ(Count("Hero7.bytes"), 1);
    EXPECT_TRUE(Sound().HasEvent("event:/vo/hero_7/attack"));
    // If a failed name entered the set, the later unload would release a reference that was never
    // taken.
    Sound().LoadHeroBank("Broken");  // a failed load stays out of the set
    Frames(20);
    EXPECT_EQ(Sound().HeroBankNames().size(), 1u);
    Sound().UnloadHeroBank();
    EXPECT_EQ(Count("Hero7.bytes"), 0);

    Sound().LoadHeroBank("Hero7");
    Frames(20);
    // Two banks: Main through the direct reference still held, and Hero7 through the hero set.
    // Destroy unloads both whatever their counts are.
    EXPECT_EQ(Audio().bankCount(), 2u);
    Sound().Destroy();
    EXPECT_EQ(Audio().bankCount(), 0u);
}

TEST_F(SoundBanksTest, TheEndOfABattleReleasesTheHeroBanks) {
    Sound().LoadHeroBank("Hero7");
    Frames(20);
    ASSERT_EQ(Count("Hero7.bytes"), 1);
    // The battle manager is what calls into the sound side here; the test never unloads the hero
    // set itself. Destroying the manager afterwards keeps its state out of later tests.
    Saroq::BattleCGameInterfaceManager::Instance()->End();
    EXPECT_EQ(Count("Hero7.bytes"), 0);
    EXPECT_TRUE(Sound().HeroBankNames().empty());
    Saroq::BattleCGameInterfaceManager::Instance()->Destroy();
}

TEST_F(SoundBanksTest, ALoadThatCompletesAfterQuitStoresNothing) {
    bool answered = false;
    Sound().LoadBank("Main", [&](bool) { answered = true; });
    // Quitting happens before a frame has run, so the load is still open. When its asset arrives
    // during the 30 frames, it must neither store a bank nor call back, since the caller's data
    // may be gone by then.
    Sound().Destroy();
    Frames(30);
    EXPECT_FALSE(answered);
    EXPECT_EQ(Audio().bankCount(), 0u);
}

// --- 3D sounds bound to units

class SoundFollowTest : public SoundBanksTest {
protected:
    void SetUp() override {
        SoundBanksTest::SetUp();
        ASSERT_EQ(Load("Main"), std::vector<bool>{true});
    }
    void TearDown() override {
        // HasInstance avoids creating the manager merely to destroy it. It is torn down before the
        // sound and bundle systems that the base class closes.
        if (ClientCharacterManager::HasInstance()) ClientCharacterManager::Instance()->Destory();
        SoundBanksTest::TearDown();
    }
    ClientCharacter* Unit(uint32_t id, float x, float z) {
        ClientCharacter* u = ClientCharacterManager::Instance()->GetOrCreateClientCharacter(id, 0x10);
        u->SetPosition(x, 0, z);
        return u;
    }
    // Reads the position from the audio engine rather than from the sound manager's list, so a
    // test can tell whether an update really reached the playing sound.
    Vector3 PosOf(int32_t id) {
        Attributes3D a;
        Audio().get3DAttributes(id, a);
        return a.position;
    }
};

// One way for a unit to stop owning its sound. The function gets the unit, though a case may act
// on the sound instead.
struct OwnerEnd {
    const char* name;
    friend void PrintTo(const OwnerEnd& c, std::ostream* os) { *os << c.name; }
    std::function<void(ClientCharacter*)> end;
};

class SoundFollowEnds : public SoundFollowTest, public ::testing::WithParamInterface<OwnerEnd> {};

TEST_P(SoundFollowEnds, FollowsItsUnitUntilTheUnitEndsThenFadesOutInThatUpdate) {
    ClientCharacter* u = Unit(41, 1, 2);
    int32_t id = Sound().Play3DEventBindPlayer("event:/amb/wind", 41);
    ASSERT_GT(id, 0);
    // The start position is set by the play call itself, before any sound frame. Later moves only
    // reach the sound with the next frame.
    EXPECT_EQ(PosOf(id), (Vector3{1, 0, 2}));
    u->SetPosition(5.0f, 0.0f, 6.0f);
    SoundFrame();
    EXPECT_EQ(PosOf(id), (Vector3{5, 0, 6}));
    ASSERT_EQ(Sound().Playing3DEvents().size(), 1u);
    EXPECT_EQ(Sound().Playing3DEvents()[0].pos, (Vector3{5, 0, 6}));
    GetParam().end(u);
    // One update must do both: drop the entry from the list and start the fade. The sound is still
    // Stopping afterwards, so an empty list does not mean silence.
    SoundFrame();
    EXPECT_TRUE(Sound().Playing3DEvents().empty());
    EXPECT_EQ(StateOf(id), AudioPlayback::Stopping);  // faded, never cut
}

// Death is covered by the dead flag, the death handler and the dead property separately, because a
// unit may show only one of them. After removal from the registry the unit can no longer be looked
// up. The last case leaves the unit alone and stops the sound by its id.
INSTANTIATE_TEST_SUITE_P(
    Cases, SoundFollowEnds,
    ::testing::Values(
        OwnerEnd{"dies", [](ClientCharacter* u) { u->SetDead(true); }},
        OwnerEnd{"its_death_is_handled", [](ClientCharacter* u) { u->DoDead(); }},
        OwnerEnd{"dead_property", [](ClientCharacter* u) { u->TogglePlayerProperty(PROPERTY_DEAD, true); }},
        OwnerEnd{"error_placeholder",
                 [](ClientCharacter* u) { u->TogglePlayerProperty(PROPERTY_ERROR_PLAYER, true); }},
        OwnerEnd{
            "leaves_the_registry",
            [](ClientCharacter* u) { ClientCharacterManager::Instance()->DeleteClientCharacter(u->ID()); }},
        OwnerEnd{"detached",
                 [](ClientCharacter*) { Sound().StopSoundInstance(Sound().Playing3DEvents()[0].soundID); }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(SoundFollowTest, ASoundThatEndsLeavesTheListAndADeathFadesEverySoundOfTheUnit) {
    Unit(7, 0, 0);
    Unit(8, 0, 0);
    // 0 means that nothing was started, both for an unknown unit and for an empty event name, and
    // neither attempt adds an entry to the list.
    EXPECT_EQ(Sound().Play3DEventBindPlayer("event:/amb/wind", 99), 0);  // no such unit
    EXPECT_EQ(Sound().Play3DEventBindPlayer("", 7), 0);
    int32_t shortOne = Sound().Play3DEventBindPlayer("event:/ui/click", 7);
    int32_t a = Sound().Play3DEventBindPlayer("event:/amb/wind", 7);
    int32_t b = Sound().Play3DEventBindPlayer("event:/amb/wind", 8);
    SoundFrame();
    // The click runs out during this frame and the next one clears it from the list, leaving the
    // two wind sounds of the three that were started.
    SoundFrame(0.4f);  // the click ends
    SoundFrame();
    ASSERT_EQ(Sound().Playing3DEvents().size(), 2u);
    EXPECT_FALSE(Audio().isValid(shortOne));
    // Fades the sounds of unit 7 only; unit 8 plays on. Unlike the end of a unit, this keeps the
    // fading entry in the list until the sound has really ended, so the count is still 2.
    Sound().TriggerPlayerAllSound(7);
    EXPECT_EQ(StateOf(a), AudioPlayback::Stopping);
    EXPECT_EQ(StateOf(b), AudioPlayback::Playing);
    EXPECT_EQ(Sound().Playing3DEvents().size(), 2u);  // it leaves once it has ended
    // 0.3 seconds let the fade finish, and the following frame finds the sound ended and removes
    // it.
    SoundFrame(0.3f);
    SoundFrame();
    ASSERT_EQ(Sound().Playing3DEvents().size(), 1u);
    EXPECT_EQ(Sound().Playing3DEvents()[0].soundID, b);
}

}  // namespace
}  // namespace platformtest
