/*
 * Checks the GB2312 conversions of TextEncoding both ways: the strict calls return an empty
 * optional for input they cannot convert in full, while the lossy call returns text with U+FFFD in
 * place of bad bytes.
 */
#include "core/TextEncoding.h"

#include <gtest/gtest.h>

namespace {

const std::string kZhongUtf8 = "\xE4\xB8\xAD";  // U+4E2D
const std::string kZhongGb = "\xD6\xD0";

TEST(TextEncoding, RoundTripsChineseAndAscii) {
    EXPECT_EQ(TextEncoding::Utf8ToGb2312("a" + kZhongUtf8 + "b"), "a" + kZhongGb + "b");
    EXPECT_EQ(TextEncoding::Gb2312ToUtf8("a" + kZhongGb + "b"), "a" + kZhongUtf8 + "b");
    EXPECT_EQ(TextEncoding::Gb2312ToUtf8(""), "");
}

TEST(TextEncoding, StrictFailsOnTruncatedOrInvalidInput) {
    EXPECT_FALSE(TextEncoding::Gb2312ToUtf8("a\xD6").has_value());             // cut mid-character
    EXPECT_FALSE(TextEncoding::Utf8ToGb2312("\xC3(").has_value());             // broken UTF-8
    EXPECT_FALSE(TextEncoding::Utf8ToGb2312("\xF0\x9F\x98\x80").has_value());  // no GB form
}

TEST(TextEncoding, LossyReplacesBadBytes) {
    EXPECT_EQ(TextEncoding::Gb2312ToUtf8Lossy("a\xD6"), "a\xEF\xBF\xBD");
    // FF is replaced alone and does not swallow the z after it.
    EXPECT_EQ(TextEncoding::Gb2312ToUtf8Lossy(kZhongGb + "\xFF" + "z"), kZhongUtf8 + "\xEF\xBF\xBD" + "z");
}

}  // namespace
