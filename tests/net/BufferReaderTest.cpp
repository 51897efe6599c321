/*
 * Checks how the reader turns raw bytes into numbers, texts and byte blocks, and what it does when
 * the bytes run out. Most cases build a reader over literal bytes, so the expected values can be
 * worked out by hand, and then look at the read position to see what a failed read consumed. The
 * reads of one reader share that position, so the order of the calls is part of each case. The
 * last test takes its bytes from the writer instead and ties the two classes together.
 */
#include "net/ReadSteamBuff.h"

#include <gtest/gtest.h>

#include "net/WriteSteamBuff.h"

namespace {

using B = std::vector<uint8_t>;

TEST(BufferReader, ShortReadsYieldZeroAndDoNotMove) {
    // Three bytes cannot fill a four-byte int, so the read gives 0 and leaves the position at 0.
    // The next reads then still find the data: 01 02 is little-endian 0x0201 = 513, and 03 is the
    // last byte.
    ReadSteamBuff r(MakeBytes({0x01, 0x02, 0x03}));
    EXPECT_EQ(r.Read_Int(), 0);
    EXPECT_EQ(r.ReadPosition(), 0);
    EXPECT_EQ(r.Read_Short(), 513);
    EXPECT_EQ(r.Read_Byte(), 3);
    EXPECT_EQ(r.Read_Byte(), 0);
    EXPECT_FALSE(r.GetBool());
    EXPECT_EQ(r.Read_Long(), 0);
    EXPECT_EQ(r.Read_Float(), 0.0f);
    // The count is the size of the whole buffer, not what is left: it is still 3 with the position
    // at the end.
    EXPECT_EQ(r.GetDataCount(), 3);
    r.Reset();
    EXPECT_EQ(r.Read_Byte(), 1);
}

TEST(BufferReader, FloatsAndDoubles) {
    // The same four bytes three times: 0x3F800000, little-endian, is 1.0f, and the three float
    // reads must agree on it.
    ReadSteamBuff f(MakeBytes({0x00, 0x00, 0x80, 0x3F, 0x00, 0x00, 0x80, 0x3F, 0x00, 0x00, 0x80, 0x3F}));
    EXPECT_EQ(f.Read_Float(), 1.0f);
    EXPECT_EQ(f.Read_FloatKorX(), 1.0f);
    EXPECT_EQ(f.GetFloat(), 1.0f);

    // Two byte orders in one value: the four-byte length 8 is little-endian, while the double
    // behind it, 3F F0 and six zeros, is big-endian.
    ReadSteamBuff d(MakeBytes({0x08, 0, 0, 0, 0x3F, 0xF0, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(d.Read_Double(), 1.0);
    ReadSteamBuff k(MakeBytes({0x3F, 0xF0, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(k.Read_DoubleKor(), 1.0);
    // Unlike the short number reads above, a block of fewer than eight bytes throws instead of
    // giving zero.
    ReadSteamBuff shortBlock(MakeBytes({0x02, 0, 0, 0, 1, 2}));
    EXPECT_THROW(shortBlock.Read_Double(), std::out_of_range);
    // A block longer than eight bytes: its last eight, big-endian.
    ReadSteamBuff longBlock(MakeBytes({0x09, 0, 0, 0, 0xAA, 0x3F, 0xF0, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(longBlock.Read_Double(), 1.0);
}

TEST(BufferReader, TextsTrimNulsAndRefuseBadLengths) {
    // Argument 0 selects a two-byte length in front of the text. The length counts the closing
    // NUL, so 3 covers "AB" and its NUL, and the position ends at 2 + 3 = 5.
    ReadSteamBuff a(MakeBytes({0x03, 0x00, 0x41, 0x42, 0x00}));
    EXPECT_EQ(a.GetString(0), "AB");
    EXPECT_EQ(a.ReadPosition(), 5);
    ReadSteamBuff b(MakeBytes({0x03, 0x00, 0x41, 0x42, 0x00}));
    EXPECT_EQ(b.Read_GB2312StringKor(), "AB");
    ReadSteamBuff c(MakeBytes({0x41, 0x42, 0x00, 0x00}));
    EXPECT_EQ(c.Read_GB2312StringKor(4), "AB");
    // A NUL before the text is dropped as well as the one after it.
    ReadSteamBuff d(MakeBytes({0x00, 0x41, 0x00}));
    EXPECT_EQ(d.Read_GB2312StringKor(3), "A");
    // D6 D0 is one GB2312 character, which comes back as three bytes of UTF-8.
    ReadSteamBuff gb(MakeBytes({0x03, 0x00, 0xD6, 0xD0, 0x00}));
    EXPECT_EQ(gb.GetString(0), "\xE4\xB8\xAD");

    // The length 0x7FFF is 32767 with only two bytes behind it, so the text is empty and just the
    // prefix is consumed.
    ReadSteamBuff big(MakeBytes(B{0xFF, 0x7F, 0x41, 0x42}));
    EXPECT_EQ(big.GetString(0), "");
    EXPECT_EQ(big.ReadPosition(), 2);

    // A prefix whose block does not fit: "" and the prefix stays consumed.
    ReadSteamBuff cut(MakeBytes({0x05, 0x00, 0x41}));
    EXPECT_EQ(cut.Read_UTF8StringKor(), "");
    EXPECT_EQ(cut.ReadPosition(), 2);
    EXPECT_EQ(cut.Read_Byte(), 0x41);

    ReadSteamBuff neg(MakeBytes({0xFE, 0xFF, 0x41}));
    EXPECT_EQ(neg.Read_GB2312StringKor(), "");
    EXPECT_EQ(neg.ReadPosition(), 2);

    ReadSteamBuff zero(MakeBytes({0x00, 0x00, 0x41}));
    EXPECT_EQ(zero.GetString(0), "");
    EXPECT_EQ(zero.ReadPosition(), 2);

    // Three bytes hold one UTF-16 little-endian unit and a single closing zero, so the odd byte
    // must not become a character.
    ReadSteamBuff u16(MakeBytes({0x03, 0x00, 0x41, 0x00, 0x00}));
    EXPECT_EQ(u16.Read_UniCodeStringKor(), "A");
    ReadSteamBuff u8(MakeBytes({0x02, 0, 0, 0, 0x68, 0x69}));
    EXPECT_EQ(u8.Read_UTF8String(0), "hi");
    ReadSteamBuff uni(MakeBytes({0x02, 0, 0, 0, 0x41, 0x00}));
    EXPECT_EQ(uni.Read_UniCodeString(), "A");
}

TEST(BufferReader, ByteBlocks) {
    ReadSteamBuff r(MakeBytes({0x02, 0, 0, 0, 9, 8, 0x09, 0, 0, 0, 1}));
    // Asking for zero bytes gives no value and consumes nothing, as the next read still finds the
    // length 2 at the start.
    EXPECT_FALSE(r.Read_Bytes(0).has_value());
    EXPECT_EQ(r.Read_Bytes(), (B{9, 8}));
    EXPECT_FALSE(r.Read_Bytes().has_value());  // length 9, one byte left
    EXPECT_EQ(r.ReadPosition(), 10);           // the length stays consumed
    // Five bytes are wanted and one is left: the call returns true, but the old content of the
    // output is cleared.
    std::optional<Bytes> out = B{1};
    EXPECT_TRUE(r.Read_Data(out, 5));
    EXPECT_FALSE(out.has_value());
}

TEST(BufferReader, GenericReadPicksByType) {
    // In read order: FF is the int8_t, 01 00 the uint16_t, 00 00 80 3F the float, 02 00 41 00 the
    // text with its length, and 07 stays for the end.
    ReadSteamBuff r(MakeBytes({0xFF, 0x01, 0x00, 0x00, 0x00, 0x80, 0x3F, 0x02, 0x00, 0x41, 0x00, 0x07}));
    int8_t s8 = 0;
    uint16_t u16 = 0;
    float f = 0;
    std::string text;
    char ch = 'x';
    EXPECT_TRUE(r.Read_Data(s8));
    EXPECT_EQ(s8, -1);
    EXPECT_TRUE(r.Read_Data(u16));
    EXPECT_EQ(u16, 1);
    EXPECT_TRUE(r.Read_Data(f));
    EXPECT_EQ(f, 1.0f);
    EXPECT_TRUE(r.Read_Data(text));
    EXPECT_EQ(text, "A");
    // A plain char is not among the served types: false comes back and the variable keeps its
    // value.
    EXPECT_FALSE(r.Read_Data(ch));
    EXPECT_EQ(ch, 'x');
    uint32_t u32 = 5;
    EXPECT_TRUE(r.Read_Data(u32));  // short of data: zero, still true
    EXPECT_EQ(u32, 0u);
    uint8_t last = 0;
    EXPECT_TRUE(r.Read_Data(last));
    EXPECT_EQ(last, 7);
}

// Every value written by the writer reads back through the matching reader.
TEST(BufferReader, RoundTripsTheWriter) {
    WriteSteamBuff* w = WriteSteamBuff::Get();
    w->AddUInt8(200);
    w->AddInt16(-300);
    w->AddUInt32(4000000000u);
    w->AddInt64(-5);
    w->AddUInt64(~0ull);
    w->AddFloat(2.5f);
    w->AddString("\xE4\xB8\xAD\xE6\x96\x87", 0);
    w->AddString("fix", 8);
    w->Write_UTF8StringKor("utf");
    w->Write_Double(-0.25);
    // The bytes must be taken before Close, since a closed writer has no array to give.
    ReadSteamBuff r(w->ToArray());
    w->Close();
    EXPECT_EQ(r.GetUInt8(), 200);
    EXPECT_EQ(r.GetInt16(), -300);
    EXPECT_EQ(r.GetUInt32(), 4000000000u);
    EXPECT_EQ(r.GetInt64(), -5);
    EXPECT_EQ(r.GetUInt64(), ~0ull);
    EXPECT_EQ(r.GetFloat(), 2.5f);
    EXPECT_EQ(r.GetString(0), "\xE4\xB8\xAD\xE6\x96\x87");
    EXPECT_EQ(r.GetString(8), "fix");
    EXPECT_EQ(r.Read_UTF8StringKor(), "utf");
    EXPECT_EQ(r.Read_Double(), -0.25);
    // Ending exactly at the count shows that no read took more or fewer bytes than its write
    // produced.
    EXPECT_EQ(r.ReadPosition(), r.GetDataCount());
}

}  // namespace
