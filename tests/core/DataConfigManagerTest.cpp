/*
 * Exercises a manager that turns JSON text into named tables of records and hands out pointers to
 * them by id, or by a pair of ids. AddConfigs picks the table by its exact name and replaces its
 * content, and text that cannot be parsed leaves that table empty with an error in the log. The
 * getters return null for what is not there. The script tests bind the classes to a Lua
 * environment first, then let Lua functions stand in for the manager's methods or for record
 * creation until they are restored or the environment is disposed.
 */
#include "core/DataConfigManager.h"

#include <gtest/gtest.h>

#include <functional>

#include "core/CoreHelperBindings.h"
#include "engine/Engine.h"
#include "engine/EngineLog.h"
#include "lua/LuaClass.h"

using Saroq::DataConfigManager;

namespace {

// Resets the engine on both sides of each test, so a test starts from a reset engine even when
// another fixture ran before it.
class DataConfigManagerTest : public ::testing::Test {
protected:
    void SetUp() override { Engine::reset(); }
    void TearDown() override { Engine::reset(); }
};

TEST_F(DataConfigManagerTest, StatusTableKeysByIdAndLevelFirstWins) {
    DataConfigManager& m = *DataConfigManager::Instance();
    // Capturing starts before the hand-over so that it holds whatever loading logs, including the
    // complaint about strAnimChange checked further down.
    LogCapture cap;
    m.AddConfigs("dicStatusListData", R"([
        {"nStatusID": 5, "nLevel": 1, "strStatusEffect": "first", "strAnimChange": "run;walk|idle;stand",
         "nClientEffect": [1, 3, 33], "nIndex2": 7, "nPercent2": 20, "nIndex4": 7, "nPercent4": 40,
         "nTransformValue2": -3, "strSkillChangeCut": {"sPArrs": [{"a": 1, "b": 2}]}, "effectParam": [0.5, 2]},
        {"nStatusID": 5, "nLevel": 1, "strStatusEffect": "second"},
        {"nStatusID": 5, "nLevel": 2, "strAnimChange": "single"},
        {"nStatusID": 6, "nLevel": 1, "unknownKey": {"deep": [1, {"x": null}]}}
    ])");
    // Two records share the key (5, 1). The first one stays and the second is dropped without an
    // exception, unlike a repeated id in a table with a single key.
    const StatusData* s = m.GetConfigJsonData_dicStatusListData(5, 1);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->strStatusEffect, "first");
    // In strAnimChange, '|' separates the entries and ';' splits each entry in two, so
    // "run;walk|idle;stand" gives two entries.
    ASSERT_EQ(s->actionsInfo.size(), 2u);
    EXPECT_EQ(s->actionsInfo[0].a, "run");
    EXPECT_EQ(s->actionsInfo[0].b, "walk");
    EXPECT_EQ(s->actionsInfo[1].a, "idle");
    // Each listed number is a bit position: 1 and 3 give 2 + 8 = 10. The 33 must not alter the
    // result; wrapped to 32 bits it would be bit 1 again, which is already set.
    EXPECT_EQ(DataConfigManager::GetClientEffect(s), 0b1010);
    // Slots 2 and 4 both carry index 7, with 20 and 40 percent. The lowest slot wins and the
    // values are not added up.
    EXPECT_EQ(DataConfigManager::GetValueChangePercent(s, 7), 20);
    EXPECT_EQ(DataConfigManager::GetValueChangeTransform(s, 7), -3);
    EXPECT_TRUE(DataConfigManager::IsHasValueChange(s, 7));
    EXPECT_FALSE(DataConfigManager::IsHasValueChange(s, 8));
    // An index no slot carries gives 0, which a slot could also hold, so IsHasValueChange is the
    // way to tell the two apart.
    EXPECT_EQ(DataConfigManager::GetValueChangePercent(s, 8), 0);
    auto changes = DataConfigManager::GetValueChange(s);
    // All five slots come back although only two were filled. Slot n stands at position n - 1, so
    // slot 4 is changes[3].
    ASSERT_EQ(changes.size(), 5u);
    EXPECT_EQ(changes[3].usIndex, 7);
    EXPECT_EQ(changes[3].stPercent, 40);
    ASSERT_EQ(s->strSkillChangeCut.sPArrs.size(), 1u);
    EXPECT_EQ(s->strSkillChangeCut.sPArrs[0].b, 2);
    // Exact comparison works because 0.5 and 2 have exact float values. The whole number 2 is
    // accepted in a list of floats.
    EXPECT_EQ(s->effectParam, (std::vector<float>{0.5f, 2.0f}));

    const StatusData* single = m.GetConfigJsonData_dicStatusListData(5, 2);
    ASSERT_NE(single, nullptr);
    // "single" has no ';', so no entry is made and an error is logged, but the record itself stays
    // available.
    EXPECT_TRUE(single->actionsInfo.empty());
    EXPECT_TRUE(cap.contains(LogType::Error, "状态表配置异常，nStatusID：5 strAnimChange:single"));
    EXPECT_NE(m.GetConfigJsonData_dicStatusListData(6, 1), nullptr);
    // A known id with an unknown level gives null, just as an unknown id does.
    EXPECT_EQ(m.GetConfigJsonData_dicStatusListData(6, 2), nullptr);
    EXPECT_EQ(m.GetConfigJsonData_dicStatusListData(7, 1), nullptr);
    EXPECT_EQ(DataConfigManager::GetClientEffect(m.GetConfigJsonData_dicStatusListData(6, 1)), 0);
}

