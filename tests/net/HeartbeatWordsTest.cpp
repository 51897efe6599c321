// The masked-word list and the two masking forms, and the role values that need no server.
#include <gtest/gtest.h>

#include "net/CharacterManager.h"
#include "net/CommonManager.h"

using namespace std::string_literals;

namespace {

class MaskedWords : public ::testing::Test {
protected:
    void SetUp() override { cm->vecUndueStringList.clear(); }
    void TearDown() override { cm->vecUndueStringList.clear(); }
    CommonManager* cm = CommonManager::Instance();
};

TEST_F(MaskedWords, ListTextSplitsOnSeparatorsAndSortsLongestFirst) {
    cm->AddUndueWords("ab\ncdef");  // no final separator: "cdef" is not a word
    EXPECT_EQ(cm->UndueWords(), (std::vector<std::string>{"ab"}));
    cm->vecUndueStringList.clear();
    cm->AddUndueWords("ab\r\n  坏话 \0xyz1\n"s);
    EXPECT_EQ(cm->UndueWords(), (std::vector<std::string>{"xyz1", "ab", "坏话"}));
}

TEST_F(MaskedWords, ExactMaskingMasksEveryOccurrenceCaseSensitively) {
    cm->AddUndueWords("bad\n坏蛋\n");
    std::string t = "bad BAD bad 坏蛋!";
    EXPECT_TRUE(cm->ReplaceFile(t));
    EXPECT_EQ(t, "*** BAD *** **!");
    EXPECT_TRUE(cm->CheckHasMaskWord("so bad"));
    EXPECT_FALSE(cm->CheckHasMaskWord("so BAD"));
    std::string clean = "fine";
    EXPECT_FALSE(cm->ReplaceFile(clean));
    EXPECT_EQ(clean, "fine");
}

TEST_F(MaskedWords, FailureTableAndSearch) {
    EXPECT_EQ(CommonManager::Next(u"abab"), (std::vector<int32_t>{-1, 0, 0, 1}));
    EXPECT_EQ(CommonManager::Next(u"aaaa"), (std::vector<int32_t>{-1, 0, 1, 2}));
    EXPECT_EQ(CommonManager::ExecuteKMP(u"xxabaabab", u"abab"), 5);
    EXPECT_EQ(CommonManager::ExecuteKMP(u"abc", u"abd"), -1);
}

TEST_F(MaskedWords, GapTolerantFilter) {
    cm->AddUndueWords("ab\n");
    struct Case {
        const char* text;
        int deep;
        bool matched;
        const char* result;
    } cases[] = {
        {"xaby", 1, true, "x**y"},
        {"xa-by", 1, true, "x***y"},  // one character between: the span covers it
        {"xa--by", 1, false, "xa--by"},
        {"XA-BY", 1, true, "X***Y"},  // case is ignored
        {"ab ab", 0, true, "** **"},  // searched again after each mask
    };
    for (const Case& c : cases) {
        std::string out;
        EXPECT_EQ(cm->Filter(c.text, out, c.deep, false, false, "*"), c.matched) << c.text;
        EXPECT_EQ(out, c.result) << c.text;
    }
    std::string out;
    EXPECT_TRUE(cm->Filter("  a-b  ", out, 1, true, true, "*"));
    EXPECT_EQ(out, "a-b");  // check only: the trimmed content
    cm->vecUndueStringList.clear();
    EXPECT_FALSE(cm->Filter("ab", out, 1, false, false, "*"));
}

TEST_F(MaskedWords, CaseAndWhiteSpaceBeyondAscii) {
    // Words are trimmed of every kind of white space (here ideographic, em and no-break spaces).
    cm->AddUndueWords("\u3000ｂａｄ\u2003\n\u00a0é\u2009\n");
    EXPECT_EQ(cm->UndueWords(), (std::vector<std::string>{"ｂａｄ", "é"}));
    struct Case {
        const char* text;
        const char* result;
    } cases[] = {
        {"ＢＡＤ!", "***!"},  // full-width letters in the other case
        {"caféÉ", "caf**"},
    };
    for (const Case& c : cases) {
        std::string out;
        EXPECT_EQ(cm->Filter(c.text, out, 0, false, false, "*"), std::string(c.text) != c.result) << c.text;
        EXPECT_EQ(out, c.result) << c.text;
    }
    std::string exact = "ＢＡＤ";
    EXPECT_FALSE(cm->KmpFile(exact));  // the exact form keeps case
}

TEST_F(MaskedWords, AReplacementThatSpellsTheWordEnds) {
    cm->AddUndueWords("ba\n");
    std::string out;
    // "ba" becomes "abab", which holds b, a one apart again: the search is bounded.
    EXPECT_TRUE(cm->Filter("ba", out, 1, false, false, "ab"));
    // Rounds are bounded by the text's length plus one (three here), each masking the first
    // match: ba -> abab -> aababb -> aaababbb.
    EXPECT_EQ(out, "aaababbb");
}

TEST(RoleValues, UserNameKeepsThePasswordWhenGivenTheEmptyText) {
    CharacterManager* c = CharacterManager::Instance();
    c->SetUserName(std::string("alice"), std::string("secret"));
    c->SetUserName(std::string("bob"), std::string());
    EXPECT_EQ(c->GetUserName(), "bob");
    EXPECT_EQ(c->GetUserPSW(), "secret");
    c->SetUserName(std::string(), std::nullopt);  // an absent text replaces
    EXPECT_EQ(c->GetUserName(), "bob");
    EXPECT_EQ(c->GetUserPSW(), "");
}

TEST(RoleValues, SkillTableBuiltBeforeTheDataTablesStaysEmpty) {
    CharacterManager* c = CharacterManager::Instance();
    EXPECT_EQ(c->GetSkillByHero(1), nullptr);
    EXPECT_EQ(c->GetSkillByHero(2), nullptr);
}

TEST(RoleValues, AccountDataSetsTheLevelOnlyWhenPositive) {
    CharacterManager* c = CharacterManager::Instance();
    c->playerLV = 3;
    c->OnUpdateAccountData(10, -1);
    EXPECT_EQ(c->playerLV, 3);
    c->OnUpdateAccountData(-1, 9);
    EXPECT_EQ(c->playerLV, 9);
}

}  // namespace
