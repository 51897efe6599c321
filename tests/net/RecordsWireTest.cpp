// Message records: the layouts byte for byte, the wire sizes, and the readers with counts,
// sentinels and conditional tails.
#include <gtest/gtest.h>

#include "net/CSnapShotRecords.h"
#include "net/MsgBattleRecords.h"
#include "net/MsgLoginRecords.h"
#include "net/MsgMoveRecords.h"
#include "net/MsgSkillRecords.h"
#include "net/MsgTimeRecords.h"
#include "net/enumProtocalCommand.h"
#include "tests/net/RecordReaders.h"
#include "tests/net/RecordsTestUtil.h"

using namespace recordtest;

namespace {

// Sizes are looked up by record name in what AllRecordReaders() supplies, so a record absent from
// that list fails as well as one with a wrong size. A field that is added or changes width needs a
// new number here.
TEST(RecordWire, SizesMatchTheLayouts) {
    struct Case {
        const char* name;
        int32_t size;
    } cases[] = {
        {"SItemData", 23},           {"SArtifactItemInfo", 28},
        {"SCharItemData", 87},       {"STPlayerInfo", 186},
        {"STDBRoleInfo", 3650},      {"STRoleInfo", 90},
        {"MsgPlayerVerifyPos", 14},  {"MsgSmcAckPing", 24},
        {"MsgShowDamage", 20},       {"CSnapShotMonsterData", 29},
        {"CSnapShotPlayerData", 42}, {"CSnapShotBulletData", 14},
        {"CSnapShotSingleBuf", 14},  {"MsgS2CDuplicateDungeonCandidate", 4 + 4 + 4 + 2 + 256 * 6},
    };
    std::map<std::string, int32_t> sizes;
    for (const auto& r : AllRecordReaders()) sizes[r.name] = r.wireSize;
    sizes["CSnapShotSingleBuf"] = CSnapShotSingleBuf().WireSize();
    for (const auto& c : cases) {
        // Checked first because operator[] on the map would insert a missing name with size 0 and
        // report a wrong size instead of a missing record.
        ASSERT_TRUE(sizes.count(c.name)) << c.name;
        EXPECT_EQ(sizes[c.name], c.size) << c.name;
    }
    // The nested records on their own.
    EXPECT_EQ(ArtifactSlot().WireSize(), 8);
    // These sizes add up to totals in the table: 2 + 19 + 66 = 87 as for SCharItemData, and 171 +
    // 12 + 3 = 186 as for STPlayerInfo.
    EXPECT_EQ(SPackInfo().WireSize(), 2);
    EXPECT_EQ(SBaseInfo().WireSize(), 19);
    EXPECT_EQ(SEquipData().WireSize(), 66);
    EXPECT_EQ(STPosition().WireSize(), 12);
    EXPECT_EQ(STCreateInfo().WireSize(), 36);
    EXPECT_EQ(STOtherInfo().WireSize(), 3);
    EXPECT_EQ(STBaseInfo().WireSize(), 171);
    // 78 bytes plus two texts (each a 2-byte count and its bytes).
    sBattleInfo board;
    // An empty text still takes 3 bytes, a count of 1 and the closing 00, so the row comes to 84.
    board._szName.clear();
    board._szGuildName.clear();
    EXPECT_EQ(board.WireSize(), 78 + 3 + 3);
}

// Each row keeps only the Msg part of a freshly constructed record, so type and length must
// already be set by construction.
TEST(RecordWire, HeaderCarryingRecordsSetTypeAndPackedSize) {
    struct Case {
        const char* name;
        Msg msg;
        uint16_t type;
        uint32_t length;
    } cases[] = {
        {"MsgEnterWorld", MsgEnterWorld(), MSG_ENTERWORLD, 24},
        {"MsgReqConnectBattleServer", MsgReqConnectBattleServer(), MSG_C2G_REQ_CONNECT_BATTLE_SERVER, 15},
        {"MsgCmsReqPing", MsgCmsReqPing(), MSG_CMS_REQ_PING, 27},
        {"MsgChangeClientPreMove", MsgChangeClientPreMove()._msg, MSG_C2S_CHANGE_CLIENTPREMOVE, 13},
        {"MsgAckConnectBattleServer", MsgAckConnectBattleServer(), MSG_G2C_ACK_CONNECT_BATTLE_SERVER, 12},
        {"MsgPlayerStopAck", MsgPlayerStopAck(), MSG_S2C_PLAYER_STOP_ACK, 19},
        {"MsgStageUpdateMask", MsgStageUpdateMask(), 0, 16},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.msg.GetType(), c.type) << c.name;
        EXPECT_EQ(c.msg.GetLength(), c.length) << c.name;
    }
}