TEST_F(DataConfigManagerTest, HandOverReplacesWholeTable) {
    DataConfigManager& m = *DataConfigManager::Instance();
    m.AddConfigs("dicHero_HeroData", R"([{"nHeroId": 1}, {"nHeroId": 2}, {"nHeroId": 3}])");
    // Three records now, so the single one left after the next hand-over shows that tables are
    // replaced, not merged.
    EXPECT_EQ(m.GetAllConfigs_dicHero_HeroData().Count(), 3u);
    m.AddConfigs("dicHero_HeroData",
                 R"([{"nHeroId": 9, "fScale": {"datas": [{"skinindex": 2, "scale": 1.5}]}}])");
    EXPECT_EQ(m.GetAllConfigs_dicHero_HeroData().Count(), 1u);
    EXPECT_EQ(m.GetConfigJsonData_dicHero_HeroData(1), nullptr);
    const HeroData* h = m.GetConfigJsonData_dicHero_HeroData(9);
    ASSERT_NE(h, nullptr);
    // fScale is optional: it holds a value here because the record supplied the key.
    ASSERT_TRUE(h->fScale.has_value());
    EXPECT_FLOAT_EQ(h->fScale->datas.at(0).scale, 1.5f);
}

TEST_F(DataConfigManagerTest, MalformedTextLeavesTableEmpty) {
    const char* bad[] = {
        "",
        "not json",
        "{\"nHeroId\": 1}",              // not a list
        "[{\"nHeroId\": 1}",             // unclosed
        "[{\"nHeroId\": \"one\"}]",      // wrong kind
        "[{\"nHeroId\": 1.5}]",          // fraction into an int
        "[{\"nHeroId\": 4294967296}]",   // out of range
        "[{\"nHeroId\": null}]",         // null into an int
        "[{\"nHeroId\": 1}] trailing",   // text after the value
        "[1, 2]",                        // numbers where records go
        "[{\"lstPetModelPath\": [1]}]",  // number where a string goes
    };
    for (const char* text : bad) {
        SCOPED_TRACE(text);
        DataConfigManager& m = *DataConfigManager::Instance();
        // Every round starts from a filled table, so a count of 0 afterwards shows that the bad
        // text emptied it. Without this the check would pass on a table that was never filled.
        m.AddConfigs("dicHero_HeroData", R"([{"nHeroId": 1}])");
        // Created after the good hand-over, so an error found in it comes from the bad text.
        LogCapture cap;
        m.AddConfigs("dicHero_HeroData", text);
        EXPECT_EQ(m.GetAllConfigs_dicHero_HeroData().Count(), 0u);
        // Empty text must empty the table too, but no error message is required for it.
        if (*text) {
            EXPECT_TRUE(cap.contains(LogType::Error, "json to obj error:"));
        }
    }
}

