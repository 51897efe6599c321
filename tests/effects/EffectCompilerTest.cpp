// The effect configuration compiler over real configuration text: defaults, every key, the key
// rules, bad and truncated files, and the cache entries built from them.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <functional>
#include <sstream>

#include "core/CCfgFileLoader.h"
#include "effects/CEffectManager.h"
#include "engine/Engine.h"
#include "engine/EngineLog.h"

namespace {

using M = CEffectManager;
// Float pi for the expected angles: "rotcorrect" is written in degrees and stored in radians, so
// -180 must read -kPi.
constexpr float kPi = 3.14159265358979f;

// A missing fixture is recorded as a failure but does not stop the test, since ASSERT macros can't
// be used in a function that returns a value. The caller then goes on with an empty string.
std::string Fixture(const std::string& name) {
    std::ifstream in(std::string(GC_FIXTURES_DIR) + "/effects/" + name, std::ios::binary);
    EXPECT_TRUE(in.good()) << name;
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// A defaulted record compiled from text; `ok` receives the result.
EFFECT_COMPLIED CompileText(const std::string& text, bool* ok = nullptr) {
    // The defaults have to come first: a fresh record has no instance slots until
    // SetDefaultEffectCompiled makes them. The record is returned even when the compile fails, so
    // tests can look at what a failed compile left behind.
    EFFECT_COMPLIED ec;
    M::SetDefaultEffectCompiled(ec);
    const bool r = M::Compile("test.txt", &text, ec);
    // Callers that leave out ok get no word of a failure from here; it shows only in the fields
    // they check.
    if (ok) *ok = r;
    return ec;
}

// The reference points into storage the record holds, so keep the record in a named variable while
// using it. Valid slots are 0 to 3.
const EFFECT_INSTANCE_COMPILED& Slot(const EFFECT_COMPLIED& ec, int i) {
    return *ec.Instance(i);
}

// Instance record fields that defaults must match, in one comparable view.
auto InstanceTuple(const EFFECT_INSTANCE_COMPILED& i) {
    // Equality on the tuple compares the fields one by one and exactly, floats included. A field
    // that is not listed here is not checked by the default tests, so a new instance field has to
    // be added.
    return std::make_tuple(i.bActiveInstance, i.nMode, i.nLink, i.nTileU, i.nTileV, i.strInstModelPath,
                           i.szBindBone, i.bHasLife, i.dwLife, i.bLoopForever, i.nNumLoop, i.iScaleUpdate,
                           i.fScale, i.fScaleS, i.fScaleE, i.fRotCorrect, i.dwPlayOverRenderTime,
                           i.nBindWhere, i.nTargetBindWhere, i.nAction, i.bRotateTogether, i.bHasActionTime,
                           i.nActionTime, i.fPlayRate, i.bDisapearAfterAction, i.nTrackType, i.fAngle,
                           i.fGravityX, i.fGravityZ, i.fGravityScale, i.fFallHeight, i.fKeepAlpha, i.szSound,
                           i.hAudioHandle, i.iDelegateSoundInDead, i.bSoundLoop, i.fMaxRange, i.fVolume,
                           i.dwFadeTime, i.dwFadeInTime, i.ignoreZ, i.ignoreMaster, i.bCollectAfterHit,
                           i.bParticleFollow, i.bUseBindEffectScale, i.bAlwaysShow, i.bDelayRotate);
}

// The engine is reset on both sides of a test so that no state passes from one to the next.
// GoogleTest builds a new fixture object per test, so each one also starts with its own log
// capture.
class EffectCompiler : public ::testing::Test {
protected:
    void SetUp() override { Engine::reset(); }
    void TearDown() override { Engine::reset(); }
    LogCapture log;
};

TEST_F(EffectCompiler, DefaultsOfBothRecords) {
    // A record that was only constructed is not yet a defaulted one: nAction is 0 here, but 10
    // once the defaults are set.
    EFFECT_INSTANCE_COMPILED constructed;
    EXPECT_EQ(constructed.nNumLoop, 1);
    EXPECT_EQ(constructed.nAction, 0);

    EFFECT_COMPLIED ec;
    EXPECT_FALSE(ec.instance);
    M::SetDefaultEffectCompiled(ec);
    EXPECT_EQ(ec.nSoundId, -1);
    EXPECT_EQ(ec.delegate_sound_in_dead, 1);
    // The default sound is present but empty, which is not the same as no sound. A compile of a
    // file without "Sound" turns it into no value, as the minimal file shows.
    ASSERT_TRUE(ec.szSound.has_value());
    EXPECT_EQ(*ec.szSound, "");
    ASSERT_TRUE(ec.nRenderAddonsParameter);
    EXPECT_EQ(*ec.nRenderAddonsParameter, (std::array<int32_t, 4>{0, 0, 0, 0}));
    EXPECT_FALSE(ec.szRenderAddonsKey.has_value());
    EXPECT_FALSE(ec.shakeAxis);  // made by a compile only
    ASSERT_TRUE(ec.instance);

    // This starts from the constructor's values, so the fields not assigned below are expected to
    // keep them through SetDefaultEffectCompiled.
    EFFECT_INSTANCE_COMPILED expected;
    expected.nMode = 3;
    expected.nNumLoop = 1;
    expected.fScale = expected.fScaleS = expected.fScaleE = 1;
    expected.nAction = 10;
    expected.fGravityScale = 1;
    expected.fVolume = 1;
    expected.iDelegateSoundInDead = 1;
    for (int i = 0; i < 4; ++i) EXPECT_EQ(InstanceTuple(Slot(ec, i)), InstanceTuple(expected)) << i;
    // Four distinct records, not one shared four times.
    EXPECT_NE(ec.Instance(0), ec.Instance(1));
}

TEST_F(EffectCompiler, MinimalFileKeepsDefaultsAndLeavesSlotsInactive) {
    bool ok = false;
    EFFECT_COMPLIED ec = CompileText(Fixture("minimal.txt"), &ok);
    ASSERT_TRUE(ok);
    EXPECT_EQ(ec.nTerminateMode, 0);
    EXPECT_EQ(ec.strModelPath, "effect/a.x2");
    EXPECT_FALSE(ec.szSound.has_value());  // no "Sound": none, not the default ""
    EXPECT_EQ(ec.delegate_sound_in_dead, 1);
    EXPECT_EQ(ec.nInstNum, 0);
    // Before a compile shakeAxis was null; a successful one makes the sub-records even when the
    // file has no key for them, so they can be dereferenced afterwards.
    ASSERT_TRUE(ec.shakeAxis && ec.rotateShake && ec.sShootRayParam);
    EXPECT_EQ(ec.rotateShake->fRotateTimes, 0);
    EFFECT_INSTANCE_COMPILED defaults;
    M::SetDefaultEffectInstanceCompiled(defaults);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(InstanceTuple(Slot(ec, i)), InstanceTuple(defaults)) << i;
}

TEST_F(EffectCompiler, ActiveSectionWithoutKeysTakesTheSectionDefaults) {
    // The section defaults differ from the record defaults for the keys that set them always.
    EFFECT_COMPLIED ec = CompileText("[main]\nMode=life\nModel=m\n[Instance1]\n");
    // The section name picks the slot: [Instance] is slot 0, [Instance1] slot 1 and [Instance3]
    // slot 3. The section being there is enough to make its slot active, even with no keys in it.
    const auto& s = Slot(ec, 1);
    EXPECT_TRUE(s.bActiveInstance);
    EXPECT_FALSE(Slot(ec, 0).bActiveInstance);
    EXPECT_EQ(s.nMode, 3);
    EXPECT_EQ(s.nAction, 10);
    // Without a "scale" key iScaleUpdate is 1 and fScale drops from the record default 1 to 0.
    // With scale=3 it is the other way round: iScaleUpdate is 0 and fScale is 3.
    EXPECT_EQ(s.iScaleUpdate, 1);
    EXPECT_EQ(s.fScale, 0);
    EXPECT_EQ(s.fScaleS, 1);
    EXPECT_EQ(s.fScaleE, 1);
    EXPECT_FLOAT_EQ(s.fAngle, 1.5707964f);
    EXPECT_EQ(s.fGravityX, 1);
    EXPECT_EQ(s.fGravityZ, 1);
    EXPECT_EQ(s.fGravityScale, 1);
    EXPECT_EQ(s.fMaxRange, 15);
    EXPECT_EQ(s.fVolume, 1);
    EXPECT_EQ(s.fPlayRate, 1);
    EXPECT_EQ(s.nNumLoop, 1);
    // The inactive slots keep the record defaults (no angle, no gravity, no range).
    EXPECT_EQ(Slot(ec, 3).fAngle, 0);
    EXPECT_EQ(Slot(ec, 3).fMaxRange, 0);
}

// The expected values depend on full.txt, so a change to that fixture has to be matched here, in
// the instance and clone tests and in the tool's JSON test, which read the same file.
TEST_F(EffectCompiler, EveryMainKeyOfAFullFile) {
    bool ok = false;
    EFFECT_COMPLIED ec = CompileText(Fixture("full.txt"), &ok);
    ASSERT_TRUE(ok);
    EXPECT_EQ(ec.nTerminateMode, 1);
    EXPECT_EQ(ec.uScreenType, 2);  // 258, low 8 bits
    EXPECT_EQ(ec.uLayerNum, 3);
    EXPECT_EQ(ec.iUseSkillScaleY, 1);
    EXPECT_EQ(ec.iUseTargetScaleY, 2);
    EXPECT_EQ(ec.strModelPath, "effect/skill/hero_01_fire.x2");  // strings are lower-cased
    EXPECT_EQ(ec.szSound, std::optional<std::string>("sound/skill/fire_cast"));
    EXPECT_EQ(ec.delegate_sound_in_dead, 0);
    EXPECT_TRUE(ec.bSoundLoop);
    EXPECT_EQ(ec.dwLife1, 1200u);
    EXPECT_EQ(ec.nInstNum, 2);
    EXPECT_EQ(ec.dwDelay, 301u);
    EXPECT_EQ(ec.dwStartTime, 40u);
    EXPECT_EQ(ec.dwHitedDelayDeadTime, 500u);
    EXPECT_EQ(ec.fCameraDirOffset, 1.5f);  // 2.5 capped
    EXPECT_TRUE(ec.bFaceToCamera);
    EXPECT_FLOAT_EQ(ec.fMaxShakeRange, 0.6f);
    EXPECT_FLOAT_EQ(ec.fMinShakeRange, 0.2f);  // trailing "f"
    EXPECT_EQ(ec.dwShakeKeepTime, 300u);
    EXPECT_EQ(ec.dwShakeTimes, 4u);
    EXPECT_EQ(ec.dwShakeDelayTime, 100u);
    EXPECT_EQ(ec.shakeAxis->cX, 1);
    EXPECT_EQ(ec.shakeAxis->cY, 1);  // 257, low 8 bits
    EXPECT_EQ(ec.shakeAxis->cZ, 0);
    EXPECT_EQ(ec.rotateShake->fMaxRotateAngle, 12);
    EXPECT_EQ(ec.rotateShake->fMinRotateAngle, -3);
    EXPECT_EQ(ec.rotateShake->fRotateKeepTime, 200);
    EXPECT_EQ(ec.rotateShake->fRotateTimes, 0);  // "2.5" is no whole number
    EXPECT_EQ(ec.rotateShake->fRotateDelayTime, 50);
    EXPECT_EQ(ec.nRenderAddons, 7);
    EXPECT_EQ(*ec.nRenderAddonsParameter, (std::array<int32_t, 4>{11, -4, 0, 0}));
    EXPECT_EQ(ec.szRenderAddonsKey, std::optional<std::string>("glow_key"));
    EXPECT_EQ(ec.nRenderAddonsTimes, 3);
    EXPECT_EQ(ec.nEffectType, 0);
    EXPECT_EQ(ec.fMaxRange, 20);
    EXPECT_FLOAT_EQ(ec.fVol, 0.8f);
    EXPECT_EQ(ec.iFadeTime, 150);
    EXPECT_EQ(ec.iAlwayDisplay, 1);
    EXPECT_EQ(ec.fShowRange, 30);
    EXPECT_TRUE(ec.bFixDir);
    // Unlike an instance's fRotCorrect, where -180 becomes -pi, this angle is not converted: 45
    // stays 45 and does not become 0.785.
    EXPECT_EQ(ec.fFixDirAngle, 45);  // degrees, as written
    EXPECT_EQ(ec.fCullRadius, 2.5f);
    EXPECT_EQ(ec.fRadius, 0);  // no key fills it
    EXPECT_EQ(ec.nSoundId, -1);
}

TEST_F(EffectCompiler, EveryInstanceKeyOfAFullFile) {
    EFFECT_COMPLIED ec = CompileText(Fixture("full.txt"));
    // Sections written out of order still land in their own slots.
    EXPECT_TRUE(Slot(ec, 0).bActiveInstance);
    EXPECT_FALSE(Slot(ec, 1).bActiveInstance);
    EXPECT_TRUE(Slot(ec, 2).bActiveInstance);
    EXPECT_FALSE(Slot(ec, 3).bActiveInstance);

    const auto& a = Slot(ec, 0);
    EXPECT_EQ(a.nMode, 3);  // life "forever" overrides mode "life"
    EXPECT_TRUE(a.bHasLife);
    EXPECT_EQ(a.dwLife, 0u);
    // "forever" sticks: once seen, it fixes nNumLoop at 1 whatever count follows. Between plain
    // counts the last one wins, so loop=2 then loop=3 gives 3.
    EXPECT_TRUE(a.bLoopForever);
    EXPECT_EQ(a.nNumLoop, 1);  // a later "loop=2" does not undo "forever"
    EXPECT_EQ(a.iScaleUpdate, 0);
    EXPECT_EQ(a.fScale, 1.25f);
    EXPECT_EQ(a.nBindWhere, 2);
    EXPECT_EQ(a.nAction, 1);
    EXPECT_EQ(a.nLink, 2);
    EXPECT_EQ(a.nTileU, 1);
    EXPECT_EQ(a.nTileV, 0);  // only "1" counts
    EXPECT_EQ(a.dwPlayOverRenderTime, 250u);
    EXPECT_TRUE(a.bCollectAfterHit);
    EXPECT_TRUE(a.bParticleFollow);  // non-zero flag: -1 counts
    EXPECT_TRUE(a.bRotateTogether);
    EXPECT_FALSE(a.bDelayRotate);  // greater-than-zero flag: -1 does not
    EXPECT_TRUE(a.bHasActionTime);
    EXPECT_EQ(a.nActionTime, 90);
    EXPECT_TRUE(a.bDisapearAfterAction);
    EXPECT_EQ(a.fFallHeight, 3.5f);
    EXPECT_EQ(a.dwFadeInTime, 60u);
    EXPECT_EQ(a.fKeepAlpha, 0.25f);
    EXPECT_EQ(a.szSound, "sound/skill/loop");
    EXPECT_EQ(a.iDelegateSoundInDead, 0);
    EXPECT_TRUE(a.bSoundLoop);
    EXPECT_EQ(a.fVolume, 0.5f);
    EXPECT_EQ(a.dwFadeTime, 70u);
    EXPECT_EQ(a.ignoreZ, 1);
    EXPECT_EQ(a.ignoreMaster, 2);
    EXPECT_TRUE(a.bUseBindEffectScale);
    EXPECT_FALSE(a.bAlwaysShow);
    EXPECT_EQ(a.strInstModelPath, "");

    const auto& c = Slot(ec, 2);
    EXPECT_EQ(c.strInstModelPath, "effect/skill/hero_01_trail.x2");
    EXPECT_EQ(c.nMode, 0);
    EXPECT_EQ(c.dwLife, 800u);
    EXPECT_EQ(c.nNumLoop, 3);
    EXPECT_FALSE(c.bLoopForever);
    EXPECT_EQ(c.iScaleUpdate, 1);
    EXPECT_EQ(c.fScale, 0);
    EXPECT_EQ(c.fScaleS, 0.5f);
    // The end scale has three outcomes: with neither key both scales are 1, with scales=0.5 alone
    // both are 0.5, and with scales=0.5 and scalee=2 they are 0.5 and 2.
    EXPECT_EQ(c.fScaleE, 0.5f);               // no "scalee": the start scale
    EXPECT_EQ(c.szBindBone, "Bip01 R Hand");  // case kept
    EXPECT_EQ(c.nBindWhere, 8);               // only a lower-case "r hand" counts
    EXPECT_EQ(c.nTargetBindWhere, 1);
    EXPECT_EQ(c.nAction, 3);
    EXPECT_EQ(c.nTrackType, 1);
    EXPECT_EQ(c.fAngle, 0.75f);
    EXPECT_FLOAT_EQ(c.fRotCorrect, kPi / 2);
    EXPECT_EQ(c.fGravityScale, 2);
    EXPECT_EQ(c.fPlayRate, 1.5f);
    EXPECT_EQ(c.fMaxRange, 9);
}

// Each case is the body of an [Instance] section placed under a main section with just the two
// keys a compile needs, and its check runs on slot 0.
TEST_F(EffectCompiler, KeyRulesOnSmallSections) {
    struct Case {
        const char* what;
        const char* section;
        std::function<void(const EFFECT_INSTANCE_COMPILED&)> check;
    };
    // A key with an unknown word differs from a key left out: action=dance gives 0, while no
    // "action" at all leaves 10. A line with two equals signs is dropped whole, so life=1=2 does
    // not even set bHasLife.
    const Case cases[] = {
        {"loop 2 then 3", "loop=2\nloop=3", [](auto& s) { EXPECT_EQ(s.nNumLoop, 3); }},
        {"loop FOREVER any case", "loop=FOREVER\nloop=4",
         [](auto& s) {
             EXPECT_TRUE(s.bLoopForever);
             EXPECT_EQ(s.nNumLoop, 1);
         }},
        {"life Forever without mode", "life=Forever",
         [](auto& s) {
             // "life" alone is enough to set the mode and the endless loop; no "mode" key is
             // needed beside it.
             EXPECT_EQ(s.nMode, 3);
             EXPECT_TRUE(s.bLoopForever);
         }},
        {"scales and scalee", "scales=0.5\nscalee=2",
         [](auto& s) {
             EXPECT_EQ(s.fScaleS, 0.5f);
             EXPECT_EQ(s.fScaleE, 2.0f);
         }},
        {"scale wins over scales", "scale=3\nscales=0.5",
         [](auto& s) {
             // When both keys are there "scales" is not applied: fScaleS stays at its default 1
             // and does not become 0.5.
             EXPECT_EQ(s.iScaleUpdate, 0);
             EXPECT_EQ(s.fScale, 3.0f);
             EXPECT_EQ(s.fScaleS, 1.0f);
         }},
        {"rotcorrect -180", "rotcorrect=-180", [](auto& s) { EXPECT_FLOAT_EQ(s.fRotCorrect, -kPi); }},
        {"action words", "action=followassault", [](auto& s) { EXPECT_EQ(s.nAction, 12); }},
        {"action ptnpc", "action=PtNpc", [](auto& s) { EXPECT_EQ(s.nAction, 7); }},
        {"unknown action", "action=dance", [](auto& s) { EXPECT_EQ(s.nAction, 0); }},
        {"link dir", "link=dir", [](auto& s) { EXPECT_EQ(s.nLink, 4); }},
        {"link matrix", "link=matrix", [](auto& s) { EXPECT_EQ(s.nLink, 3); }},
        {"tracktype gravity", "tracktype=gravity", [](auto& s) { EXPECT_EQ(s.nTrackType, 2); }},
        {"mode not life", "mode=waitparent", [](auto& s) { EXPECT_EQ(s.nMode, 3); }},
        {"tab and spaces", "\t  life \t=  250  ", [](auto& s) { EXPECT_EQ(s.dwLife, 250u); }},
        {"two equals ignored", "life=1=2", [](auto& s) { EXPECT_FALSE(s.bHasLife); }},
    };
    for (const Case& c : cases) {
        EFFECT_COMPLIED ec = CompileText(std::string("[main]\nMode=life\nModel=m\n[Instance]\n") + c.section);
        // The checks sit in lambdas, so a failure would name only a line inside one; the trace
        // adds which case was running.
        SCOPED_TRACE(c.what);
        c.check(Slot(ec, 0));
    }
}

// Section names, key names and mode words match in any case. "Mode" has to be present, but its
// value may be unknown or empty: both read as 0, the same as "life", and the compile succeeds.
TEST_F(EffectCompiler, MainModesAndCase) {
    struct Case {
        const char* text;
        int mode;
    };
    const Case cases[] = {
        {"[MAIN]\nMODE=Life\nmodel=m", 0},       {"[main]\nMode=waitalldead\nModel=m", 1},
        {"[main]\nMode=WaitParent\nModel=m", 2}, {"[main]\nMode=loop\nModel=m", 0},
        {"[main]\nMode=\nModel=m", 0},
    };
    for (const Case& c : cases) {
        bool ok = false;
        EFFECT_COMPLIED ec = CompileText(c.text, &ok);
        EXPECT_TRUE(ok) << c.text;
        EXPECT_EQ(ec.nTerminateMode, c.mode) << c.text;
    }
}

// Bind words match in any case and an unknown one, such as "elbow", gives 0. With "bone" the
// bone's name decides, and there case counts: "head" gives 1 but "Head" gives 8, the value for a
// named bone. The two keys part on names that only contain a hand: "bip01 l hand" gives 2 for
// "bind" but 8 for "targetbind", while the exact word "righthand" gives 3 for both.
TEST_F(EffectCompiler, BindTable) {
    struct Case {
        const char* bind;
        const char* bone;
        int where;        // "bind"
        int targetWhere;  // the same words as "targetbind"
    };
    const Case cases[] = {
        {"body", "", 0, 0},
        {"HEAD", "", 1, 1},
        {"lefthand", "", 2, 2},
        {"righthand", "", 3, 3},
        {"foot", "", 4, 4},
        {"back", "", 5, 5},
        {"spray", "", 6, 6},
        {"weapon", "", 7, 7},
        {"elbow", "", 0, 0},
        {"bone", "Head", 8, 8},
        {"bone", "head", 1, 1},
        {"bone", "Bip01 L Hand", 8, 8},
        {"bone", "bip01 l hand", 2, 8},
        {"bone", "bip01 r hand", 3, 8},
        {"bone", "righthand", 3, 3},
        {"bone", "back", 5, 5},
        {"bone", "Bip01 Spine", 8, 8},
        {"bone", "", 8, 8},
    };
    for (const Case& c : cases) {
        // An empty name leaves the whole "bone" line out, so the last case tests bind=bone with no
        // bone key, which still gives 8.
        const std::string bone = c.bone[0] ? std::string("bone=") + c.bone + "\n" : "";
        EFFECT_COMPLIED ec = CompileText(std::string("[main]\nMode=life\nModel=m\n[Instance3]\n") + bone +
                                         "bind=" + c.bind + "\ntargetbind=" + c.bind);
        EXPECT_EQ(Slot(ec, 3).nBindWhere, c.where) << c.bind << " / " << c.bone;
        EXPECT_EQ(Slot(ec, 3).nTargetBindWhere, c.targetWhere) << c.bind << " / " << c.bone;
    }
}

// The bind words must match the whole name, so "lefthand2" fails, but "l hand" and "r hand" may
// stand anywhere in it, so "x l hand y" gives 2.
TEST_F(EffectCompiler, HasSpecialBindTypeIsCaseSensitive) {
    struct Case {
        const char* name;
        bool special;
        int where;
    };
    const Case cases[] = {
        {"body", true, 0},      {"head", true, 1},       {"lefthand", true, 2}, {"x l hand y", true, 2},
        {"righthand", true, 3}, {"bip r hand", true, 3}, {"foot", true, 4},     {"back", true, 5},
        {"spray", true, 6},     {"weapon", true, 7},     {"Body", false, 0},    {"Bip01 L Hand", false, 0},
        {"", false, 0},         {"lefthand2", false, 0},
    };
    for (const Case& c : cases) {
        // Starting from 99 shows that the call writes where even when it returns false. It then
        // writes 0, the same number as "body", so only the returned bool tells a match on "body"
        // from no match.
        int where = 99;
        EXPECT_EQ(M::HasSpecialBindType(c.name, where), c.special) << c.name;
        EXPECT_EQ(where, c.where) << c.name;
    }
}

TEST_F(EffectCompiler, ShootRayKeys) {
    EFFECT_COMPLIED ec = CompileText(Fixture("shootray.txt"));
    EXPECT_EQ(ec.nEffectType, EF_TYPE_SHOOTRAY);
    const ShootRayParam& r = *ec.sShootRayParam;
    // 0.5 and 0.25 have exact binary forms and are compared exactly; 0.1 and 0.05 have none, so
    // their checks allow a few units in the last place.
    EXPECT_EQ(r.m_fHeadSize, 0.5f);
    EXPECT_EQ(r.m_fTailStartSize, 0.25f);
    EXPECT_FLOAT_EQ(r.m_fTailEndSize, 0.1f);
    EXPECT_FLOAT_EQ(r.m_fInterval, 0.05f);
    EXPECT_EQ(r.m_nNumTail, 12);
    EXPECT_EQ(r.m_dwFlyTime, 600u);
    EXPECT_EQ(r.m_dwFadeOutTime, 200u);
}

TEST_F(EffectCompiler, ValuesThatDoNotParseReadZeroAndUnknownWordsTakeTheFallback) {
    bool ok = false;
    EFFECT_COMPLIED ec = CompileText(Fixture("bad_numbers.txt"), &ok);
    ASSERT_TRUE(ok);
    EXPECT_EQ(ec.nTerminateMode, 0);
    EXPECT_EQ(ec.dwLife1, 0u);
    EXPECT_EQ(ec.nInstNum, 0);
    EXPECT_EQ(ec.dwDelay, 0u);  // a negative unsigned reads 0
    EXPECT_EQ(ec.fCameraDirOffset, 0);
    EXPECT_EQ(ec.fMaxShakeRange, 0);  // out of float range
    const auto& s = Slot(ec, 0);
    EXPECT_EQ(s.nMode, 3);
    // A key whose value can't be read still counts as present. It sets bHasLife with a life of 0,
    // turns iScaleUpdate to 0 as any "scale" does, and replaces the default loop count 1 with 0.
    EXPECT_TRUE(s.bHasLife);
    EXPECT_EQ(s.dwLife, 0u);
    EXPECT_EQ(s.nNumLoop, 0);
    EXPECT_EQ(s.fScale, 0);
    EXPECT_EQ(s.iScaleUpdate, 0);
    EXPECT_EQ(s.fRotCorrect, 0);
    EXPECT_EQ(s.nAction, 0);
    EXPECT_EQ(s.nLink, 0);
    EXPECT_EQ(s.nTrackType, 0);
    EXPECT_EQ(s.nBindWhere, 0);
    EXPECT_EQ(s.nTargetBindWhere, 8);  // "Bip01 L Hand": a named bone
    EXPECT_EQ(s.nActionTime, 0);
    EXPECT_TRUE(s.bHasActionTime);
    // Reporting is left to CompileCache, which logs an error for each failed compile.
    EXPECT_EQ(log.count(LogType::Error), 0u);  // the compiler itself logs nothing
}

TEST_F(EffectCompiler, FailuresLeaveTheRecordAsTheyFoundIt) {
    // Without "Mode": nothing changes.
    bool ok = true;
    EFFECT_COMPLIED ec = CompileText(Fixture("no_mode.txt"), &ok);
    EXPECT_FALSE(ok);
    EXPECT_EQ(ec.strModelPath, "");
    EXPECT_EQ(ec.dwLife1, 0u);
    EXPECT_FALSE(Slot(ec, 0).bActiveInstance);
    EXPECT_FALSE(ec.shakeAxis);

    // Without "Model": the mode fields are set, nothing after them.
    ec = CompileText(Fixture("no_model.txt"), &ok);
    EXPECT_FALSE(ok);
    // The mode fields are stored before "Model" is looked up, so a false result does not mean an
    // untouched record: nTerminateMode has already gone from 0 to 2. Code that gets false can't
    // take the record for a defaulted one.
    EXPECT_EQ(ec.nTerminateMode, 2);
    EXPECT_EQ(ec.uScreenType, 4);
    EXPECT_EQ(ec.dwLife1, 0u);

    // Null bytes, empty text, a file cut before its model, a file with no main section.
    const std::string empty, truncated = Fixture("truncated_before_model.txt"),
                             noMain = "[Instance]\nMode=life\nModel=m\n";
    // The cast gives the list one element type; a bare nullptr next to string pointers would not
    // compile here. The last text has both needed keys, but under [Instance], and they must not be
    // taken for those of the main section.
    for (const std::string* bytes : {static_cast<const std::string*>(nullptr), &empty, &truncated, &noMain}) {
        EFFECT_COMPLIED r;
        M::SetDefaultEffectCompiled(r);
        EXPECT_FALSE(M::Compile("x.txt", bytes, r));
        EXPECT_FALSE(Slot(r, 0).bActiveInstance);
    }
}

TEST_F(EffectCompiler, FileCutInsideAnInstanceCompilesWhatItHolds) {
    bool ok = false;
    EFFECT_COMPLIED ec = CompileText(Fixture("truncated_instance.txt"), &ok);
    // Success rests on the main section's "Mode" and "Model". A cut further down is not reported,
    // and the slot it falls in is still active with what was read up to the end of the text.
    ASSERT_TRUE(ok);
    EXPECT_EQ(Slot(ec, 0).dwLife, 400u);
    EXPECT_TRUE(Slot(ec, 1).bActiveInstance);
    EXPECT_EQ(Slot(ec, 1).dwLife, 25u);
}

TEST_F(EffectCompiler, CompileEffectReadsTheMainSectionWhereverTheLoaderStands) {
    CCfgFileLoader l;
    l.LoadFileFromMemory("[main]\nMode=life\nModel=m\nLife=9\n[Instance]\nlife=3\n", "x");
    // This leaves the loader in [Instance], which has no "Mode", so a compile that read from where
    // the loader stands would fail. The lives 9 and 3 differ to show that the main record and slot
    // 0 are each filled from their own section.
    ASSERT_TRUE(l.OpenSession("Instance"));
    EFFECT_COMPLIED ec;
    M::SetDefaultEffectCompiled(ec);
    ASSERT_TRUE(M::CompileEffect("x", l, ec));
    EXPECT_EQ(ec.dwLife1, 9u);
    EXPECT_EQ(Slot(ec, 0).dwLife, 3u);
}

TEST_F(EffectCompiler, CacheKeepsOnlyWhatCompiled) {
    struct Case {
        const char* what;
        // No value stands for a file that was not found and becomes a null pointer below; an empty
        // string is a file that was found with nothing in it. CompileCache gives a different
        // reason for each.
        std::optional<std::string> bytes;
        bool kept;
        const char* reason;
    };
    const Case cases[] = {
        {"good", Fixture("full.txt"), true, ""},
        {"missing", std::nullopt, false, "the file is missing"},
        {"empty", std::string(), false, "the file is empty"},
        {"no mode", Fixture("no_mode.txt"), false, "no \"Mode\" key in its main section"},
        {"no model", Fixture("no_model.txt"), false, "no \"Model\" key in its main section"},
        {"cut", Fixture("truncated_before_model.txt"), false, "no \"Model\" key in its main section"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // All cases share the fixture's log, so without this the error counts would add up from
        // one case to the next.
        log.clear();
        // The "x" shows that a successful compile clears the reason to an empty string and does
        // not just leave it alone.
        std::string reason = "x";
        Cache cache = M::CompileCache("skill/a.txt", c.bytes ? &*c.bytes : nullptr, &reason);
        // A failed compile still returns a Cache, but one whose ec is null, so ec has to be tested
        // before use.
        EXPECT_EQ(cache.ec != nullptr, c.kept);
        EXPECT_EQ(reason, c.reason);
        EXPECT_EQ(log.count(LogType::Error), c.kept ? 0u : 1u);
        if (!c.kept) {
            EXPECT_TRUE(log.contains(LogType::Error, std::string("skill/a.txt not compiled: ") + c.reason));
        }
    }
}

// Cloning a record copies its plain fields but shares the instances and sub-records, so a change
// made to one of those through the copy also shows in the original. Cloning a single instance
// gives a separate object with the same values.
TEST_F(EffectCompiler, CloneSharesInstancesAndSubRecords) {
    EFFECT_COMPLIED ec = CompileText(Fixture("full.txt"));
    auto copy = ec.clone();
    EXPECT_EQ(copy->instance, ec.instance);
    EXPECT_EQ(copy->shakeAxis, ec.shakeAxis);
    EXPECT_EQ(copy->dwLife1, ec.dwLife1);
    auto inst = ec.Instance(2)->clone();
    EXPECT_EQ(inst->szBindBone, "Bip01 R Hand");
    EXPECT_NE(inst.get(), ec.Instance(2));
    // Separate compiles share nothing.
    EFFECT_COMPLIED other = CompileText(Fixture("full.txt"));
    // Both records come from the same text, so they can differ here only because the pointers are
    // compared, not what they point to.
    EXPECT_NE(other.instance, ec.instance);
    EXPECT_NE(other.rotateShake, ec.rotateShake);
}

}  // namespace

namespace {

// The demo pack's effect list names real files, and every one of them compiles.
TEST(DemoEffectFiles, EveryListedFileCompiles) {
    // The path climbs from the fixtures directory to the demo pack, so this test needs both in the
    // same source tree.
    const std::string dir = std::string(GC_FIXTURES_DIR) + "/../../demo/GameResources/data/effectconfig/";
    std::ifstream list(dir + "effectconfig.txt", std::ios::binary);
    ASSERT_TRUE(list.good());
    std::stringstream s;
    s << list.rdbuf();
    std::vector<std::string> names;
    std::string text = s.str(), piece;
    // The added newline closes a last name that has no line end of its own. Empty pieces are
    // skipped, so "a\r\nb" gives two names, with no blank one between the \r and the \n.
    for (char c : text + "\n") {
        if (c == '\r' || c == '\n') {
            if (!piece.empty()) names.push_back(piece);
            piece.clear();
        } else {
            piece += c;
        }
    }
    // The exact count catches a list that was split wrongly or came out empty, where the loop
    // below would pass without checking a file. It has to change whenever the pack's list gains or
    // loses an entry.
    ASSERT_EQ(names.size(), 4u);
    for (const std::string& n : names) {
        std::ifstream in(dir + n, std::ios::binary);
        ASSERT_TRUE(in.good()) << n;
        std::stringstream b;
        b << in.rdbuf();
        const std::string bytes = b.str();
        std::string reason;
        Cache c = CEffectManager::CompileCache(n, &bytes, &reason);
        // This must be an ASSERT: a failed compile leaves ec null, and the next line dereferences
        // it.
        ASSERT_TRUE(c.ec) << n << ": " << reason;
        EXPECT_TRUE(c.ec->Instance(0)->bActiveInstance) << n;
    }
}

}  // namespace