// Every fixed-layout record reads a body of its size exactly, and writes it back unchanged.
TEST(RecordWire, FixedLayoutsRoundTrip) {
    // The loop checks how far each fixed record reads; written bytes are compared below for
    // MsgAckEnterWorld and CSnapShotPlayerData.
    for (const auto& r : AllRecordReaders()) {
        if (!r.fixed) continue;
        B body = Pattern(r.wireSize);
        body.push_back(0xEE);  // trailing bytes stay unread
        ReadSteamBuff reader(MakeBytes(body));
        r.read(reader);
        EXPECT_EQ(reader.ReadPosition(), r.wireSize) << r.name;
    }
    MsgAckEnterWorld ack;
    B body = Pattern(ack.WireSize());
    // Full consumption is asserted first, since a body read only in part would make the byte
    // comparison below misleading.
    ASSERT_EQ(ReadOver(ack, body), static_cast<int32_t>(body.size()));
    EXPECT_EQ(Encode(ack), body);
    CSnapShotPlayerData player;
    body = Pattern(player.WireSize());
    ReadOver(player, body);
    EXPECT_EQ(Encode(player), body);
}

// The pairs use different numbers for y and x, so a swapped read fails. In the first body C8 00 is
// y = 200 and 64 00 is x = 100; the direction follows in the same order. Then come the gap flag,
// 1.0 as 00 00 80 3F and the change flag, 14 bytes in all.
TEST(RecordWire, MovementLayoutsPutYFirst) {
    MsgPlayerVerifyPos verify;
    EXPECT_EQ(ReadOver(verify,
                       {0xC8, 0x00, 0x64, 0x00, 0x00, 0x00, 0x64, 0x00, 0x01, 0x00, 0x00, 0x80, 0x3F, 0x00}),
              14);
    EXPECT_EQ(verify.vPos.x, 100);
    EXPECT_EQ(verify.vPos.y, 200);
    EXPECT_EQ(verify.vDir.x, 100);
    EXPECT_EQ(verify.vDir.y, 0);
    EXPECT_TRUE(verify.bGap);
    EXPECT_FLOAT_EQ(verify.fGap, 1.0f);
    EXPECT_FALSE(verify.bChange);

    MsgChangeMap map;
    B body = Body().u32(7).u16(10).u16(20).u8(2).u8(1).f32(30.0f).f32(40.0f).bytes;
    ReadOver(map, body);
    EXPECT_EQ(map.dwMapId, 7u);
    EXPECT_EQ(map.new_map_y, 10);
    EXPECT_EQ(map.new_map_x, 20);
    EXPECT_EQ(map.byDir, 2);
    EXPECT_EQ(map.uSide, 1);
    EXPECT_FLOAT_EQ(map.fY, 30.0f);
    EXPECT_FLOAT_EQ(map.fX, 40.0f);

    MsgSimpleMonsterPreFire pre;
    // The exception in this test: x comes first. Each direction is one signed byte, so FF reads as
    // -1 and not 255.
    ReadOver(pre, {0xFF, 0x01});
    EXPECT_EQ(pre.nDirX, -1);
    EXPECT_EQ(pre.nDirY, 1);

    MsgAthGameOver over;
    ReadOver(over, Body().u32(1).u32(203).u32(77).bytes);
    EXPECT_EQ(over.uSide, 1u);
    EXPECT_EQ(over.uMonsterID, 203u);
    EXPECT_EQ(over.uClonePlayerID, 77u);

    MsgSkillNotifyColdDownState cd;
    ReadOver(cd, {0x05, 0x00, 0x00, 0x00, 0x01, 0x02});
    EXPECT_EQ(cd.uiPlayerID, 5u);
    EXPECT_EQ(cd.uiState, 1);
    EXPECT_EQ(cd.uiShowIndex, 2);
}