TEST_F(DataConfigManagerTest, DeepNestingAndNulAreRejectedWithoutCrashing) {
    DataConfigManager& m = *DataConfigManager::Instance();
    // A hundred nested lists under an unknown key are still accepted, which sets a lower bound for
    // the depth limit.
    std::string nested = "[{\"nMonsterID\": 1, \"x\":" + std::string(100, '[') + std::string(100, ']') + "}]";
    m.AddConfigs("dicMonsterData", nested);  // an unknown key is skipped whatever it holds
    EXPECT_EQ(m.dicMonsterData.Count(), 1u);
    LogCapture cap;
    // 200000 levels would risk exhausting the stack in a recursive reader, so the text has to be
    // refused with a logged error.
    std::string deep = "[{\"x\":" + std::string(200000, '[') + std::string(200000, ']') + "}]";
    m.AddConfigs("dicMonsterData", deep);
    EXPECT_EQ(m.dicMonsterData.Count(), 0u);
    EXPECT_TRUE(cap.contains(LogType::Error, "nested too deeply"));
    // The same refusal has to come when the lists are never closed, so it cannot depend on
    // reaching the end of the text.
    m.AddConfigs("dicMonsterData", "[" + std::string(100000, '['));
    EXPECT_EQ(m.dicMonsterData.Count(), 0u);
    std::string many = "[";
    // Builds 1048577 empty records, one more than 2^20, with a comma before each but the first.
    for (int i = 0; i < (1 << 20) + 1; ++i) many += i ? ",{}" : "{}";
    m.AddConfigs("dicMonsterData", many + "]");  // more list elements than any table holds
    EXPECT_EQ(m.dicMonsterData.Count(), 0u);
    EXPECT_TRUE(cap.contains(LogType::Error, "too many list elements"));
    // The length 21 covers 19 characters of valid JSON, the NUL and the '['. Without it the string
    // would end at the NUL and the text would load as one good record.
    m.AddConfigs("dicMonsterData", std::string("[{\"nMonsterID\": 1}]\0[", 21));
    EXPECT_EQ(m.dicMonsterData.Count(), 0u);
    EXPECT_TRUE(cap.contains(LogType::Error, "NUL"));
}

TEST_F(DataConfigManagerTest, RepeatedIdInFlatTableFailsAfterEarlierRecords) {
    DataConfigManager& m = *DataConfigManager::Instance();
    // Records go in one by one, so 1 and 2 are already stored when the second 1 throws, and 3 is
    // never reached. Here the table keeps what it has, whereas malformed text leaves it empty.
    EXPECT_THROW(m.AddConfigs("dicSkillBaseData",
                              R"([{"nSkillID": 1}, {"nSkillID": 2}, {"nSkillID": 1}, {"nSkillID": 3}])"),
                 std::runtime_error);
    EXPECT_NE(m.GetConfigJsonData_dicSkillBaseData(1), nullptr);
    EXPECT_NE(m.GetConfigJsonData_dicSkillBaseData(2), nullptr);
    EXPECT_EQ(m.GetConfigJsonData_dicSkillBaseData(3), nullptr);
}

