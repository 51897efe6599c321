// Every record reader over every prefix of a valid body and over random bytes: no crash, no
// read past the body, the lenient defaults.
#include <gtest/gtest.h>

#include <random>

#include "tests/net/RecordReaders.h"
#include "tests/net/RecordSweeps.h"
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
    for (const auto& r : AllRecordReaders()) ExpectPrefixesReadWithin(r.name, r.read, ValidBody(r));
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

// The counted and conditional records read over a body cut at a given length: the fields that
// fit hold their values, the rest keep their defaults, and a count never reaches past the cut.
struct CutCase {
    const char* name;
    B body;
    size_t cut;
    std::string (*fields)(const B&);
    std::string expected;
};

std::string CollectIds(const B& b) {
    MsgBulletNotifyCollideCollectTarID r;
    ReadOver(r, b);
    std::string s = "type=" + std::to_string(r.stType) + " size=" + std::to_string(r.stSize) + " ids=";
    for (int i = 0; i < r.stSize; ++i) s += std::to_string(r.uCollectTarID[static_cast<size_t>(i)]) + ",";
    return s;
}
std::string Masks(const B& b) {
    MsgSetMaskEx r;
    ReadOver(r, b);
    std::string s = "num=" + std::to_string(r.m_mask_num) + " cells=";
    for (const MaskInfo& m : r.m_mask_array)
        s += std::to_string(m.uType) + ":" + std::to_string(m.uX) + "/" + std::to_string(m.uY) + ",";
    return s;
}
std::string MoveList(const B& b) {
    MsgNotifyPlayerMoveList r;
    ReadOver(r, b);
    std::string s = "at=" + std::to_string(r.vPos.x) + "/" + std::to_string(r.vPos.y) +
                    " size=" + std::to_string(r.stSize) + " time=" + std::to_string(r.uMoveTime) + " points=";
    for (int i = 0; i < r.PointCount(); ++i) {
        const SPosition& p = r.kTargetPos[static_cast<size_t>(i)];
        s += std::to_string(p.x) + "/" + std::to_string(p.y) + ",";
    }
    return s;
}
std::string SkillStep(const B& b) {
    CSnapShotPlayerSkillData r;
    const int32_t used = ReadOver(r, b);
    return "step=" + std::to_string(r.m_uiDoSkillStep) + " type=" + std::to_string(r.m_uiSkillType) +
           " id=" + std::to_string(r.m_uiSkillID) + " level=" + std::to_string(r.m_uiSkillLevel) +
           " left=" + std::to_string(r.m_uiDoSkillLeftTime) + " target=" + std::to_string(r.m_uTargetPointX) +
           "/" + std::to_string(r.m_uTargetPointY) + " used=" + std::to_string(used);
}
std::string Buffers(const B& b) {
    CSnapShotBufferData r;
    ReadOver(r, b);
    std::string s = "keys=";
    for (const auto& [k, v] : r.m_mapBuffer) s += std::to_string(k) + ",";
    return s;
}

TEST(RecordsBadInput, CutBodiesKeepTheFieldsThatFit) {
    const B collect = Body().u8(2).u8(3).u32(5).u32(6).u32(7).bytes;
    const B masks = Body().u16(2).u8(0).u16(1).u16(2).u8(1).u16(3).u16(4).bytes;
    // Position (y then x), 3 points, type, time, then the points (y then x).
    const B move =
        Body().u16(8).u16(9).u8(3).u8(1).u64(99).u16(20).u16(10).u16(21).u16(11).u16(22).u16(12).bytes;
    const B skill = Body().u8(3).u8(1).u16(2).u8(3).u32(4).u16(5).u16(6).bytes;
    B noSkill = skill;
    noSkill[0] = 4;
    // Two entries of 4 + 14 bytes; the second has key 0, which is read and dropped.
    const B buffers = Body().u16(2).u32(7).raw(Pattern(14)).u32(0).raw(Pattern(14)).bytes;
    const B threeBuffers =
        Body().u16(3).u32(7).raw(Pattern(14)).u32(8).raw(Pattern(14)).u32(9).raw(Pattern(14)).bytes;
    const std::vector<CutCase> cases = {
        {"collect, whole", collect, collect.size(), CollectIds, "type=2 size=3 ids=5,6,7,"},
        {"collect, third id cut", collect, 13, CollectIds, "type=2 size=2 ids=5,6,"},
        {"collect, only the header", collect, 2, CollectIds, "type=2 size=0 ids="},
        {"collect, no count", collect, 1, CollectIds, "type=2 size=0 ids="},
        {"masks, whole", masks, masks.size(), Masks, "num=2 cells=0:1/2,1:3/4,"},
        {"masks, second cell cut", masks, 11, Masks, "num=2 cells=0:1/2,"},
        {"masks, no cell", masks, 6, Masks, "num=2 cells="},
        {"move, whole", move, move.size(), MoveList, "at=9/8 size=3 time=99 points=10/20,11/21,12/22,"},
        // A cut inside the last point: its y still fits, its x stays 0.
        {"move, last point half", move, move.size() - 2, MoveList,
         "at=9/8 size=3 time=99 points=10/20,11/21,0/22,"},
        {"move, no points", move, 14, MoveList, "at=9/8 size=3 time=99 points=0/0,0/0,0/0,"},
        // The time does not fit and does not move the reader: the first point's y takes its bytes.
        {"move, time cut", move, 13, MoveList, "at=9/8 size=3 time=0 points=0/99,0/0,0/0,"},
        {"skill, whole", skill, skill.size(), SkillStep,
         "step=3 type=1 id=2 level=3 left=4 target=5/6 used=13"},
        {"skill, target cut", skill, 10, SkillStep, "step=3 type=1 id=2 level=3 left=4 target=0/0 used=9"},
        {"skill, other step reads one byte", noSkill, noSkill.size(), SkillStep,
         "step=4 type=0 id=0 level=0 left=0 target=0/0 used=1"},
        {"buffers, whole", buffers, buffers.size(), Buffers, "keys=7,"},
        {"buffers, three", threeBuffers, threeBuffers.size(), Buffers, "keys=7,8,9,"},
        // A cut entry is kept with its defaults; a cut key reads as 0 and drops its entry.
        {"buffers, third entry cut", threeBuffers, threeBuffers.size() - 1, Buffers, "keys=7,8,9,"},
        {"buffers, third key cut", threeBuffers, 2 + 18 + 18 + 3, Buffers, "keys=7,8,"},
        {"buffers, no entry", buffers, 2, Buffers, "keys="},
    };
    for (const CutCase& c : cases) {
        ASSERT_LE(c.cut, c.body.size()) << c.name;
        EXPECT_EQ(c.fields(B(c.body.begin(), c.body.begin() + static_cast<std::ptrdiff_t>(c.cut))),
                  c.expected)
            << c.name;
    }
}

TEST(RecordsBadInput, RandomBytesReadWithinTheBody) {
    std::mt19937 rng(1234);
    for (const auto& r : AllRecordReaders()) ExpectRandomBytesReadWithin(r.name, r.read, rng, 200, 600);
}

}  // namespace