// The fixed part is 2 + 2 + 1 + 1 + 8 = 14 bytes, then 4 per point, so reading stops at 142 of 174
// bytes. stSize keeps the 40 that was sent while 32 points are held, so a walk over kTargetPos has
// to be bounded by PointCount().
TEST(RecordWire, MoveListReadsAtMost32Points) {
    Body body;
    body.u16(300).u16(100).u8(40).u8(2).u64(1234567);
    for (int i = 0; i < 40; ++i) body.u16(static_cast<uint16_t>(1000 + i)).u16(static_cast<uint16_t>(i));
    MsgNotifyPlayerMoveList list;
    EXPECT_EQ(ReadOver(list, body.bytes), 14 + 32 * 4);  // the last 8 pairs stay unread
    EXPECT_EQ(list.stSize, 40);
    EXPECT_EQ(list.vPos.y, 300);
    EXPECT_EQ(list.vPos.x, 100);
    EXPECT_EQ(list.uMoveTime, 1234567u);
    EXPECT_EQ(list.kTargetPos[31].y, 1031);
    EXPECT_EQ(list.kTargetPos[31].x, 31);
    EXPECT_EQ(list.PointCount(), 32);
}

TEST(RecordWire, CountedListsStopAtTheirDataOrCap) {
    // Bullet targets: at most 32 and none past the body; stSize becomes the ids read.
    MsgBulletNotifyCollideCollectTarID ids;
    Body b;
    b.u8(eCollectTarID_Set).u8(3).u32(11).u32(12);  // says 3, holds 2
    EXPECT_EQ(ReadOver(ids, b.bytes), 10);
    EXPECT_EQ(ids.stType, eCollectTarID_Set);
    EXPECT_EQ(ids.stSize, 2);
    EXPECT_EQ(ids.uCollectTarID[1], 12u);
    Body many;
    many.u8(2).u8(40);
    // Ids run from 1, so entry 31 must hold 32. Reading ends at 130, which leaves the last 8 ids
    // in the body.
    for (uint32_t i = 0; i < 40; ++i) many.u32(i + 1);
    MsgBulletNotifyCollideCollectTarID capped;
    EXPECT_EQ(ReadOver(capped, many.bytes), 2 + 32 * 4);
    EXPECT_EQ(capped.stSize, 32);
    EXPECT_EQ(capped.uCollectTarID[31], 32u);

    // Mask cells: count 0 reads nothing more; a count past the body keeps the count as sent and
    // holds only the cells that are there.
    MsgSetMaskEx none;
    EXPECT_EQ(ReadOver(none, {0x00, 0x00, 0x01, 0x02, 0x00, 0x03, 0x00}), 2);
    EXPECT_TRUE(none.m_mask_array.empty());
    MsgSetMaskEx cells;
    // A cell is 5 bytes, type, x and y, with x first unlike the movement records: 2 + 2 * 5 = 12.
    // Since m_mask_num stays at 65535, the size of m_mask_array is the bound to loop by.
    B body = Body().u16(65535).u8(1).u16(4).u16(5).u8(0).u16(6).u16(7).bytes;
    EXPECT_EQ(ReadOver(cells, body), 12);
    EXPECT_EQ(cells.m_mask_num, 65535);
    ASSERT_EQ(cells.m_mask_array.size(), 2u);
    EXPECT_EQ(cells.m_mask_array[0].uType, 1);
    EXPECT_EQ(cells.m_mask_array[0].uX, 4);
    EXPECT_EQ(cells.m_mask_array[1].uY, 7);
}

// MsgSkillReply puts a 2-byte length before its payload, MsgStatusNotice a 1-byte one. A length of
// 0 and one larger than the rest of the body both leave szBuffer empty; in the second case the
// bytes present are not consumed and nBufferLen still says 3. A non-zero length is no proof of a
// payload, so szBuffer has to be tested.
TEST(RecordWire, SkillWrappersHoldTheirPayload) {
    MsgSkillReply reply;
    EXPECT_EQ(ReadOver(reply, {0x00, 0x00}), 2);
    EXPECT_FALSE(reply.szBuffer);
    MsgSkillReply cut;
    EXPECT_EQ(ReadOver(cut, {0x03, 0x00, 0x08, 0x05}), 2);  // length 3, 2 bytes left
    EXPECT_EQ(cut.nBufferLen, 3);
    EXPECT_FALSE(cut.szBuffer);
    MsgStatusNotice status;
    EXPECT_EQ(ReadOver(status, {0x02, 0x28, 0x09, 0xFF}), 3);
    ASSERT_TRUE(status.szBuffer);
    EXPECT_EQ(*status.szBuffer, (B{0x28, 0x09}));
}