TEST_F(DataConfigManagerTest, EnumerationKeepsHandOverOrder) {
    DataConfigManager& m = *DataConfigManager::Instance();
    std::string json = "[";
    // The ids fall from 1000 to 657 in steps of 7, so a container that sorted its keys in
    // ascending order would fail the loop below.
    for (int i = 0; i < 50; ++i)
        json += (i ? "," : "") + std::string("{\"nSkillID\":") + std::to_string(1000 - i * 7) + "}";
    json += "]";
    m.AddConfigs("dicSkillBaseData", json);
    int i = 0;
    for (const auto& [id, rec] : m.GetAllConfigs_dicSkillBaseData()) {
        EXPECT_EQ(id, 1000 - i * 7);
        EXPECT_EQ(rec->nSkillID, id);
        ++i;
    }
    // Guards against an enumeration that stops early or yields nothing, which the checks inside
    // the loop would not notice.
    EXPECT_EQ(i, 50);
    EXPECT_NE(m.GetConfigJsonData_dicSkillBaseData(1000 - 49 * 7), nullptr);
}

TEST_F(DataConfigManagerTest, OtherTablesAndNames) {
    DataConfigManager& m = *DataConfigManager::Instance();
    m.AddConfigs("dicSkill_SkillLevelData",
                 R"([{"nSkillID": 3, "nLevel": 1, "strSkillAct": ["a", "b"], "fRange": 2}])");
    // Both records have the key (15, 4); the first, with bDissolveEffect true, is the one that
    // must stay.
    m.AddConfigs("dicHeroSkinData", R"([{"nHeroID": 15, "nSkinID": 4, "bDissolveEffect": true},
                                        {"nHeroID": 15, "nSkinID": 4, "bDissolveEffect": false}])");
    // A null for an optional field leaves it unset, while a null for an int makes the whole text
    // fail.
    m.AddConfigs("dicBullet_BulletData", R"([{"nBulletID": 8, "fModelSize": null}])");
    m.AddConfigs("dicBulletStatuData", R"([{"nBulletStatuID": 2, "lstCollideTarType": [1, 2]}])");
    m.AddConfigs("dicMonsterData", R"([{"nMonsterID": 77, "strModelPrefabPath": "m/x"}])");
    m.AddConfigs("dicHero_HeroData", R"([null, {"nHeroId": 2}])");  // a null entry holds no record
    EXPECT_EQ(m.GetAllConfigs_dicHero_HeroData().Count(), 1u);
    // The null entry must not turn into a default record, which would sit under id 0.
    EXPECT_EQ(m.GetConfigJsonData_dicHero_HeroData(0), nullptr);
    m.AddConfigs("DicMonsterData", R"([])");  // names are case-sensitive: nothing happens
    m.AddConfigs("unknown", "garbage");

    ASSERT_NE(m.GetConfigJsonData_dicSkill_SkillLevelData(3, 1), nullptr);
    EXPECT_EQ(m.GetConfigJsonData_dicSkill_SkillLevelData(3, 1)->strSkillAct.size(), 2u);
    ASSERT_NE(m.GetConfigJsonData_dicHeroSkinData(15, 4), nullptr);
    EXPECT_TRUE(m.GetConfigJsonData_dicHeroSkinData(15, 4)->bDissolveEffect);
    EXPECT_EQ(m.GetConfigJsonData_dicHeroSkinData(15, 5), nullptr);
    ASSERT_NE(m.GetConfigJsonData_dicBullet_BulletData(8), nullptr);
    EXPECT_FALSE(m.GetConfigJsonData_dicBullet_BulletData(8)->fModelSize.has_value());
    EXPECT_NE(m.GetConfigJsonData_dicBulletStatuData(2), nullptr);
    // Also shows that the hand-over under the miscased name DicMonsterData did not empty this
    // table.
    ASSERT_NE(m.GetConfigJsonData_dicMonsterData(77), nullptr);

    // Quitting drops the loaded records, checked on one table with a single key and on one with a
    // pair of keys.
    m.OnApplicationQuit();
    EXPECT_EQ(m.GetConfigJsonData_dicMonsterData(77), nullptr);
    EXPECT_EQ(m.GetConfigJsonData_dicSkill_SkillLevelData(3, 1), nullptr);
}

