// Every record reader over every prefix of a valid body and over random bytes: no crash, no
// read past the body, the lenient defaults.
#include <gtest/gtest.h>

#include <random>

#include "tests/net/RecordReaders.h"
#include "tests/net/RecordsTestUtil.h"

using namespace recordtest;

namespace {

// A valid body for each reader: the fixed layouts from their size, the others from a few
// hand-built bodies that reach their counted and conditional parts.
B ValidBody(const RecordReader& r) {
    const std::string name = r.name;
    if (r.fixed) return Pattern(r.wireSize);
    if (name == "MsgNotifyPlayerMoveList") {
        Body b;
        b.u16(1).u16(2).u8(3).u8(1).u64(99);
        for (int i = 0; i < 3; ++i) b.u16(10).u16(20);
        return b.bytes;
    }
    if (name == "MsgBulletNotifyCollideCollectTarID") return Body().u8(2).u8(2).u32(5).u32(6).bytes;
    if (name == "MsgSetMaskEx") return Body().u16(2).u8(0).u16(1).u16(2).u8(1).u16(3).u16(4).bytes;
    if (name == "MsgSkillReply") return Body().u16(2).u8(0x08).u8(0x05).bytes;
    if (name == "MsgStatusNotice" || name == "MsgSkillPreFire") return Body().u8(2).u8(0x08).u8(0x05).bytes;
    if (name == "SCharVisual" || name == "CSnapShotEquipData")
        return Body().u8(1).u8(1).u16(3).u32(9).u8(2).u16(7).u32(8).u8(1).u16(22).bytes;
    if (name == "CSnapShotBufferData")
        return Body().u16(2).u32(7).raw(Pattern(14)).u32(0).raw(Pattern(14)).bytes;
    if (name == "CSnapShotPlayerSkillData") return Body().u8(3).u8(1).u16(2).u8(3).u32(4).u16(5).u16(6).bytes;
    if (name == "CSnapShotBaseData") return Body().u16(16).text("monster").raw(Pattern(9)).bytes;
    if (name == "MsgS2CNotifyAthBattleInfo") {
        Body b;
        for (int i = 0; i < 64; ++i) b.text("n").text("g").raw(Pattern(78));
        return b.raw(Pattern(48)).bytes;
    }
    if (name.rfind("MsgALLEquip", 0) == 0) return Pattern((23 + 28) * 6);
    if (name.rfind("SightSnapshot", 0) == 0) {
        Body b;
        b.u16(name == "SightSnapshot(1050)" ? 16 : 64).text("unit").raw(Pattern(9));
        b.raw(Pattern(45));                         // fighter and player or monster fields
        b.u8(1).u8(1).u16(3).u32(9).u8(2).u16(22);  // look
        b.u16(1).u32(7).raw(Pattern(14));           // statuses
        b.u8(5).u8(1).u16(2).u8(3).u32(4).u16(5).u16(6);
        return b.bytes;
    }
    ADD_FAILURE() << "no valid body for " << name;
    return {};
}

TEST(RecordsBadInput, EveryPrefixReadsWithinTheBody) {
    for (const auto& r : AllRecordReaders()) {
        const B body = ValidBody(r);
        for (size_t n = 0; n <= body.size(); ++n) {
            B prefix(body.begin(), body.begin() + static_cast<std::ptrdiff_t>(n));
            ReadSteamBuff reader(MakeBytes(prefix));
            r.read(reader);
            ASSERT_LE(reader.ReadPosition(), static_cast<int32_t>(n)) << r.name << " prefix " << n;
        }
    }
}

TEST(RecordsBadInput, PrefixesGiveTheLenientDefaults) {
    // A cut body leaves the later fields at zero, false or "" and the blocks absent.
    MsgAckEnterWorld full;
    B body = Pattern(full.WireSize());
    ReadOver(full, body);
    for (size_t n : {size_t{0}, size_t{9}, size_t{100}}) {
        MsgAckEnterWorld cut;
        ReadOver(cut, B(body.begin(), body.begin() + static_cast<std::ptrdiff_t>(n)));
        EXPECT_FALSE(cut.m_PlayerInfo.m_BaseInfo.m_szExtraData) << n;
        // A read that does not fit does not move, so a later, smaller field may still read the
        // last bytes; the first fields past a short cut stay zero.
        if (n < 20) {
            EXPECT_EQ(cut.uServerTime, 0u) << n;
            EXPECT_EQ(cut.m_PlayerInfo.exp, 0u) << n;
        }
    }
    CSnapShotBulletData bullet;
    ReadOver(bullet, {0x05, 0x00, 0x10});  // a bullet cut short has no flight target
    EXPECT_EQ(bullet.m_unBulletID, 5);
    EXPECT_EQ(bullet.m_uMoveTarPosY, 0);
    EXPECT_EQ(bullet.m_uMoveTarPosX, 0);
}

TEST(RecordsBadInput, RandomBytesReadWithinTheBody) {
    std::mt19937 rng(1234);
    for (const auto& r : AllRecordReaders()) {
        for (int round = 0; round < 200; ++round) {
            B body(rng() % 600);
            for (auto& b : body) b = static_cast<uint8_t>(rng());
            ReadSteamBuff reader(MakeBytes(body));
            r.read(reader);
            ASSERT_LE(reader.ReadPosition(), static_cast<int32_t>(body.size())) << r.name;
        }
    }
}

}  // namespace