TEST(RecordWire, SnapshotBaseAndSequence) {
    // 40 00 is type 64 and 04 00 the text length with its closing 00 counted. 10 27 is 10000 and
    // 20 4E is 20000, positions in hundredths with y first, giving 100 and 200. FF and 01 are
    // signed direction bytes, 64 00 is a speed of 100 in tenths, giving 10, then come the debuff
    // and the born flag.
    const B base = {0x40, 0x00, 0x04, 0x00, 0x41, 0x42, 0x43, 0x00, 0x10, 0x27,
                    0x20, 0x4E, 0xFF, 0x01, 0x64, 0x00, 0x00, 0x00, 0x01};
    CSnapShotBaseData rec;
    EXPECT_EQ(ReadOver(rec, base), static_cast<int32_t>(base.size()));
    EXPECT_EQ(rec.m_uType, 64);
    EXPECT_EQ(rec.m_strName, "ABC");
    EXPECT_FLOAT_EQ(rec.PosY(), 100.0f);
    EXPECT_FLOAT_EQ(rec.PosX(), 200.0f);
    EXPECT_EQ(rec.m_nDirY, -1);
    EXPECT_EQ(rec.m_nDirX, 1);
    EXPECT_FLOAT_EQ(rec.MoveSpeed(), 10.0f);
    EXPECT_FLOAT_EQ(rec.MoveSpeedDebuff(), 0.0f);
    EXPECT_TRUE(rec.m_bOnBorn);
    // The mask names two types and the record has one of them, so one shared bit is enough for
    // CheckType.
    EXPECT_TRUE(rec.CheckType(eCharType_Player | eCharType_Npc));
    EXPECT_FALSE(rec.CheckType(eCharType_Monster));

    // An NPC ends after the base record; a monster-and-bullet type reads as a monster.
    B npc = base;
    npc[0] = eCharType_Npc;
    npc.push_back(0x99);
    SightSnapshot s;
    ReadSteamBuff reader(MakeBytes(npc));
    EXPECT_TRUE(s.ReadFromByteStreamBuff(MSG_NPC_ENTERMYSIGHT, reader));
    EXPECT_EQ(reader.ReadPosition(), static_cast<int32_t>(base.size()));
    EXPECT_FALSE(s.hasMonster || s.hasBullet);

    // With both type bits set only the monster part is read, so the body holds 19 + 29 bytes and
    // then the buffer list, 2 + 3 * 18 = 56.
    B both = base;
    both[0] = eCharType_Monster | eCharType_Bullet;
    CSnapShotMonsterData monster;
    B monsterBody = Pattern(monster.WireSize());
    both.insert(both.end(), monsterBody.begin(), monsterBody.end());
    Body buffers;
    // Each entry is a 4-byte key and the 14 bytes of a CSnapShotSingleBuf. Key 0 is read through
    // but not kept, and a later entry replaces an earlier one with the same key, so of the keys 7,
    // 0 and 7 one entry remains.
    buffers.u16(3);
    for (uint32_t key : {7u, 0u, 7u})
        buffers.u32(key).u8(static_cast<uint8_t>(key + 1)).u32(9).u32(0).u32(500).u8(2);
    buffers.bytes[2 + 4] = 1;  // the first entry under 7 has level 1, the third level 8
    both.insert(both.end(), buffers.bytes.begin(), buffers.bytes.end());
    SightSnapshot m;
    ReadSteamBuff r2(MakeBytes(both));
    m.ReadFromByteStreamBuff(MSG_NPC_ENTERMYSIGHT, r2);
    EXPECT_TRUE(m.hasMonster);
    EXPECT_FALSE(m.hasBullet);
    EXPECT_EQ(r2.ReadPosition(), static_cast<int32_t>(both.size()));
    ASSERT_EQ(m.buffers.m_mapBuffer.size(), 1u);
    EXPECT_EQ(m.buffers.m_mapBuffer.at(7).GetLevel(), 8);
    EXPECT_EQ(m.buffers.m_mapBuffer.at(7).GetLastTime(), 500u);
}

