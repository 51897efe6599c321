// 3D sounds bound to live effects: they start at the effect's sound position, follow it every
// sound update, and fade out (never cut) in the update after the effect ends, plays its dead clip
// or is deleted.
#include <gtest/gtest.h>

#include <functional>
#include <ostream>

#include "kits/audio/AudioSystem.h"
#include "kits/audio/SoundBankFormat.h"
#include "platform/SoundManager.h"
#include "tests/effects/LiveEffectFixture.h"

namespace {

// Binds events of a small in-memory sound bank to live effects, then reads positions and playback
// states back from the audio system. Placed supplies a started effect, Play3DEventBindEffect ties
// a sound to its id, and SoundFrame runs the sound update in which the manager looks at the effect
// again. Effect time and sound time advance separately, through Tick and SoundFrame, so a test
// chooses which side moves first. The parameterised suite puts one check through several ways of
// ending an effect.
AudioSystem& Audio() {
    return AudioSystem::instance();
}
Saroq::SoundManager& Sound() {
    return *Saroq::SoundManager::Instance();
}

class EffectSoundTest : public LiveEffectFixture {
protected:
    void SetUp() override {
        LiveEffectFixture::SetUp();
        List("");
        Start();
        Tick();
        SoundBankData bank;
        // The hum plays until it is stopped, while the zap ends by itself within the 0.3 second
        // update used in the last test.
        bank.events = {{"event:/skill/hum", 0, {}}, {"event:/skill/zap", 200, {}}};
        AudioHandle b = 0;
        ASSERT_EQ(Audio().loadBankMemory(SoundBankFormat::Write(bank), 0, b), AudioResult::Ok);
    }
    void TearDown() override {
        // The sound manager is destroyed before the base fixture is torn down, and only if one
        // exists.
        if (Saroq::SoundManager::HasInstance()) Sound().Destroy();
        LiveEffectFixture::TearDown();
    }
    // One sound update, with the audio thread's callbacks settled on both sides.
    static void SoundFrame(float dt = 0.02f) {
        // Waiting first lets callbacks already under way reach the manager before its update reads
        // them. The second wait does the same for whatever the update itself sets off, so the
        // checks don't race the audio thread.
        Audio().waitCallbacks();
        Sound().OnUpdate(dt);
        Audio().waitCallbacks();
    }
    static Vector3 PosOf(int32_t id) {
        Attributes3D a;
        Audio().get3DAttributes(static_cast<AudioHandle>(id), a);
        return a.position;
    }
    static AudioPlayback StateOf(int32_t id) {
        // If the query fails and writes nothing, the result stays Created, a state no test here
        // expects.
        AudioPlayback s = AudioPlayback::Created;
        Audio().getPlaybackState(static_cast<AudioHandle>(id), s);
        return s;
    }
    // A started effect whose first instance stands at (x, y, z).
    SkillModelEffect* Placed(float x, float y, float z, const std::string& text = kLooping) {
        SkillModelEffect* e = Make(text);
        e->TryStart(true);
        // The first slot can be empty, since a text may describe other instances only.
        if (e->instanceObjs[0]) e->instanceObjs[0]->SetPosition(x, y, z);
        return e;
    }
    // [Instance] without a number fills the first slot, and its endless loop keeps the effect from
    // ending while a test runs.
    static constexpr const char* kLooping =
        "[main]\nMode=waitparent\nModel=m.prefab\n[Instance]\nloop=forever\n";
};

TEST_F(EffectSoundTest, StartsAtTheEffectAndFollowsItWhileItLives) {
    SkillModelEffect* e = Placed(1, 2, 3);
    const int32_t id = Sound().Play3DEventBindEffect("event:/skill/hum", e->ID());
    ASSERT_GT(id, 0);
    // The position is already right here, before the first sound update, so the sound doesn't
    // start at the origin and jump.
    EXPECT_EQ(PosOf(id), (Vector3{1, 2, 3}));
    ASSERT_EQ(Sound().Playing3DEvents().size(), 1u);
    const auto& bound = Sound().Playing3DEvents()[0];
    EXPECT_EQ(bound.bindtype, Saroq::SoundManager::SoundBindType::Bind_Effect);
    EXPECT_EQ(bound.effectID, e->ID());
    // The binding is by effect id alone, so the unit id stays 0.
    EXPECT_EQ(bound.bindid, 0u);
    EXPECT_EQ(bound.eventname, "event:/skill/hum");

    e->instanceObjs[0]->SetPosition(4, 0, 5);
    SoundFrame();
    EXPECT_EQ(PosOf(id), (Vector3{4, 0, 5}));
    EXPECT_EQ(Sound().Playing3DEvents()[0].pos, (Vector3{4, 0, 5}));
    EXPECT_EQ(StateOf(id), AudioPlayback::Playing);

    // Detaching by id concerns units only: the effect's sound keeps following.
    Sound().StopSoundInstance(id);
    e->instanceObjs[0]->SetPosition(6, 0, 7);
    SoundFrame();
    ASSERT_EQ(Sound().Playing3DEvents().size(), 1u);
    EXPECT_EQ(PosOf(id), (Vector3{6, 0, 7}));
}

TEST_F(EffectSoundTest, NoSoundWithoutAnEffectOrAPathOrAnEvent) {
    SkillModelEffect* e = Placed(0, 0, 0);
    // Only one effect was created here, so the id after it belongs to nobody.
    EXPECT_EQ(Sound().Play3DEventBindEffect("event:/skill/hum", e->ID() + 1), 0);
    EXPECT_EQ(Sound().Play3DEventBindEffect("event:/skill/hum", 0), 0);
    EXPECT_EQ(Sound().Play3DEventBindEffect("", e->ID()), 0);
    EXPECT_EQ(Sound().Play3DEventBindEffect("event:/skill/missing", e->ID()), 0);
    EXPECT_TRUE(Sound().Playing3DEvents().empty());
}

struct EffectEnd {
    // The name also becomes the suffix of the generated test's name, where GoogleTest accepts only
    // letters, digits and underscores, and it must differ from case to case.
    const char* name;
    // GoogleTest finds this friend when it prints the parameter. Without it a failure would show
    // the raw bytes of the struct.
    friend void PrintTo(const EffectEnd& c, std::ostream* os) { *os << c.name; }
    std::function<void(CEffectManager&, SkillModelEffect*)> end;
};

class EffectSoundEnds : public EffectSoundTest, public ::testing::WithParamInterface<EffectEnd> {};

TEST_P(EffectSoundEnds, FadesOutAndLeavesTheListInTheNextUpdate) {
    SkillModelEffect* e = Placed(1, 0, 1);
    // Some of the endings delete the effect, so its id is read while it is still registered.
    const uint32_t effectId = e->ID();
    const int32_t id = Sound().Play3DEventBindEffect("event:/skill/hum", effectId);
    ASSERT_GT(id, 0);
    // The sound has to be heard before the effect ends. One that ends before its start is heard
    // has nothing to fade and vanishes at once, as a later test shows.
    SoundFrame();
    ASSERT_EQ(Sound().Playing3DEvents().size(), 1u);
    GetParam().end(mgr(), e);
    SoundFrame();
    EXPECT_TRUE(Sound().Playing3DEvents().empty());
    EXPECT_EQ(StateOf(id), AudioPlayback::Stopping);  // faded, never cut
    // 0.3 seconds are enough for the fade to finish, after which the handle is no longer valid.
    SoundFrame(0.3f);
    EXPECT_FALSE(Audio().isValid(static_cast<AudioHandle>(id)));  // released: freed once stopped
}

INSTANTIATE_TEST_SUITE_P(
    Cases, EffectSoundEnds,
    ::testing::Values(
        EffectEnd{"played_over",
                  [](CEffectManager&, SkillModelEffect* e) {
                      // Only the first instance is marked as over. No Tick follows, so the sound
                      // update must notice this by itself, without waiting for the effect to be
                      // removed.
                      e->instanceObjs[0]->SetProperty(eInstanceProperty_PlayOver, true);
                  }},
        EffectEnd{"plays_its_dead_clip",
                  [](CEffectManager&, SkillModelEffect* e) {
                      e->instanceObjs[0]->SetProperty(eInstanceProperty_Manual, true);
                  }},
        EffectEnd{"deleted", [](CEffectManager& m, SkillModelEffect* e) { m.DeleteEffect(e->ID()); }},
        EffectEnd{"cleared_with_the_battle",
                  [](CEffectManager& m, SkillModelEffect*) { m.ClearAllEffect(); }},
        EffectEnd{"told_to_end_without_a_dead_clip",
                  [](CEffectManager& m, SkillModelEffect* e) { m.SetEffectInstancePlayDead(e->ID()); }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(EffectSoundTest, AnEffectWithoutAFirstInstanceEndsItsSoundAtOnce) {
    // [Instance1] fills the second slot, so the first one, which gives the sound its position,
    // stays null.
    SkillModelEffect* e = Make("[main]\nMode=waitparent\nModel=m.prefab\n[Instance1]\n");
    e->TryStart(true);
    ASSERT_EQ(e->instanceObjs[0], nullptr);
    const int32_t id = Sound().Play3DEventBindEffect("event:/skill/hum", e->ID());
    ASSERT_GT(id, 0);
    // With no instance to stand at, the sound starts at the origin, and the first update then
    // treats the effect as ended.
    EXPECT_EQ(PosOf(id), (Vector3{0, 0, 0}));
    SoundFrame();
    EXPECT_TRUE(Sound().Playing3DEvents().empty());
    // Ended before its start was heard: gone at once, never heard.
    EXPECT_FALSE(Audio().isValid(static_cast<AudioHandle>(id)));
}

TEST_F(EffectSoundTest, AnEffectThatEndsByItsLifeTakesItsSoundAndAShortSoundLeavesByItself) {
    SkillModelEffect* timed = Placed(2, 0, 2, "[main]\nMode=life\nModel=m.prefab\nLife=500\n[Instance]\n");
    SkillModelEffect* lasting = Placed(3, 0, 3);
    const int32_t hum = Sound().Play3DEventBindEffect("event:/skill/hum", timed->ID());
    const int32_t zap = Sound().Play3DEventBindEffect("event:/skill/zap", lasting->ID());
    ASSERT_GT(hum, 0);
    ASSERT_GT(zap, 0);
    SoundFrame();
    // This moves only the sound side on. The timed effect doesn't age, so the zap leaves the list
    // by itself while the hum stays.
    SoundFrame(0.3f);  // the zap has played to its end
    SoundFrame();
    ASSERT_EQ(Sound().Playing3DEvents().size(), 1u);
    EXPECT_EQ(Sound().Playing3DEvents()[0].soundID, hum);
    const uint32_t timedId = timed->ID();
    // Now only effect time runs, until the 500 of its Life is used up. The sound update after it
    // finds the id gone and starts the fade.
    ASSERT_TRUE(TicksUntil([&] { return !Alive(timedId); }, 50));
    SoundFrame();
    EXPECT_TRUE(Sound().Playing3DEvents().empty());
    EXPECT_EQ(StateOf(hum), AudioPlayback::Stopping);
}

}  // namespace
