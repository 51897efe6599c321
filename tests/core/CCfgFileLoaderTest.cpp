/*
 * Feeds small in-memory texts to the section-and-key loader and reads the values back through its
 * getters. Most tests go through Load, which expects parsing to succeed; lookups then see the main
 * section, if the text has one, until OpenSession switches to another. Keys and section names
 * match without regard to case. A getter that finds no usable value answers with an empty result,
 * null or zero, except for one string form that throws.
 */
#include "core/CCfgFileLoader.h"

#include <gtest/gtest.h>

#include "engine/EngineLog.h"

namespace {

// A failed load is reported but does not stop the test, because EXPECT_TRUE carries on and the
// loader is still returned. The name "test.txt" is not arbitrary: the log check further down
// searches for it.
CCfgFileLoader Load(std::string_view text) {
    CCfgFileLoader c;
    EXPECT_TRUE(c.LoadFileFromMemory(text, "test.txt"));
    return c;
}

TEST(CCfgFileLoader, LoopForeverCannotBeUndone) {
    auto c = Load("[Main]\nLoop = Forever\nloop=once\n");
    ASSERT_TRUE(c.HasKey("loop"));
    // GetWords returns the text as written, while GetStringValue lower-cases it, so one entry
    // reads "Forever" here and "forever" below.
    EXPECT_EQ(*c.GetWords("loop"), "Forever");
    EXPECT_EQ(c.GetStringValue("LOOP").value(), "forever");
    // Other keys: the last line wins.
    auto d = Load("[main]\nspeed=1\nspeed=2\nloop=once\nloop=twice\n");
    EXPECT_EQ(d.GetIntValue("speed"), 2);
    // With no earlier "forever" the loop key follows the last-line rule too.
    EXPECT_EQ(*d.GetWords("loop"), "twice");
}

TEST(CCfgFileLoader, MalformedLinesAreSkipped) {
    auto c = Load(
        "[main]\n"
        "a=b=c\n"
        "just prose\n"
        "; comment = yes\n"  // holds "=", so it is a key "; comment"
        "// x\n"
        "=novalue\n"
        "sp\teed=3\r\n"
        "\t\t\n"
        "[unclosed\n"
        "k = v\n");
    // Two "=" signs make the whole line invalid; it is not split at the first one.
    EXPECT_FALSE(c.HasKey("a"));
    // The tab inside the key and the carriage return at the end are both dropped, so "sp\teed=3\r"
    // is stored as speed with 3.
    EXPECT_EQ(c.GetIntValue("speed"), 3);
    EXPECT_EQ(c.GetStringValueF("; comment"), "yes");
    // An empty key is legal and can be looked up like the others.
    EXPECT_EQ(c.GetStringValueF(""), "novalue");
    // "[unclosed" is not a header; it has no "=", and "k" stays in main.
    EXPECT_EQ(c.GetStringValueF("k"), "v");
}

TEST(CCfgFileLoader, KeysBeforeAnyHeaderAreLoggedAndSkipped) {
    // Has to exist before Load, since the error is logged while the text is parsed.
    LogCapture cap;
    auto c = Load("early=1\n[main]\nlate=2\n");
    EXPECT_FALSE(c.HasKey("early"));
    EXPECT_EQ(c.GetIntValue("late"), 2);
    EXPECT_TRUE(cap.contains(LogType::Error, " _filepath:test.txt m_strCurrentSessionName"));
}

TEST(CCfgFileLoader, SectionsMergeAndOpenIgnoringCase) {
    auto c = Load("[main]\na=1\n[Instance1]\nmodel=X\n[MAIN]\nb=2\n");
    EXPECT_EQ(c.GetIntValue("a"), 1);
    // The second header differs only in case, so its keys join the first main section and "a"
    // survives beside "b".
    EXPECT_EQ(c.GetIntValue("b"), 2);
    EXPECT_FALSE(c.HasKey("model"));
    EXPECT_TRUE(c.OpenSession("instance1"));
    EXPECT_EQ(c.GetStringValueF("MODEL"), "X");
    EXPECT_FALSE(c.OpenSession("instance2"));
    EXPECT_EQ(c.GetStringValueF("model"), "X");  // current section unchanged
    // Header names are lower-cased but not trimmed.
    auto d = Load("[ Main ]\nk=1\n");
    // The blanks make this a section named " main ", so the load finds no main to make current.
    EXPECT_FALSE(d.HasKey("k"));
    EXPECT_TRUE(d.OpenSession(" main "));
}

TEST(CCfgFileLoader, WithoutMainNothingIsCurrentUntilOpened) {
    auto c = Load("[other]\nk=1\n");
    EXPECT_FALSE(c.HasKey("k"));
    EXPECT_EQ(c.GetWords("k"), nullptr);
    EXPECT_EQ(c.GetIntValue("k"), 0);
    EXPECT_TRUE(c.OpenSession("Other"));
    EXPECT_TRUE(c.HasKey("k"));
}

TEST(CCfgFileLoader, BeforeAnyLoadEverythingIsEmpty) {
    CCfgFileLoader c;
    EXPECT_FALSE(c.HasKey("x"));
    EXPECT_EQ(c.GetWords("x"), nullptr);
    EXPECT_FALSE(c.GetStringValue("x").has_value());
    EXPECT_EQ(c.GetFloatValue("x"), 0.0f);
    // The out-parameter form throws for an absent key, where the optional form above returns no
    // value.
    EXPECT_THROW(
        {
            std::string w;
            c.GetStringValue("x", w);
        },
        std::out_of_range);
}

TEST(CCfgFileLoader, NumericGetters) {
    // One value text and what each getter must make of it. The integer getters give 0 both for
    // text that is not a whole number and for a number outside their range: 4294967296 is one past
    // the uint32_t maximum, so i and u are 0 while l holds it. In each row b equals i != 0, so
    // 2147483648 reads as false although u and l are not zero.
    struct Case {
        const char* value;
        int32_t i;
        uint32_t u;
        int64_t l;
        float f;
        bool b;
    };
    const Case cases[] = {
        {"12", 12, 12, 12, 12.0f, true},
        {"+7", 7, 7, 7, 7.0f, true},
        {"-3", -3, 0, -3, -3.0f, true},
        {"1.5f", 0, 0, 0, 1.5f, false},
        {"1.5", 0, 0, 0, 1.5f, false},
        {"1.5F", 0, 0, 0, 0.0f, false},  // only a lower-case suffix is dropped
        {"2e3", 0, 0, 0, 2000.0f, false},
        {"1.5.2", 0, 0, 0, 0.0f, false},
        {"0x10", 0, 0, 0, 0.0f, false},
        {"2147483647", 2147483647, 2147483647u, 2147483647, 2147483647.0f, true},
        {"2147483648", 0, 2147483648u, 2147483648LL, 2147483648.0f, false},
        {"-2147483648", INT32_MIN, 0, -2147483648LL, -2147483648.0f, true},
        {"4294967296", 0, 0, 4294967296LL, 4294967296.0f, false},
        {"99999999999999999999", 0, 0, 0, 1e20f, false},
        {"yes", 0, 0, 0, 0.0f, false},
        {"true", 0, 0, 0, 0.0f, false},
        {"0", 0, 0, 0, 0.0f, false},
        {"-", 0, 0, 0, 0.0f, false},
        {"f", 0, 0, 0, 0.0f, false},
        {"inf", 0, 0, 0, 0.0f, false},
        {"1e99", 0, 0, 0, 0.0f, false},
    };
    for (const Case& k : cases) {
        auto c = Load(std::string("[main]\nv = ") + k.value + "\n");
        // All rows share the same expectations, so a failure needs the value text to tell which
        // row it came from.
        SCOPED_TRACE(k.value);
        EXPECT_EQ(c.GetIntValue("v"), k.i);
        EXPECT_EQ(c.GetUIntValue("v"), k.u);
        EXPECT_EQ(c.GetLongValue("v"), k.l);
        // A float cannot hold 2147483647 exactly, so this compares with a small tolerance.
        EXPECT_FLOAT_EQ(c.GetFloatValue("v"), k.f);
        EXPECT_EQ(c.GetBoolValue("v"), k.b);
    }
}

TEST(CCfgFileLoader, HighBytesReadAsQuestionMarks) {
    // These three bytes form one UTF-8 character, but the loader replaces byte by byte, which
    // gives three question marks.
    auto c = Load("[main]\nname=\xE4\xB8\xAD\n");
    EXPECT_EQ(c.GetStringValueF("name"), "???");
}

TEST(CCfgFileLoader, SpacedValueForm) {
    auto c = Load("[main]\nk=abc\n");
    std::string v;
    EXPECT_TRUE(c.GetStringValueF("k", v));
    // The out-parameter form puts a blank between neighbouring characters, so three characters
    // become five.
    EXPECT_EQ(v, "a b c");
    EXPECT_FALSE(c.GetStringValueF("missing", v));
    // A missing key clears the text left by the previous call.
    EXPECT_EQ(v, "");
}

TEST(CCfgFileLoader, ReloadReplacesEverything) {
    CCfgFileLoader c;
    c.LoadFileFromMemory("[main]\na=1\n[x]\nb=2\n", "one");
    c.OpenSession("x");
    // Section x is open at this point, yet the new load makes main current again, as the lookup of
    // "c" shows.
    c.LoadFileFromMemory("[main]\nc=3\n", "two");
    EXPECT_FALSE(c.HasKey("a"));
    EXPECT_EQ(c.GetIntValue("c"), 3);
    EXPECT_FALSE(c.OpenSession("x"));
}

}  // namespace