TEST(RecordWire, SnapshotSkillAndDecorations) {
    // Step 4 has no tail, so the bytes behind it stay unread; step 5 is followed by the skill
    // fields, 13 bytes in all, with the target's x before its y.
    CSnapShotPlayerSkillData idle;
    EXPECT_EQ(ReadOver(idle, {0x04, 0x01, 0x02, 0x03}), 1);
    CSnapShotPlayerSkillData casting;
    EXPECT_EQ(ReadOver(casting, Body().u8(5).u8(1).u16(300).u8(2).u32(1500).u16(10).u16(20).bytes), 13);
    EXPECT_EQ(casting.m_uiSkillID, 300);
    EXPECT_EQ(casting.m_uTargetPointX, 10);
    EXPECT_EQ(casting.m_uTargetPointY, 20);

    CSnapShotPlayerData p;
    // One bit stands for each decoration, 0 to 15. An index outside that range answers false even
    // with all bits set.
    p.m_uDecorationShow = 0xFFFF;
    EXPECT_TRUE(p.GetDecorationShow(15));
    EXPECT_FALSE(p.GetDecorationShow(16));
    EXPECT_FALSE(p.GetDecorationShow(-1));
    p.m_uDecorationShow = 1 << 3;
    EXPECT_TRUE(p.GetDecorationShow(3));
    EXPECT_FALSE(p.GetDecorationShow(2));
}

TEST(RecordWire, VisualListEndsAtMarkOrData) {
    SCharVisual v;
    // Flag 03, then 01, then one short entry: slot 05 00, item id 0A 00 00 00 and boost level 07.
    // The 16 00 in the place of a next slot number is the end mark; it is consumed, and AA is
    // left.
    EXPECT_EQ(ReadOver(v, {0x03, 0x01, 0x05, 0x00, 0x0A, 0x00, 0x00, 0x00, 0x07, 0x16, 0x00, 0xAA}), 11);
    EXPECT_EQ(v.uShowFlag, 3);
    for (int i = 0; i < SCharVisual::kSlots; ++i) EXPECT_EQ(v.equip[i].has_value(), i == 5) << i;
    EXPECT_EQ(v.equip[5]->stBaseInfo.ustItemID, 10u);
    EXPECT_EQ(v.equip[5]->uData.stEquipData.uBoostLvl, 7);
    EXPECT_EQ(v.equip[5]->m_ItemOrginType, eBagTypeMax);

    SCharVisual empty;
    EXPECT_EQ(ReadOver(empty, {0x00, 0x00, 0x16, 0x00}), 4);
    SCharVisual cut;
    EXPECT_EQ(ReadOver(cut, {0x02}), 1);
    for (const auto& slot : cut.equip) EXPECT_FALSE(slot);

    // The full form round-trips through the writer.
    SCharVisual full;
    full.uShowFlag = 1;
    full.equip[2].emplace().stBaseInfo.ustItemID = 77;
    full.equip[2]->uData.stEquipData.stRandAttr[5].uAttrID = 9;
    B bytes = Encode(full);
    // Written without the short-form argument, a whole 87-byte item follows its slot number,
    // between 2 leading bytes and the 2-byte end mark. That is how stRandAttr[5] survives this
    // trip, while the short entry above has room only for id and boost level.
    EXPECT_EQ(bytes.size(), 2u + 2 + 87 + 2);
    SCharVisual back;
    EXPECT_EQ(ReadOver(back, bytes), static_cast<int32_t>(bytes.size()));
    ASSERT_TRUE(back.equip[2]);
    EXPECT_EQ(back.equip[2]->stBaseInfo.ustItemID, 77u);
    EXPECT_EQ(back.equip[2]->uData.stEquipData.stRandAttr[5].uAttrID, 9);
}