TEST_F(DataConfigManagerTest, ReplacementSlotsRunInsteadOfTheBodies) {
    LuaEnv env;
    // The classes have to be bound before the script runs, because it creates a SkillBaseData and
    // names the manager's methods.
    CoreHelperBindings::Bind(env);
    DataConfigManager& m = *DataConfigManager::Instance();
    m.AddConfigs("dicSkillBaseData", R"([{"nSkillID": 1, "nProfession": 15}])");
    // Fills three slots. Replacements for instance methods receive the manager as self, but
    // GetClientEffect is static, so its replacement gets only the record. The AddConfigs one just
    // notes the table name and loads nothing.
    env.DoString(R"(
        local patch = require("patch")
        fake = SkillBaseData.New()
        fake.nSkillID = 99
        patch.replace("Saroq.DataConfigManager", "GetConfigJsonData_dicSkillBaseData", function(self, id)
            if id == 1 then return self:GetConfigJsonData_dicSkillBaseData(2) end
            return fake
        end)
        seen = nil
        patch.replace("Saroq.DataConfigManager", "AddConfigs", function(self, name, content) seen = name end)
        patch.replace("Saroq.DataConfigManager", "GetClientEffect", function(data) return data.nStatusID * 2 end)
    )");
    // Inside the replacement the slot is still filled, so the inner call runs the replacement too.
    const SkillBaseData* r = m.GetConfigJsonData_dicSkillBaseData(7);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->nSkillID, 99);
    m.AddConfigs("dicSkillBaseData", "[]");
    EXPECT_EQ(env.DoStringResult<std::string>("return seen"), "dicSkillBaseData");
    EXPECT_EQ(m.dicSkillBaseData.Count(), 1u);  // the body did not run
    // A record built here, outside any table. Its nClientEffect is empty, for which the real body
    // gives 0, so 42 (21 * 2) can only come from the script.
    StatusData s;
    s.nStatusID = 21;
    EXPECT_EQ(DataConfigManager::GetClientEffect(&s), 42);

    // Restores only AddConfigs, so "[]" now empties the table; the getter's replacement stays in
    // place until the environment is disposed.
    env.DoString(R"(require("patch").restore("Saroq.DataConfigManager", "AddConfigs"))");
    m.AddConfigs("dicSkillBaseData", "[]");
    EXPECT_EQ(m.dicSkillBaseData.Count(), 0u);
    env.Dispose();  // clears every slot the environment filled
    // The real getter runs again and finds an empty table. Were the slot still filled, the
    // script's fake record would come back.
    EXPECT_EQ(m.GetConfigJsonData_dicSkillBaseData(7), nullptr);
}

TEST_F(DataConfigManagerTest, RecordsReadFromScripts) {
    LuaEnv env;
    CoreHelperBindings::Bind(env);
    DataConfigManager::Instance()->AddConfigs(
        "dicStatusListData",
        R"([{"nStatusID": 3, "nLevel": 2, "strStatusAnim": "stun", "nClientEffect": [4],
             "strSkillChangeCut": {"sPArrs": [{"a": 5, "b": 6}]}}])");
    // Lua sees the lists counting from 1. The result joins "stun", 4, 5, 6, "nil" for the missing
    // level 1, and 16, which is bit 4 from nClientEffect.
    EXPECT_EQ(env.DoStringResult<std::string>(R"(
        local m = Saroq.DataConfigManager.Instance()
        local s = m:GetConfigJsonData_dicStatusListData(3, 2)
        local p = s.strSkillChangeCut.sPArrs[1]
        return s.strStatusAnim .. s.nClientEffect[1] .. p.a .. p.b ..
               tostring(m:GetConfigJsonData_dicStatusListData(3, 1)) ..
               Saroq.DataConfigManager.GetClientEffect(s)
    )"),
              "stun456nil16");
}

