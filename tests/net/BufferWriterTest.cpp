/*
 * Checks the exact bytes the writer produces, then its limits and its behaviour once closed. A
 * table pairs one or more write calls with the bytes they must give, and the remaining tests use
 * the fixture's writer, whose content grows from call to call within a test. Writers come from Get
 * and go back through Close, so each one taken here is also closed here.
 */
#include "net/WriteSteamBuff.h"

#include <gtest/gtest.h>

#include "net/ReadSteamBuff.h"

namespace {

using B = std::vector<uint8_t>;

class Writer : public ::testing::Test {
protected:
    void SetUp() override { w = WriteSteamBuff::Get(); }
    void TearDown() override { w->Close(); }
    // Dereferences the array, so it may only be used while the writer is open: ToArray gives null
    // after Close.
    B Out() { return *w->ToArray(); }
    WriteSteamBuff* w = nullptr;
};

TEST_F(Writer, FixedEncodingsAreExact) {
    // Lambdas without captures convert to plain function pointers, which keeps a row to a name, a
    // call and its bytes. Rows worth comparing: Write_FloatKor gives the bytes of Write_Float in
    // reverse, a text cut to its width gets no NUL, and an empty Write_UTF8StringKor still writes
    // length 1 and a NUL, where Write_UTF8String writes only a zero length.
    struct Case {
        const char* name;
        void (*write)(WriteSteamBuff&);
        B expect;
    } cases[] = {
        {"Write_Float", [](WriteSteamBuff& b) { b.Write_Float(1.0f); }, {0x00, 0x00, 0x80, 0x3F}},
        {"AddFloat", [](WriteSteamBuff& b) { b.AddFloat(1.0f); }, {0x00, 0x00, 0x80, 0x3F}},
        {"Write_FloatKor", [](WriteSteamBuff& b) { b.Write_FloatKor(1.0f); }, {0x3F, 0x80, 0x00, 0x00}},
        {"Write_Double",
         [](WriteSteamBuff& b) { b.Write_Double(1.0); },
         {0x08, 0, 0, 0, 0x3F, 0xF0, 0, 0, 0, 0, 0, 0}},
        {"AddString var", [](WriteSteamBuff& b) { b.AddString("AB", 0); }, {0x03, 0x00, 0x41, 0x42, 0x00}},
        {"AddString pad", [](WriteSteamBuff& b) { b.AddString("AB", 4); }, {0x41, 0x42, 0x00, 0x00}},
        {"AddString cut", [](WriteSteamBuff& b) { b.AddGB2312String("ABCDE", 3); }, {0x41, 0x42, 0x43}},
        {"AddString GB",
         [](WriteSteamBuff& b) { b.AddString("\xE4\xB8\xAD", 0); },
         {0x03, 0x00, 0xD6, 0xD0, 0x00}},
        {"UTF8Kor empty", [](WriteSteamBuff& b) { b.Write_UTF8StringKor(""); }, {0x01, 0x00, 0x00}},
        {"UniCodeKor A",
         [](WriteSteamBuff& b) { b.Write_UniCodeStringKor("A"); },
         {0x03, 0x00, 0x41, 0x00, 0x00}},
        {"UTF8String empty", [](WriteSteamBuff& b) { b.Write_UTF8String(""); }, {0, 0, 0, 0}},
        {"UniCodeString A", [](WriteSteamBuff& b) { b.Write_UniCodeString("A"); }, {2, 0, 0, 0, 0x41, 0x00}},
        {"Write_Bool", [](WriteSteamBuff& b) { b.Write_Bool(true); }, {0x01}},
        {"AddBool 2", [](WriteSteamBuff& b) { b.AddBool(2); }, {0x02}},
        {"BytesWithLength",
         [](WriteSteamBuff& b) {
             b.Write_BytesWithLength({7, 8, 9});
         },
         {3, 0, 0, 0, 7, 8, 9}},
        {"Bytes range",
         [](WriteSteamBuff& b) {
             // Start 1 and count 2 pick the second and third bytes.
             b.Write_Bytes({1, 2, 3, 4}, 1, 2);
         },
         {2, 3}},
        {"ints",
         [](WriteSteamBuff& b) {
             // Little-endian throughout: -2 gives FE FF, 0x01020304 gives 04 03 02 01, and the
             // long -1 gives eight FF bytes.
             b.AddInt16(-2);
             b.AddUInt32(0x01020304);
             b.Write_Long(-1);
         },
         {0xFE, 0xFF, 4, 3, 2, 1, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}},
    };
    for (auto& c : cases) {
        // A new writer for each row, as bytes left from an earlier row would come first in the
        // array.
        WriteSteamBuff* b = WriteSteamBuff::Get();
        c.write(*b);
        EXPECT_EQ(*b->ToArray(), c.expect) << c.name;
        b->Close();
    }
}

TEST_F(Writer, ToArrayCopiesAndWritingGoesOn) {
    EXPECT_TRUE(Out().empty());
    // Taking the array does not use up or change the content, so two takes are equal.
    EXPECT_EQ(Out(), Out());
    w->AddUInt8(1);
    B first = Out();
    w->AddUInt8(2);
    // The first array is still one byte long after the second write, so it does not follow the
    // writer.
    EXPECT_EQ(first, (B{1}));
    EXPECT_EQ(Out(), (B{1, 2}));
}

TEST_F(Writer, ErrorsOnClosedBufferAndOversizePadding) {
    // Two bytes of text in a width of 4099 need 4097 zeros, one more than the 4096 that can be
    // padded at once.
    EXPECT_THROW(w->AddString("AB", 2 + 4097), std::length_error);
    EXPECT_EQ(Out(), (B{0x41, 0x42}));  // the text went out before the error
    w->AddString("", 4096);             // exactly the zero block: served
    EXPECT_EQ(Out().size(), 2u + 4096u);
    // Start 1 and count 2 would end at 3 in a source of two bytes.
    EXPECT_THROW(w->Write_Bytes({1, 2}, 1, 2), std::out_of_range);

    // Uses its own writer, because TearDown still has to close the fixture's one.
    WriteSteamBuff* closed = WriteSteamBuff::Get();
    closed->Close();
    EXPECT_EQ(closed->ToArray(), nullptr);
    EXPECT_THROW(closed->AddUInt8(1), std::logic_error);
}

TEST_F(Writer, ReadsOnAWriterAndWritesOnAReaderDoNothing) {
    w->AddUInt32(5);
    // The reads are called through the base class, whose versions answer for a writer: zero, an
    // empty text, or false with the output untouched.
    ByteStreamBuff* asBase = w;
    EXPECT_EQ(asBase->Read_Int(), 0);
    EXPECT_EQ(asBase->GetString(0), "");
    int32_t v = 9;
    EXPECT_FALSE(asBase->Read_Data(v));
    EXPECT_EQ(v, 9);

    ReadSteamBuff r(MakeBytes({1}));
    ByteStreamBuff& rb = r;
    rb.AddUInt32(7);
    // The count is still 1, so the write through the base class added nothing to the reader.
    EXPECT_EQ(r.GetDataCount(), 1);
}

}  // namespace