TEST(RecordWire, LoginAndEquipmentRecords) {
    MsgAllowConnectBattleServer grant;
    B addr = {'1', '0', '.', '0', '.', '0', '.', '1', '2'};
    // The address is a fixed block of 32 bytes, zero-filled behind the text, and ServerAddress()
    // gives the part before the zeros. The 10-byte body further down cannot fill the block, and
    // the result is then no address rather than a cut one.
    addr.resize(32, 0);
    ReadOver(grant, Body().raw(addr).u16(7001).u32(0xDEADBEEF).bytes);
    EXPECT_EQ(grant.ServerAddress(), "10.0.0.12");
    EXPECT_EQ(grant.uServerPort, 7001);
    EXPECT_EQ(grant.uSecretKey, 0xDEADBEEFu);
    MsgAllowConnectBattleServer shortGrant;
    ReadOver(shortGrant, B(10, '1'));
    EXPECT_FALSE(shortGrant.ServerAddress());

    MsgALLEquip all;
    SItemData item;
    SArtifactItemInfo art;
    item.uItemID = 5;
    art.slots[2].skill_id = 12;
    B one = Encode(item), two = Encode(art);
    B body;
    // The count is not in the body but handed in by the caller, and it applies to both lists:
    // first 2 items of 23 bytes, then 2 artifacts of 28, 102 bytes.
    for (int i = 0; i < 2; ++i) body.insert(body.end(), one.begin(), one.end());
    for (int i = 0; i < 2; ++i) body.insert(body.end(), two.begin(), two.end());
    EXPECT_EQ(ReadOver(all, body, 2), static_cast<int32_t>(body.size()));
    ASSERT_EQ(all.equips.size(), 2u);
    ASSERT_EQ(all.artifacts.size(), 2u);
    EXPECT_EQ(all.equips[1].uItemID, 5);
    EXPECT_EQ(all.artifacts[1].slots[2].skill_id, 12);
    MsgALLEquip zero;
    EXPECT_EQ(ReadOver(zero, body, 0), 0);
    EXPECT_TRUE(zero.equips.empty());

    ArtifactSlot slot;
    slot.skill_id = 12;
    EXPECT_TRUE(slot.Valid());
    EXPECT_FALSE(slot.ValidValue());
    slot.Reset();
    EXPECT_FALSE(slot.Valid());

    STPosition pos;
    // Here x precedes y, unlike in the movement records: 00 00 80 3F is 1.0 and 00 00 00 40 is
    // 2.0.
    ReadOver(pos, {0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x80, 0x3F, 0x00, 0x00, 0x00, 0x40});
    EXPECT_EQ(pos._mapid, 1u);
    EXPECT_FLOAT_EQ(pos._posx, 1.0f);
    EXPECT_FLOAT_EQ(pos._posy, 2.0f);

    STBaseInfo baseInfo;
    // Two 16-bit numbers share the field: 327683 = 5 * 65536 + 3.
    baseInfo.m_uiHeadPic = 327683;
    EXPECT_EQ(baseInfo.m_uiHeadPic >> 16, 5u);
    EXPECT_EQ(baseInfo.m_uiHeadPic & 0xFFFF, 3u);
    baseInfo.m_uExtraDataSize = 250;  // above the block: only its 100 bytes
    EXPECT_EQ(baseInfo.ExtraDataInUse()->size(), 100u);
    baseInfo.m_uExtraDataSize = 4;
    EXPECT_EQ(baseInfo.ExtraDataInUse()->size(), 4u);
    baseInfo.m_szExtraData.reset();
    EXPECT_FALSE(baseInfo.ExtraDataInUse());
}

// An exhausted body is no failure: numbers stay 0, flags false and texts empty. Fixed blocks are
// left unset instead, so code that uses them has to test for their presence.
TEST(RecordWire, EmptyBodiesReadAsDefaults) {
    MsgAckEnterWorld ack;
    EXPECT_EQ(ReadOver(ack, {}), 0);
    EXPECT_FALSE(ack.bSuccess);
    EXPECT_EQ(ack.uServerTime, 0u);
    EXPECT_FALSE(ack.m_PlayerInfo.m_BaseInfo.m_szPlayerName);  // fixed blocks absent
    EXPECT_FALSE(ack.m_PlayerInfo.m_BaseInfo.m_szExtraData);
    CSnapShotBaseData base;
    ReadOver(base, {});
    EXPECT_EQ(base.m_strName, "");
}

// Some names share a number, such as the two at 27100. Dispatch by number cannot tell them apart,
// and a switch with both as cases does not compile.
TEST(RecordWire, EnumerationNamesTheTypes) {
    EXPECT_EQ(MSG_EXITMYSIGHT, 1021);
    EXPECT_EQ(MSG_S2C_NOTIFY_PLAYER_MOVE_LIST, 27105);
    EXPECT_EQ(MSG_DUPLICATE_END, 27100);
    EXPECT_EQ(MSG_TUTORIAL_END, 27100);
    EXPECT_EQ(MSG_S2C_SYNCPUNISHLOGINFO, 0);
    EXPECT_EQ(MSG_UNLOCK_MONEY, MSG_S2C_NOTIFY_ITEM_ADD);
}

}  // namespace

