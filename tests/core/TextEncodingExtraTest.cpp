/*
 * Checks that TextEncoding carries characters of one to four bytes through UTF-16 and back, marks
 * undecodable UTF-8 and lone surrogates with U+FFFD, and has ConvertSubstitute put in the caller's
 * own text where a character has no target form or is cut short.
 */
#include <gtest/gtest.h>

#include "core/TextEncoding.h"

namespace {

TEST(TextEncodingUtf16, RoundTripsAndReplacesBadSequences) {
    const std::string good = "a\xC3\xA9\xE4\xB8\xAD\xF0\x9F\x98\x80z";  // a é 中 😀 z
    std::u16string u = TextEncoding::Utf8ToUtf16(good);
    EXPECT_EQ(u, u"a\u00E9\u4E2D\U0001F600z");
    EXPECT_EQ(TextEncoding::Utf16ToUtf8(u), good);
    struct Case {
        const char* in;
        std::u16string out;
    };
    // Each rejected byte gets its own U+FFFD, so E4 B8 without its third byte gives two.
    const Case bad[] = {
        {"\xC3", u"\uFFFD"},                      // cut
        {"\xE4\xB8", u"\uFFFD\uFFFD"},            // cut three-byte form
        {"\xC0\xAF", u"\uFFFD\uFFFD"},            // overlong
        {"\xED\xA0\x80", u"\uFFFD\uFFFD\uFFFD"},  // encoded surrogate
        {"\xF5\x80\x80\x80", u"\uFFFD\uFFFD\uFFFD\uFFFD"},
        {"a\x80"
         "b",
         u"a\uFFFDb"},
    };
    for (const Case& c : bad) EXPECT_EQ(TextEncoding::Utf8ToUtf16(c.in), c.out) << c.in;
    EXPECT_EQ(TextEncoding::Utf16ToUtf8(u"\xD800x"), "\xEF\xBF\xBDx");  // lone surrogate
}

TEST(TextEncodingSubstitute, UnmappableAndCutInput) {
    EXPECT_EQ(TextEncoding::ConvertSubstitute("a\xF0\x9F\x98\x80\xE4\xB8\xAD", "UTF-8", "CP936", "?"),
              "a?\xD6\xD0");
    // The final D6 lacks its second byte and becomes one question mark.
    EXPECT_EQ(TextEncoding::ConvertSubstitute("\xD6\xD0\xD6", "CP936", "UTF-8", "?"), "\xE4\xB8\xAD?");
    EXPECT_EQ(TextEncoding::ConvertSubstitute("", "CP936", "UTF-8", "?"), "");
}

}  // namespace
