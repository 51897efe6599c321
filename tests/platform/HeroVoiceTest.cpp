// A unit's voice-line gate on the real sound manager and audio system: the gap between lines, the
// per-line cool-down, the growing chance, urgent lines cutting the one playing, death lines left
// where the unit died and the quieter lines of other units.
#include <gtest/gtest.h>

#include <algorithm>

#include "core/ClassObjPool.h"
#include "core/TimeManager.h"
#include "engine/Engine.h"
#include "engine/Random.h"
#include "platform/HeroVoice.h"
#include "tests/platform/SoundFixture.h"
#include "units/ClientCharacter.h"
#include "units/ClientCharacterManager.h"

namespace platformtest {
namespace {

class HeroVoiceTest : public ::testing::Test {
protected:
    void SetUp() override {
        Engine::reset();
        SoundBankData bank;
        bank.events = {
            {"event:/vo/hello", 60000, {}}, {"event:/vo/taunt", 60000, {}}, {"event:/vo/death", 60000, {}}};
        AudioHandle h = 0;
        ASSERT_EQ(Audio().loadBankMemory(SoundBankFormat::Write(bank), 0, h), AudioResult::Ok);
        units = ClientCharacterManager::Instance();
        units->GetMainRole()->SetID(1);
        hero = units->GetOrCreateClientCharacter(5, 0x40);
        hero->SetPosition(3.0f, 0.0f, 4.0f);
        voice = hero->m_HeroVoiceMgr.get();
        Clock(100000);
    }
    void TearDown() override {
        units->ClearMainRole();
        units->Destory();
        ClassObjPoolBase::Dispose();
        DestroySound();
        if (TimeManager::HasInstance()) TimeManager::Instance()->Destroy();
        Engine::reset();
    }
    static void Clock(uint32_t ms) { TimeManager::Instance()->m_fAccTime = ms; }
    // A request that passes any chance (floor 100), level 1.
    void Say(const char* line, uint32_t cd = 0, bool urgent = false, uint32_t level = 1) {
        voice->PlayVoice(line, 5, urgent, level, cd, 100, 100, 0);
    }
    static float Volume(int32_t id) {
        float v = -1;
        Audio().getVolume(static_cast<AudioHandle>(id), v);
        return v;
    }
    uint32_t LineTime(const char* line) {
        auto it = voice->m_mapVoice.find(line);
        return it == voice->m_mapVoice.end() ? 0 : it->second.uLastPlayTime;
    }

