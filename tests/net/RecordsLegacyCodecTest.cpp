// The legacy packet codec: typed values, limits and the sticky error flag, the header record's
// serialisation, the header packer and unpacker.
#include <gtest/gtest.h>

#include "net/CDynamicPacket.h"
#include "net/CSnapShotRecords.h"

namespace {

using B = std::vector<uint8_t>;

// The wire carries no type tags, so the second half has to ask for the values in the order the
// first half wrote them.
TEST(RecordsLegacyCodec, TypedValuesAreLittleEndian) {
    B buf(64);
    CDynamicPacket w(buf.data(), 64, CDynamicPacket::OP_WRITE);
    ASSERT_TRUE(w.Write(int64_t{2147483649LL}));
    ASSERT_TRUE(w.Write(std::string("AB")));
    ASSERT_TRUE(w.Write(true));
    ASSERT_TRUE(w.Write(std::vector<int32_t>{-1, 2}));
    ASSERT_TRUE(w.Write(1.0f));
    // The text takes 5 bytes: a two-byte length, two letters and a NUL. The list takes 10: a
    // two-byte count and two four-byte values.
    EXPECT_EQ(w.GetByteDataSize(), 8u + 5 + 1 + 10 + 4);
    // 2147483649 is 0x80000001, so its low byte 01 comes first and the 80 fourth. The text length
    // is 3, not 2, because it counts the NUL.
    EXPECT_EQ(B(buf.begin(), buf.begin() + 13),
              (B{0x01, 0x00, 0x00, 0x80, 0, 0, 0, 0, 0x03, 0x00, 0x41, 0x42, 0x00}));

    // Offset 13 is the bool, after 8 bytes of integer and 5 of text.
    buf[13] = 0x07;  // any non-zero byte reads as true
    // The limit is the 28 bytes written, so the float ends exactly on it and the next read has
    // nothing left.
    CDynamicPacket r(buf.data(), w.GetCurPos(), CDynamicPacket::OP_READ);
    int64_t big = 0;
    std::string text;
    bool flag = false;
    std::vector<int32_t> list{9};
    float f = 0;
    EXPECT_TRUE(r.Read(big));
    EXPECT_EQ(big, 2147483649LL);
    EXPECT_TRUE(r.Read(text));
    EXPECT_EQ(text, std::string("AB\0", 3));  // the text keeps one trailing NUL
    EXPECT_TRUE(r.Read(flag));
    EXPECT_TRUE(flag);
    EXPECT_TRUE(r.Read(list));
    EXPECT_EQ(list, (std::vector<int32_t>{9, -1, 2}));  // appended
    EXPECT_TRUE(r.Read(f));
    EXPECT_FLOAT_EQ(f, 1.0f);
    EXPECT_FALSE(r.IsError());
    EXPECT_FALSE(r.Read(f));  // past the limit: sticky error, target unchanged
    EXPECT_FLOAT_EQ(f, 1.0f);
    EXPECT_TRUE(r.IsError());
    uint8_t b = 0;
    EXPECT_FALSE(r.Read(b));
    EXPECT_TRUE(r.IsError());
}

// Each case makes a single read that must both return false and raise the error flag.
TEST(RecordsLegacyCodec, LimitsAndMalformedFields) {
    struct Case {
        const char* name;
        B bytes;
        bool (*read)(CDynamicPacket&);
    } cases[] = {
        {"text length 0",
         {0x00, 0x00},
         [](CDynamicPacket& p) {
             // A written length counts the NUL, so 0 is refused rather than read as an empty text.
             std::string s;
             return p.Read(s);
         }},
        {"text past end",
         {0x05, 0x00, 0x41},
         [](CDynamicPacket& p) {
             std::string s;
             return p.Read(s);
         }},
        {"list count 0",
         {0x00, 0x00},
         [](CDynamicPacket& p) {
             std::vector<int32_t> l;
             return p.Read(l);
         }},
        {"list negative",
         {0xFF, 0xFF, 1, 2},
         [](CDynamicPacket& p) {
             // The count is signed: FF FF is -1, not 65535.
             std::vector<int32_t> l;
             return p.Read(l);
         }},
        {"list count over bytes",
         {0x03, 0x00, 1, 2},
         [](CDynamicPacket& p) {
             // Three values are announced with two bytes left, so the count alone is enough to
             // refuse the list.
             std::vector<int32_t> l;
             return p.Read(l);
         }},
        {"raw past end",
         {1, 2},
         [](CDynamicPacket& p) {
             uint8_t o[3];
             return p.ReadData(o, 3);
         }},
    };
    for (auto& c : cases) {
        // The error flag is sticky, so each case gets its own packet.
        CDynamicPacket p(c.bytes.data(), static_cast<uint32_t>(c.bytes.size()), CDynamicPacket::OP_READ);
        EXPECT_FALSE(c.read(p)) << c.name;
        EXPECT_TRUE(p.IsError()) << c.name;
    }
    // A list whose count fits the bytes but whose values do not: the missing ones read as 0.
    B shortList = {0x02, 0x00, 5, 0, 0, 0};
    // A count of 2 passes against the 4 bytes left, though two values need 8. The read still
    // returns false, but the list has its full two entries.
    CDynamicPacket p(shortList.data(), 6, CDynamicPacket::OP_READ);
    std::vector<int32_t> l;
    EXPECT_FALSE(p.Read(l));
    EXPECT_EQ(l, (std::vector<int32_t>{5, 0}));

    // A failed write moves nothing.
    B small(3);
    CDynamicPacket w(small.data(), 3, CDynamicPacket::OP_WRITE);
    EXPECT_FALSE(w.Write(uint32_t{1}));
    EXPECT_EQ(w.GetCurPos(), 0u);
    EXPECT_TRUE(w.WriteData(nullptr, 0));
    // The earlier failure does not block a later write that fits: two bytes go into the three.
    EXPECT_TRUE(w.Write(uint16_t{2}));
}

TEST(RecordsLegacyCodec, HeaderSerialisation) {
    Msg m;
    m.header.uLength = 20, m.header.uID = 7, m.header.uType = 1013, m.header.uLine = 2;
    CDynamicPacket w(uint16_t{0}, CDynamicPacket::OP_WRITE);
    m.Serialize(w);
    EXPECT_FALSE(w.IsError());
    // Four bytes of length, four of id, two of type and one of line make 11; type 1013 is 0x03F5,
    // hence F5 03.
    const B expect = {0x14, 0, 0, 0, 0x07, 0, 0, 0, 0xF5, 0x03, 0x02};
    EXPECT_EQ(B(w.GetByteData(), w.GetByteData() + 11), expect);
    // That is 11 for the attached record's own header plus the 11 bytes written. The 20 in m is
    // only data here and goes out unchanged.
    EXPECT_EQ(w.GetMsg()->header.uLength, 22u);  // the attached record follows the written size

    B copy = expect;
    CDynamicPacket r(copy.data(), 11, CDynamicPacket::OP_READ);
    Msg back;
    // The same Serialize call fills the record this time, because the packet was opened with
    // OP_READ.
    back.Serialize(r);
    EXPECT_EQ(back.header.uLength, 20u);
    EXPECT_EQ(back.header.uType, 1013);
    EXPECT_EQ(back.header.uLine, 2);

    // The size asked for is 16, so the 11 header bytes are followed by five zeros.
    EXPECT_EQ(MsgPacker::PackMsgHeader(16, m),
              (B{0x14, 0, 0, 0, 0x07, 0, 0, 0, 0xF5, 0x03, 0x02, 0, 0, 0, 0, 0}));
    auto unpacked = MsgUnpacker::UnpackMsgHeader(11, expect.data());
    EXPECT_EQ(unpacked->header.uID, 7u);
    EXPECT_EQ(MsgConvter::getTypeStr(1013), "Msg");

    // A reading packet over a record of header length 11 has limit 0.
    auto dyn = std::make_shared<MsgDynamic>(1022);
    EXPECT_EQ(dyn->header.uLength, 11u);
    EXPECT_EQ(dyn->szBuffer->size(), 65536u);
    // The limit comes from the header length less the 11 header bytes, not from the 65536-byte
    // buffer, so even one byte is refused.
    CDynamicPacket none(dyn, CDynamicPacket::OP_READ);
    uint8_t v = 0;
    EXPECT_FALSE(none.Read(v));
    EXPECT_TRUE(none.IsError());
}

TEST(RecordsLegacyCodec, AttributesAndKeyMaps) {
    B buf(32);
    CDynamicPacket w(buf.data(), 32, CDynamicPacket::OP_WRITE);
    EXPECT_TRUE(w.WriteAttr(CDynamicPacket::Attr{uint16_t{513}}));
    EXPECT_FALSE(w.WriteAttr(CDynamicPacket::Attr{}));
    std::map<uint32_t, CSnapShotSingleBuf> map;
    map[9].ucLevel = 4;
    // Indexing alone creates the entry, so the map holds keys 3 and 9.
    map[3];
    EXPECT_TRUE(w.SerializeDic(map));
    // Two bytes of attribute, a two-byte count and two four-byte keys; the refused empty attribute
    // added nothing.
    EXPECT_EQ(w.GetCurPos(), 2u + 2 + 8);

    CDynamicPacket r(buf.data(), w.GetCurPos(), CDynamicPacket::OP_READ);
    // The attribute must already hold a uint16_t, since nothing on the wire says which type to
    // read.
    CDynamicPacket::Attr a = uint16_t{0};
    EXPECT_TRUE(r.ReadAttr(a));
    EXPECT_EQ(std::get<uint16_t>(a), 513);
    std::map<uint32_t, CSnapShotSingleBuf> keys;
    EXPECT_TRUE(r.SerializeDic(keys));
    ASSERT_EQ(keys.size(), 2u);
    EXPECT_EQ(keys[9].ucLevel, 0);  // the records themselves are not on the wire
    EXPECT_FALSE(r.SerializeDynamic());
}

}  // namespace
