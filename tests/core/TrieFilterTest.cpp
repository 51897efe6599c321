/*
 * Exercises TrieFilter through small dictionaries: keys go in with an index, then texts are
 * searched, listed or masked. FindOne returns the matched word and writes its index through the
 * second argument, while FindAll and FindAllIndex give ranges that Collect drains into vectors, so
 * whole results are compared in order. Each test builds its own filter, so no keys carry over.
 */
#include "core/TrieFilter.h"

#include <gtest/gtest.h>

namespace {

template <class R>
auto Collect(const R& range) {
    std::vector<typename R::iterator::value_type> out;
    for (auto v : range) out.push_back(v);
    return out;
}

TEST(TrieFilter, ShortestLeftmostFirstAndLongerWordsExtendTheMask) {
    TrieFilter f;
    f.AddKey("ab", 0);
    f.AddKey("abcd", 1);
    int index = 7;
    EXPECT_EQ(f.FindOne("xabcdx", index), "ab");
    EXPECT_EQ(index, 0);
    EXPECT_EQ(Collect(f.FindAll("xabcdx")), (std::vector<std::string>{"ab", "abcd"}));
    EXPECT_EQ(Collect(f.FindAllIndex("xabcdx")), (std::vector<int>{0, 1}));
    // Both words start at the same character and the longer one sets the mask, so four stars
    // appear although FindOne stops at "ab".
    EXPECT_EQ(f.Replace("xabcdx", u'*'), "x****x");
}

TEST(TrieFilter, OneCharacterWordsNeverMatch) {
    TrieFilter f;
    f.AddKey("a", 3);
    EXPECT_FALSE(f.HasMaskWord("banana"));
    EXPECT_EQ(f.FindOneIndex("a"), -1);
    EXPECT_EQ(f.Replace("banana", u'*'), "banana");
}

TEST(TrieFilter, OverlapsAreFoundButMaskedOnce) {
    TrieFilter f;
    f.AddKey("ab", 0);
    f.AddKey("bc", 1);
    EXPECT_EQ(Collect(f.FindAll("abc")), (std::vector<std::string>{"ab", "bc"}));
    // Masking resumes after the "b" it has covered, so "bc" no longer matches and "c" survives.
    EXPECT_EQ(f.Replace("abc", u'*'), "**c");
}

TEST(TrieFilter, EmptyTextsAndKeys) {
    TrieFilter f;
    f.AddKey("", 1);
    f.AddKey("ab", 1);
    EXPECT_FALSE(f.HasMaskWord(""));
    EXPECT_EQ(f.Replace("", u'*'), "");
    int index = 9;
    EXPECT_EQ(f.FindOne("zzz", index), "");
    // The preset 9 proves that a miss overwrites the index.
    EXPECT_EQ(index, -1);
    EXPECT_TRUE(Collect(f.FindAll("")).empty());
}

TEST(TrieFilter, ReAddingReplacesTheIndexAndNegativeUnmarks) {
    TrieFilter f;
    f.AddKey("ab", 2);
    f.AddKey("ab", 5);
    EXPECT_EQ(f.FindOneIndex("xxab"), 5);
    f.AddKey("ab", -1);
    EXPECT_FALSE(f.HasMaskWord("xxab"));
}

TEST(TrieFilter, ChineseTextMatchesByCodeUnit) {
    TrieFilter f;
    f.AddKey("坏人", 4);
    f.AddKey("\xF0\x9F\x98\x80", 8);  // one character outside the BMP: two code units, so it matches
    EXPECT_EQ(f.Replace("你是坏人吗", u'*'), "你是**吗");
    int index;
    EXPECT_EQ(f.FindOne("a\xF0\x9F\x98\x80", index), "\xF0\x9F\x98\x80");
    EXPECT_EQ(index, 8);
}

TEST(TrieFilter, WalkingAgainStartsOver) {
    TrieFilter f;
    f.AddKey("ab", 0);
    auto all = f.FindAll("abab");
    EXPECT_EQ(Collect(all).size(), 2u);
    EXPECT_EQ(Collect(all).size(), 2u);
}

}  // namespace
