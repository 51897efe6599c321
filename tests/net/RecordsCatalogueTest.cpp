// The catalogue records: each is created with its message type, packed size and defaults, reads
// and writes through its wire list, and reads cut or random bodies within the bytes it is given;
// the list builders keep the header length to the entries in use.
#include <gtest/gtest.h>

#include <map>
#include <random>
#include <set>
#include <string>

#include "net/MsgCatalogue.h"
#include "tests/net/CatalogueRecords.h"
#include "tests/net/RecordSweeps.h"
#include "tests/net/RecordsTestUtil.h"

using namespace recordtest;

namespace {

const CatalogueRecord& Find(const std::string& name) {
    for (const auto& r : AllCatalogueRecords())
        if (name == r.name) return r;
    throw std::runtime_error("no catalogue record " + name);
}

TEST(RecordsCatalogue, CreationSetsTypeAndPackedSize) {
    std::set<std::string> names;
    for (const auto& r : AllCatalogueRecords()) {
        EXPECT_TRUE(names.insert(r.name).second) << r.name;
        uint16_t type = 0;
        uint32_t length = 0;
        const bool hasHeader = r.headerOf(type, length);
        EXPECT_EQ(hasHeader, r.type >= 0) << r.name;
        if (!hasHeader) continue;
        EXPECT_EQ(type, r.type) << r.name;
        // Every header-carrying record but the ones with their own length rules starts at its
        // packed size.
        const std::string name = r.name;
        if (name == "MsgS2CAutoChessHeroSelectInfo" || name == "MsgDebugPlayerMoveList" ||
            name == "MsgItemChangeInfo")
            continue;
        EXPECT_EQ(length, static_cast<uint32_t>(r.packedSize())) << r.name;
    }
    EXPECT_EQ(names.size(), 194u);

    // Packed sizes worked out from the layouts: a bool counts 4 bytes, texts and arrays their
    // fixed widths, nested records inline.
    const std::map<std::string, uint32_t> lengths = {
        {"MsgKeepAlive", 11},
        {"MsgMapLoaded", 11},
        {"MsgRightCheck", 15},
        {"MsgSkillTryFor", 49},
        {"Msg_KickClient", 11 + 1 + 100 + 4 + 4},
        {"MsgAckBuyOrSellGoods", 11 + 6 + 4 + 2 + 4 + 8 + 4},
        {"MsgReqExchangeItem", 11 + 12 + 24 + 24 + 8 + 129 + 513 + 1 + 4},
        {"MsgReqUseItem", 11 + 7},
        {"MsgSocketEvent", 11 + 12},
        {"MsgR2CNewFriend", 11 + 142},
        {"MsgShowBroadCastExt", 11 + 2 * (4 + 4 + 2 + 15) + 256},
        {"Msg_IntonateStart", 11 + 2 + 1 + 4 + 4},
        {"MsgQueryAttack2", 11 + 4 + 4 + 12 + 3},
        {"MsgGmPride", 11 + 1024},
        {"MsgTeachSkill", 11 + 64 + 1},
        {"MsgS2CHeroSelectInfo", 11 + 4 + 2 * 10 * (4 + 2 + 15 + 4 + 2 + 20 + 28 + 4)},
        {"MsgS2CAutoChessHeroSelectInfo", 0},  // derives from Msg but sets nothing
        {"MsgLeap", 12},
    };
    for (const auto& [name, expected] : lengths) {
        uint16_t type = 0;
        uint32_t length = 0;
        ASSERT_TRUE(Find(name).headerOf(type, length)) << name;
        EXPECT_EQ(length, expected) << name;
    }
    uint16_t type = 1;
    uint32_t length = 0;
    Find("MsgS2CAutoChessHeroSelectInfo").headerOf(type, length);
    EXPECT_EQ(type, 0);
    Find("MsgSocketEvent").headerOf(type, length);
    EXPECT_EQ(type, 65535);
}

// Defaults → write → read into a record first filled with other values → write: the same bytes,
// so the reader sets every field the writer writes; and a record filled from other bytes
// round-trips them too. Reading never touches the header.
TEST(RecordsCatalogue, EveryRecordRoundTripsThroughItsWireList) {
    for (const auto& r : AllCatalogueRecords()) {
        const int32_t size = r.wireSize();
        const B defaults = r.defaults();
        ASSERT_EQ(static_cast<int32_t>(defaults.size()), size) << r.name;

        uint16_t type0 = 0, type1 = 0;
        uint32_t length0 = 0, length1 = 0;
        r.headerOf(type0, length0);
        B other = Pattern(size);
        other.push_back(0xEE);  // trailing bytes stay unread
        EXPECT_EQ(r.readWrite({other, defaults}, type1, length1), defaults) << r.name;
        EXPECT_EQ(type1, type0) << r.name;
        EXPECT_EQ(length1, length0) << r.name;

        const B filled = r.readWrite({other}, type1, length1);
        EXPECT_EQ(r.readWrite({filled}, type1, length1), filled) << r.name;

        ReadSteamBuff reader(MakeBytes(other));
        r.read(reader);
        EXPECT_EQ(reader.ReadPosition(), size) << r.name;
    }
}

TEST(RecordsCatalogue, CreationDefaultsOnTheWire) {
    struct Case {
        const char* name;
        B body;
    } cases[] = {
        {"Msg_KickClient", Body().u8(1).raw(B(100, 0)).u32(0).u32(0).bytes},
        {"MsgAckAskForReputeName", Body().u8(0xFF).u32(0).raw(B(15, 0)).bytes},
        {"MsgAckBuyOrSellGoods", Body().u16(0).u16(0).u16(0).u8(0).u16(0).u8(1).u64(~0ull).u32(0).bytes},
        {"MsgChangeAutoconnectBattleServer", {1}},
        {"MsgAckExchangeCash", Body().u32(0).u8(1).bytes},
        {"MsgEquip", Body().u16(0xFFFF).u16(0xFFFF).u8(0).bytes},
        {"MsgEquipAck", Body().u16(0).u16(0xFFFF).u8(0).bytes},
        {"MsgShowText", Body().u8(0).u32(0).u32(0).u8(0).u32(0xFFFFFFFF).raw(B(256, 0)).bytes},
        {"MsgAckQueryAttack2", {1}},
        {"MsgC2MReqApplyFriend", Body().u8(0).u32(0xFFFFFFFF).bytes},
        {"MsgReqRelationDelete", Body().u32(0xFFFFFFFF).bytes},
        {"MsgSocketEvent", Body().u32(0).u32(1).u32(0).bytes},
        {"MsgSeeSomeOneFeignDeath", {1}},
        {"MsgDisconnect", B(2 + 256, 0)},
        {"MsgRelationNew", Body().u32(7).u32(2).u8(1).bytes},
        {"MsgRelationSyncGameState", Body().u32(7).u8(1).bytes},
        {"MsgR2CNewFriend", Body().u32(7).u32(60).u16(0).raw(B(128, 0)).u16(0).u16(0).bytes},
    };
    for (const auto& c : cases) EXPECT_EQ(Find(c.name).defaults(), c.body) << c.name;

    MsgS2CHeroSelectInfo heroes;  // every fighter slot starts with no fighter
    EXPECT_EQ(heroes.sTeamHeroSelInfo[1].m_sInfo[9].m_uFighterID, UINT32_MAX);
    MsgS2CAutoChessHeroSelectInfo chess;
    EXPECT_EQ(chess.sTeamHeroSelInfo[15].m_sInfo[15].m_uFighterID, UINT32_MAX);
    MsgGmPride pride;
    ASSERT_TRUE(pride.uGMPrivilege);
    EXPECT_EQ(pride.uGMPrivilege->size(), 1024u);
}

TEST(RecordsCatalogue, ArgumentConstructors) {
    EXPECT_EQ(MsgR2CNewFriend(5).f.uid, 5u);
    EXPECT_EQ(MsgR2CNewFriend(5).f.ts_min, 0u);
    EXPECT_EQ(MsgR2CNewFriend(5, 60).f.ts_min, 60u);
    EXPECT_EQ(MsgR2CNewFriend(5, 60).GetType(), MSG_R2C_FRIEND_NEW_FRIEND);
    EXPECT_EQ(Friend().uid, 0u);
    EXPECT_EQ(Friend(3).uid, 3u);
    EXPECT_EQ(Friend(3).ts_min, 0u);
    EXPECT_EQ(Friend(3, 9).ts_min, 9u);

    MsgAckRelationDelete del(42);
    EXPECT_EQ(del.id, 42u);
    EXPECT_EQ(del.GetType(), 10510);
    EXPECT_EQ(del.GetLength(), 15u);
    MsgM2CNewFriendApply apply(8);
    EXPECT_EQ(apply.id, 8u);
    EXPECT_EQ(apply.GetType(), 10503);
    MsgRelationNew relation(1, 2, 3);
    EXPECT_EQ(relation.GetType(), 10507);
    EXPECT_EQ(relation.GetLength(), 11u + 9);
    EXPECT_EQ(Encode(relation), (B{1, 0, 0, 0, 2, 0, 0, 0, 3}));
    MsgRelationSyncGameState sync(4, 5);
    EXPECT_EQ(sync.GetType(), 10506);
    EXPECT_EQ(Encode(sync), (B{4, 0, 0, 0, 5}));
}

TEST(RecordsCatalogue, FixedTextsAndTargets) {
    // A fixed text reads up to its width with the zero padding trimmed, and writes back padded.
    MsgC2MReqPlayerInfo req;
    B body = Body().u32(9).bytes;
    const B name = {'h', 'e', 'r', 'o', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    body.insert(body.end(), name.begin(), name.end());
    EXPECT_EQ(ReadOver(req, body), 19);
    EXPECT_EQ(req.szTarName, "hero");
    EXPECT_EQ(Encode(req), body);
    // Too long a text is cut to the width, never by half a two-byte character.
    req.szTarName = "abcdefghijklmn\xE4\xB8\xAD";  // 14 ASCII bytes, then a two-byte character
    const B out = Encode(req);
    EXPECT_EQ(out.size(), 19u);
    EXPECT_EQ(out[4 + 13], 'n');
    EXPECT_EQ(out[4 + 14], 0);

    Msg_IntonateStart cast;
    ReadOver(cast, {1, 0, 2, 0, 0xFE, 3, 0, 0});
    EXPECT_EQ(cast.target.pos().x, -2);
    EXPECT_EQ(cast.target.pos().y, 3);
    cast.target.SetPos(4, -1);
    EXPECT_EQ(cast.target.ustTargetID, 0xFF04u);
}

// Short bodies read as zeros: a record read over nothing writes only zero bytes, whatever its
// creation defaults were; every prefix and random bytes read within the body.
TEST(RecordsCatalogue, BadInputReadsWithinTheBody) {
    std::mt19937 rng(4321);
    for (const auto& r : AllCatalogueRecords()) {
        uint16_t type = 0;
        uint32_t length = 0;
        const B zeros(static_cast<size_t>(r.wireSize()), 0);
        EXPECT_EQ(r.readWrite({B{}}, type, length), zeros) << r.name;

        const B body = r.readWrite({Pattern(r.wireSize())}, type, length);
        ExpectPrefixesReadWithin(r.name, r.read, body, 4096);
        ExpectRandomBytesReadWithin(r.name, r.read, rng, 40, r.wireSize() + 16);
    }
}

TEST(RecordsCatalogue, ListBuildersCountTheEntriesInUse) {
    MsgAllNpcOnTheMap npcs;
    EXPECT_EQ(npcs.GetType(), MSG_ALLNPCONTHEMAP);
    EXPECT_EQ(npcs.GetLength(), 11u + 2 + 256 * 36);
    SNpcInfo info;
    info.szName = "guard";
    EXPECT_TRUE(npcs.AddNpc(info));
    EXPECT_EQ(npcs.GetLength(), 11u + 2 + 36);
    for (int i = 1; i < 256; ++i) ASSERT_TRUE(npcs.AddNpc(info));
    EXPECT_FALSE(npcs.AddNpc(info));  // full: nothing changes
    EXPECT_EQ(npcs.wNpcCount, 256);
    EXPECT_EQ(npcs.GetLength(), 11u + 2 + 256 * 36);

    MsgItemChangeInfo items;  // an item entry packs to 7 bytes (a bool counts 4)
    EXPECT_EQ(items.GetLength(), 11u + 2);
    EXPECT_TRUE(items.AddItem(SItemInfo{}));
    EXPECT_EQ(items.GetLength(), 11u + 2 + 7);

    MsgR2CFriendList friends;
    EXPECT_EQ(friends.GetLength(), 11u + 4 + 200 * 142);
    friends.AddFriend(5, 60, 1);
    EXPECT_EQ(friends.GetLength(), 11u + 4 + 142);
    EXPECT_EQ(friends.arr[0].state, 1);

    MsgR2CFriendReqList reqs;
    reqs.AddReq(9, 1, "hi");
    EXPECT_EQ(reqs.GetLength(), 11u + 2 + 136);
    EXPECT_EQ(reqs.arr[0].greeting, "hi");

    MsgReqSendHistoryCash cash;
    const uint32_t full = cash.GetLength();
    EXPECT_EQ(full, 11u + 12 + 129 + 513 + 1 + 800);
    EXPECT_TRUE(cash.AddRecharge(1, 2));
    EXPECT_EQ(cash.GetLength(), full);  // the builder leaves the length alone
    cash.CalculateLength();
    EXPECT_EQ(cash.GetLength(), full - 8 * 99);

    MsgDebugPlayerMoveList debug;
    EXPECT_EQ(debug.GetLength(), 0u);
    debug.stSize = 3;
    debug.CaluLength();
    EXPECT_EQ(debug.GetLength(), 11u + 5 + 3 * 4);
}

}  // namespace
