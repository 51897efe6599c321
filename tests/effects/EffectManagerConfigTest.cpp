// The effect list and its compiled records: list parsing, the per-frame batches, lookups, reload
// after a file changed, and missing or bad files, over real data bundles.
#include <gtest/gtest.h>

#include "engine/SceneObject.h"
#include "tests/effects/EffectManagerFixture.h"

namespace {

constexpr const char* kGood =
    "[main]\nMode=life\nModel=fx/good.x2\nLife=300\n[Instance]\nmode=life\nlife=250\n";

using EffectManagerConfigTest = EffectManagerFixture;

TEST_F(EffectManagerConfigTest, TheDemoListCompilesInTheFirstFrameAfterItArrives) {
    DemoConfigs();
    Start();
    // The list arrived; its batch has not run yet, so nothing is found.
    EXPECT_FALSE(Compiled("skill_fireball.txt"));
    EXPECT_EQ(mgr().GetEffectSetting("skill_fireball.txt"), nullptr);
    Tick();
    EXPECT_FALSE(mgr().m_bLoadConfig);
    EXPECT_EQ(mgr().m_EffectSettingFinder.size(), 4u);
    EXPECT_EQ(mgr().effectConfigLists.size(), 4u);
    auto fireball = Record("skill_fireball.txt");
    ASSERT_NE(fireball, nullptr);
    EXPECT_EQ(fireball->dwLife1, 1200u);
    EXPECT_EQ(fireball->nInstNum, 2);
    EXPECT_EQ(fireball->strModelPath, "skill/fireball_cast.x2");
    EXPECT_EQ(fireball->Instance(1)->nBindWhere, eEffectBindPart_Bone);
    EXPECT_EQ(Record("screen_flash.txt")->uScreenType, 1);
    EXPECT_EQ(Record("buff_shield.txt")->nTerminateMode, eTerminateMode_WaitAllDead);
    // Callers may name the file ".ini".
    EXPECT_EQ(Record(CEffectManager::EffectConfigName("hit_spark.ini")), Record("hit_spark.txt"));
    EXPECT_EQ(CEffectManager::EffectConfigName("a.ini/b.ini.ini"), "a.txt/b.txt.txt");
    EXPECT_EQ(mgr().GetOrCreateEffectConfig("hit_spark.txt"), mgr().GetEffectSetting("hit_spark.txt"));
    EXPECT_EQ(capture->count(LogType::Error), 0u);
}

TEST_F(EffectManagerConfigTest, MissingAndBadFilesKeepTheirNameWithoutARecord) {
    Config("good.txt", kGood);
    Config("nomode.txt", "[main]\nModel=fx/a.x2\n");
    Config("nomodel.txt", "[main]\nMode=life\n");
    Config("junk.txt", "not a config file at all");
    Config("unlisted.txt", kGood);
    // CR LF and lone CR line ends, blank lines, a name twice, a file the bundle lacks.
    List("good.txt\r\nnomode.txt\r\n\r\nnomodel.txt\rjunk.txt\nmissing.txt\n\ngood.txt\n");
    Start();
    Tick();
    struct Case {
        const char* name;
        bool listed;
        bool record;
        const char* error;  // the log line's reason, or null
    };
    const Case cases[] = {
        {"good.txt", true, true, nullptr},
        {"nomode.txt", true, false, "nomode.txt not compiled: no \"Mode\" key"},
        {"nomodel.txt", true, false, "nomodel.txt not compiled: no \"Model\" key"},
        {"junk.txt", true, false, "junk.txt not compiled: no \"Mode\" key"},
        {"missing.txt", true, false, "missing.txt not compiled: the file is missing"},
        {"unlisted.txt", false, false, nullptr},
        {" good.txt", false, false, nullptr},  // names are whole lines, never trimmed
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ::Cache* cache = mgr().GetEffectSetting(c.name);
        EXPECT_EQ(cache != nullptr, c.listed);
        EXPECT_EQ(Compiled(c.name), c.record);
        if (cache) {
            EXPECT_EQ(cache->ec != nullptr, c.record);
        }
        if (c.error) {
            EXPECT_TRUE(capture->contains(LogType::Error, c.error));
        }
    }
    EXPECT_EQ(mgr().m_EffectSettingFinder.size(), 5u);  // each listed name once, nothing more
    size_t failures = 0;                                // one line per failing file
    for (const auto& e : capture->entries()) failures += e.text.find("not compiled") != std::string::npos;
    EXPECT_EQ(failures, 4u);
}

TEST_F(EffectManagerConfigTest, LongListsCompileInBatchesOfEightHundredInListOrder) {
    std::string list;
    for (int i = 0; i < 1700; ++i) {
        const std::string name = "fx_" + std::to_string(i) + ".txt";
        Config(name,
               "[main]\nMode=life\nModel=fx/" + std::to_string(i) + ".x2\nLife=" + std::to_string(i) + "\n");
        list += name + "\n";
    }
    List(list);
    Start();
    struct Step {
        size_t compiled;
        bool loading;
    };
    for (const Step s : {Step{800, true}, Step{1600, true}, Step{1700, false}, Step{1700, false}}) {
        Tick();
        EXPECT_EQ(mgr().m_EffectSettingFinder.size(), s.compiled);
        EXPECT_EQ(mgr().m_bLoadConfig, s.loading);
        // The last name of the batch is found, the next one not yet.
        EXPECT_TRUE(Compiled("fx_" + std::to_string(s.compiled - 1) + ".txt"));
        if (s.compiled < 1700) {
            EXPECT_FALSE(Compiled("fx_" + std::to_string(s.compiled) + ".txt"));
        }
    }
    EXPECT_EQ(Record("fx_1234.txt")->dwLife1, 1234u);
}

TEST_F(EffectManagerConfigTest, ReloadReadsTheChangedFileAndKeepsTheOldRecordForItsHolders) {
    Config("good.txt", kGood);
    Config("other.txt", kGood);
    List("good.txt\nother.txt\n");
    Start();
    Tick();
    const auto before = Record("good.txt");
    ASSERT_NE(before, nullptr);
    // The data bundle is replaced with a changed file and a broken one, and the resources are
    // loaded again, as a game reload after a resource update does.
    Config("good.txt", "[main]\nMode=waitparent\nModel=fx/better.x2\nLife=900\n");
    Config("other.txt", "[main]\nModel=fx/nomode.x2\n");
    Pack();
    am().Clear();
    StartUp();
    bool loaded = false;  // the data bundle comes back with the first asset asked of it
    am().LoadAssets(
        std::string(kFolder) + CEffectManager::kListName,
        [&](const std::string&, Object* o) { loaded = o != nullptr; }, false, 10, false);
    ASSERT_TRUE(FramesUntil([&] { return loaded; }));
    EXPECT_EQ(Record("good.txt"), before);  // nothing changes until the reload
    mgr().ReloadEffect("good.txt");
    const auto after = Record("good.txt");
    ASSERT_NE(after, nullptr);
    EXPECT_NE(after, before);
    EXPECT_EQ(after->dwLife1, 900u);
    EXPECT_EQ(after->nTerminateMode, eTerminateMode_WaitParent);
    EXPECT_EQ(before->dwLife1, 300u);  // effects made before keep what they were made from

    mgr().ReloadEffect("other.txt");
    EXPECT_FALSE(Compiled("other.txt"));
    ASSERT_NE(mgr().GetEffectSetting("other.txt"), nullptr);
    EXPECT_TRUE(capture->contains(LogType::Error, "other.txt not compiled: no \"Mode\" key"));

    // Without the bundle the file reads as missing.
    am().Clear();
    mgr().ReloadEffect("good.txt");
    EXPECT_FALSE(Compiled("good.txt"));
    EXPECT_TRUE(capture->contains(LogType::Error, "good.txt not compiled: the file is missing"));
}

TEST_F(EffectManagerConfigTest, WithoutTheListNothingIsEverCompiled) {
    Config("good.txt", kGood);
    Pack();
    StartUp();
    mgr().StartUp();
    Frames(5);
    Tick();
    EXPECT_FALSE(mgr().m_bLoadConfig);
    EXPECT_TRUE(mgr().m_EffectSettingFinder.empty());
    EXPECT_FALSE(Compiled("good.txt"));
    EXPECT_TRUE(capture->contains(LogType::Error, "effect list"));
    // A result that is not text is refused the same way.
    capture->clear();
    mgr().LoadConfigFinish("effectconfig.txt", SceneObject::create("effectconfig"));
    EXPECT_FALSE(mgr().m_bLoadConfig);
    EXPECT_EQ(capture->count(LogType::Error), 1u);
}

}  // namespace