TEST_F(DataConfigManagerTest, RecordCreationSlotSeesEveryNewRecord) {
    LuaEnv env;
    CoreHelperBindings::Bind(env);
    // The replaced constructor runs before the JSON fields are written, so its value acts as a
    // default: record 1 keeps "default" and record 2 ends up with "boss".
    env.DoString(R"(
        made = 0
        require("patch").replace("MonsterCfgData", ".ctor", function(rec)
            made = made + 1
            rec.strMonsterType = "default"
        end)
    )");
    DataConfigManager& m = *DataConfigManager::Instance();
    m.AddConfigs("dicMonsterData", R"([{"nMonsterID": 1}, {"nMonsterID": 2, "strMonsterType": "boss"}])");
    EXPECT_EQ(m.GetConfigJsonData_dicMonsterData(1)->strMonsterType, "default");
    EXPECT_EQ(m.GetConfigJsonData_dicMonsterData(2)->strMonsterType, "boss");
    // Only a lower bound, which leaves room for records created besides the two in the table.
    EXPECT_GE(env.DoStringResult<int>("return made"), 2);
    env.Dispose();
    // Disposing of the environment cleared the constructor slot, so a new record starts with an
    // empty string again.
    MonsterCfgData plain;
    EXPECT_EQ(plain.strMonsterType, "");
}

TEST_F(DataConfigManagerTest, EveryTableRejectsMalformedText) {
    // One row per table: its name, a text with one valid record, and a test for that record. The
    // test is a function because some getters take one id and others two.
    struct Table {
        const char* name;
        const char* good;
        std::function<bool(DataConfigManager&)> present;
    };
    const Table tables[] = {
        {"dicStatusListData", R"([{"nStatusID": 1, "nLevel": 1}])",
         [](DataConfigManager& m) { return m.GetConfigJsonData_dicStatusListData(1, 1) != nullptr; }},
        {"dicSkill_SkillLevelData", R"([{"nSkillID": 1, "nLevel": 1}])",
         [](DataConfigManager& m) { return m.GetConfigJsonData_dicSkill_SkillLevelData(1, 1) != nullptr; }},
        {"dicSkillBaseData", R"([{"nSkillID": 1}])",
         [](DataConfigManager& m) { return m.GetConfigJsonData_dicSkillBaseData(1) != nullptr; }},
        {"dicHero_HeroData", R"([{"nHeroId": 1}])",
         [](DataConfigManager& m) { return m.GetConfigJsonData_dicHero_HeroData(1) != nullptr; }},
        {"dicBullet_BulletData", R"([{"nBulletID": 1}])",
         [](DataConfigManager& m) { return m.GetConfigJsonData_dicBullet_BulletData(1) != nullptr; }},
        {"dicHeroSkinData", R"([{"nHeroID": 1, "nSkinID": 1}])",
         [](DataConfigManager& m) { return m.GetConfigJsonData_dicHeroSkinData(1, 1) != nullptr; }},
        {"dicMonsterData", R"([{"nMonsterID": 1}])",
         [](DataConfigManager& m) { return m.GetConfigJsonData_dicMonsterData(1) != nullptr; }},
        {"dicBulletStatuData", R"([{"nBulletStatuID": 1}])",
         [](DataConfigManager& m) { return m.GetConfigJsonData_dicBulletStatuData(1) != nullptr; }},
    };
    DataConfigManager& m = *DataConfigManager::Instance();
    for (const Table& t : tables) {
        SCOPED_TRACE(t.name);
        m.AddConfigs(t.name, t.good);
        EXPECT_TRUE(t.present(m));
        LogCapture cap;
        // The inner list is closed by '}' instead of ']'. The fault lies under an unknown key, so
        // skipped values still have to be well formed.
        m.AddConfigs(t.name, R"([{"x": [1, 2}])");
        EXPECT_FALSE(t.present(m));
        EXPECT_TRUE(cap.contains(LogType::Error, "json to obj error:"));
        // Fills the table again, since the malformed text emptied it and the empty text would
        // otherwise have nothing to remove.
        m.AddConfigs(t.name, t.good);
        m.AddConfigs(t.name, "");
        EXPECT_FALSE(t.present(m));
    }
}

}  // namespace