namespace {

// The pieces are written in the order in which SightSnapshot reads a player: base record, player
// record, short visual list, counted status list, skill step. Nothing marks where a piece begins,
// so a change of order or size in one upsets all that follow.
TEST(RecordWire, PlayerSnapshotSequence) {
    WriteSteamBuff* w = WriteSteamBuff::Get();
    CSnapShotBaseData base;
    base.m_uType = eCharType_Player | eCharType_Fighter;
    base.m_strName = "hero";
    base.WriteToByteStreamBuff(*w);
    CSnapShotPlayerData player;
    player.m_unHP = 900, player.m_uProfession = 105, player.m_uFogViewRange = 12,
    player.m_uDecorationShow = 5;
    player.WriteToByteStreamBuff(*w);
    SCharVisual look;
    look.uShowFlag = 2;
    look.equip[7].emplace().stBaseInfo.ustItemID = 4001;
    look.WriteToByteStreamBuff(*w, true);
    w->AddUInt16(1);
    w->AddUInt32(3001);
    CSnapShotSingleBuf status;
    status.ucLevel = 2, status.uLastTime = 1500;
    status.WriteToByteStreamBuff(*w);
    w->AddUInt8(4);  // a skill step without a skill
    B body = *w->ToArray();
    w->Close();

    SightSnapshot s;
    ReadSteamBuff reader(MakeBytes(body));
    ASSERT_TRUE(s.ReadFromByteStreamBuff(MSG_PLAYER_ENTERMYSIGHT, reader));
    EXPECT_EQ(reader.ReadPosition(), static_cast<int32_t>(body.size()));
    EXPECT_TRUE(s.hasPlayer);
    EXPECT_EQ(s.base.m_strName, "hero");
    EXPECT_EQ(s.player.m_unHP, 900u);
    EXPECT_EQ(s.player.m_uProfession, 105);
    EXPECT_EQ(s.player.m_uFogViewRange, 12);
    EXPECT_TRUE(s.player.GetDecorationShow(2));
    ASSERT_TRUE(s.equip.m_cEquip.equip[7]);
    EXPECT_EQ(s.equip.m_cEquip.equip[7]->stBaseInfo.ustItemID, 4001u);
    EXPECT_EQ(s.buffers.m_mapBuffer.at(3001).GetLastTime(), 1500u);
    EXPECT_EQ(s.skill.m_uiDoSkillStep, 4);
    EXPECT_FALSE(SightSnapshot().ReadFromByteStreamBuff(MSG_EXITMYSIGHT, reader));
}

TEST(RecordWire, BattleBoardIsReadRowByRow) {
    Body b;
    // Row i lands in [i / 8][i % 8], so [2][3] is row 19 with hero 119. Each row has two texts,
    // then 4 + 2 + 72 = 78 bytes. The texts vary in length, so a row can only be found by reading
    // those before it.
    for (uint32_t i = 0; i < 64; ++i) {
        b.text("p" + std::to_string(i)).text("");
        b.u32(i + 1).u16(static_cast<uint16_t>(100 + i)).raw(B(78 - 6, 0));
    }
    for (uint16_t k = 0; k < 8; ++k) b.u16(k);
    for (uint32_t k = 0; k < 8; ++k) b.u32(1000 + k);
    auto board = std::make_unique<MsgS2CNotifyAthBattleInfo>();
    EXPECT_EQ(ReadOver(*board, b.bytes), static_cast<int32_t>(b.bytes.size()));
    EXPECT_EQ(board->m_info[0][7]._uPlayerID, 8u);
    EXPECT_EQ(board->m_info[1][0]._uPlayerID, 9u);
    EXPECT_EQ(board->m_info[7][7]._szName, "p63");
    EXPECT_EQ(board->m_info[7][7]._szGuildName, "");
    EXPECT_EQ(board->m_info[2][3]._HeroID, 100 + 19);
    EXPECT_EQ(board->m_sideKill[7], 7);
    EXPECT_EQ(board->m_battlesocer[0], 1000u);
}

}  // namespace