    SoundScript script;
    ClientCharacterManager* units = nullptr;
    ClientCharacter* hero = nullptr;
    HeroVoice* voice = nullptr;
};

TEST_F(HeroVoiceTest, LinesKeepTheirGapUnlessUrgent) {
    Say("event:/vo/hello");
    const int32_t first = voice->m_pPlayingIns;
    ASSERT_GT(first, 0);
    EXPECT_EQ(voice->m_uLastPlayTime, 100000u);
    Clock(105999);
    Say("event:/vo/taunt");  // within the gap: not even considered
    EXPECT_EQ(LineTime("event:/vo/taunt"), 0u);
    Clock(106000);
    Say("event:/vo/taunt");  // considered, but the first line still plays
    EXPECT_EQ(LineTime("event:/vo/taunt"), 106000u);
    EXPECT_EQ(voice->m_pPlayingIns, first);

    // An urgent line above level 100 is dropped; one of level 100 fades the old line out.
    Clock(106500);
    Say("event:/vo/hello", 0, true, 101);
    EXPECT_EQ(voice->m_pPlayingIns, first);
    Say("event:/vo/hello", 0, true, 100);
    ASSERT_NE(voice->m_pPlayingIns, first);
    const AudioPlayback old = StateOf(first);
    EXPECT_TRUE(old == AudioPlayback::Stopping || old == AudioPlayback::Stopped) << static_cast<int>(old);
    EXPECT_EQ(voice->m_nPlayingLevel, 100u);
    // A line whose predecessor has ended always goes on.
    Audio().stop(static_cast<AudioHandle>(voice->m_pPlayingIns), AudioStopMode::Immediate);
    SoundFrame();
    Clock(113000);
    const int32_t ended = voice->m_pPlayingIns;
    Say("event:/vo/taunt");
    EXPECT_NE(voice->m_pPlayingIns, ended);
    EXPECT_GT(voice->m_pPlayingIns, 0);
}

TEST_F(HeroVoiceTest, ALinesCoolDownAndItsGrowingChance) {
    // A line with cool-down 10000 allowed at 100000 is refused before 110000.
    Say("event:/vo/hello", 10000);
    Audio().stop(static_cast<AudioHandle>(voice->m_pPlayingIns), AudioStopMode::Immediate);
    SoundFrame();
    struct Case {
        uint32_t at;
        float floor, cap, k;
        bool plays;
    } cases[] = {
        {109999, 100, 100, 0, false},  // still cooling down
        {110000, 0, 100, 1, false},    // s = 0: the chance is its floor, 0
        {113000, 20, 80, 0.1f, true},  // 3 s past: 3 x 0.1 x 100 + 20 = 50 against the draw below
        {200000, 20, 0, 1, false},     // a cap of 0 never plays
    };
    for (const Case& c : cases) {
        Clock(c.at);
        voice->m_uLastPlayTime = 0;  // out of the gap's way
        Random::seed(7);
        const int r = Random::range(0, 100);
        Random::seed(7);
        voice->PlayVoice("event:/vo/hello", 5, false, 1, 10000, c.floor, c.cap, c.k);
        const bool played = LineTime("event:/vo/hello") == c.at;
        if (c.at == 113000)
            EXPECT_EQ(played, std::min(80.0f, 3.0f * 0.1f * 100.0f + 20.0f) > static_cast<float>(r)) << r;
        else
            EXPECT_EQ(played, c.plays) << c.at;
        if (played) {
            Audio().stop(static_cast<AudioHandle>(voice->m_pPlayingIns), AudioStopMode::Immediate);
            SoundFrame();
        }
    }
    // A new line inside its first cool-down: the wrapped time gives the cap as its chance, and a
    // dropped new line is still recorded.
    Clock(5000);
    voice->m_uLastPlayTime = 0;
    voice->PlayVoice("event:/vo/taunt", 5, true, 1, 8000, 0, 0, 0);
    EXPECT_EQ(LineTime("event:/vo/taunt"), 5000u);
    EXPECT_EQ(voice->m_uLastPlayTime, 0u);
}

TEST_F(HeroVoiceTest, DeathLinesStayWhereTheUnitDiedAndOtherUnitsSpeakQuieter) {
    Say("event:/vo/death");
    const int32_t death = voice->m_pPlayingIns;
    ASSERT_GT(death, 0);
    EXPECT_FLOAT_EQ(Volume(death), 1);
    Attributes3D at;
    Audio().get3DAttributes(static_cast<AudioHandle>(death), at);
    EXPECT_TRUE(at.position.exactlyEquals(Vector3(3, 0, 4)));

    // An ordinary line of another unit than the main role plays at 0.6; the main role's at full.
    voice->Clear();
    Say("event:/vo/hello");
    EXPECT_FLOAT_EQ(Volume(voice->m_pPlayingIns), 0.6f);
    HeroVoice& own = *units->GetMainRole()->m_HeroVoiceMgr;
    own.PlayVoice("event:/vo/hello", 1, false, 1, 0, 100, 100, 0);
    EXPECT_FLOAT_EQ(Volume(own.m_pPlayingIns), 1);

    // The unit's own request names itself as the speaker; a recycled unit starts afresh.
    voice->Clear();
    hero->PlayVoice("event:/vo/taunt", false, 1, 0, 100, 100, 0);
    EXPECT_GT(voice->m_pPlayingIns, 0);
    units->DeleteClientCharacter(5u);
    EXPECT_EQ(voice->m_pPlayingIns, 0);
    EXPECT_TRUE(voice->m_mapVoice.empty());
    Say("");  // an empty line is nothing
    EXPECT_EQ(voice->m_uLastPlayTime, 0u);
}

}  // namespace
}  // namespace platformtest
