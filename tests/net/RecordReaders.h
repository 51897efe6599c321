/*
 * Builds one table that lets tests treat many record types alike, as a name, a read function and
 * two layout facts. The templates adapt a record type to that shape: one reads a body into a new
 * record, the others ask a default record for its size and whether its layout is fixed, with
 * fallbacks for types that cannot answer. A macro joins these into an entry, and the table is
 * built on first use and then shared.
 */
#pragma once
// Every message-record reader, by name, for the table-driven record tests and the records fuzz
// target: how to read one body, and the body size of the fixed-layout records.
#include <cstdint>
#include <memory>
#include <vector>

#include "net/CSnapShotRecords.h"
#include "net/MsgBattleRecords.h"
#include "net/MsgCatalogueLists.h"
#include "net/MsgLoginRecords.h"
#include "net/MsgMoveRecords.h"
#include "net/MsgSkillRecords.h"
#include "net/MsgTimeRecords.h"

namespace recordtest {

struct RecordReader {
    // Points to a string literal, so it is never freed.
    const char* name;
    // A plain function pointer: a template instance or a lambda without captures fits, a capturing
    // lambda does not.
    void (*read)(ByteStreamBuff&);
    int32_t wireSize;  // body bytes of a default record; -1 for records without a wire list
    bool fixed;        // a fixed layout (no texts, counts or conditions)
};

// Reads into a fresh heap record and discards it, so a caller sees only how far the buffer moved
// or what was thrown. The record is freed even if the read throws. R needs a default constructor
// and a read method callable with the buffer alone.
template <class R>
void ReadOne(ByteStreamBuff& b) {
    auto r = std::make_unique<R>();
    r->ReadFromByteStreamBuff(b);
}

template <class R>
int32_t SizeOf() {
    // Decided at compile time: if R has no WireSize, the call to it is discarded and the type
    // still compiles, with -1 as its size.
    if constexpr (requires(R & r) { r.WireSize(); })
        return std::make_unique<R>()->WireSize();
    else
        return -1;
}

// Works like SizeOf. A type that cannot say whether its layout is fixed counts as not fixed, so
// code that relies on a set size leaves it out.
template <class R>
bool FixedOf() {
    if constexpr (requires(R & r) { r.WireIsFixed(); })
        return std::make_unique<R>()->WireIsFixed();
    else
        return false;
}

// The values are positional and must follow the field order of RecordReader: name, read, wireSize,
// fixed. The name is the spelling of the type, so GC_READER(MsgStopMove) is listed as
// "MsgStopMove".
#define GC_READER(R)                                     \
    RecordReader {                                       \
#R, &ReadOne < R>, SizeOf < R>(), FixedOf < R>() \
    }

inline const std::vector<RecordReader>& AllRecordReaders() {
    // Built once, at the first call, which also creates default records to fill in the sizes.
    // Records whose read method needs an extra argument do not fit ReadOne, so they are written
    // out by hand, with one entry per argument value and that value in the name: MsgALLEquip with
    // 6 and 8, SightSnapshot with 1050, 1051 and 1052. Those entries state -1 and false
    // themselves.
    static const std::vector<RecordReader> all = {
        GC_READER(MsgPlayerVerifyPos),
        GC_READER(MsgAIMovingStatus),
        GC_READER(MsgPlayerInstantMove),
        GC_READER(MsgNotifyPlayerMoveList),
        GC_READER(MsgStopMove),
        GC_READER(MsgChangeDir),
        GC_READER(MsgPlayerAssaultSyncPos),
        GC_READER(MsgChangeDirLimited),
        GC_READER(MsgUnPlayerMovingToPos),
        GC_READER(MsgUnPlayerMovingVerifyPos),
        GC_READER(MsgNotifyPlayerStop),
        GC_READER(MsgViewRangeChanged),
        GC_READER(MsgViewIgnoreShelterChanged),
        GC_READER(MsgBulletSyncPos),
        GC_READER(MsgBulletSyncDir),
        GC_READER(MsgSawSomeoneDead),
        GC_READER(MsgDisplayPlayerView),
        GC_READER(MsgBulletNotifyCollideCollectTarID),
        GC_READER(MsgStageAddVVObj),
        GC_READER(MsgStageUpdateVVObj),
        GC_READER(MsgStageDeleteVVObj),
        GC_READER(MsgSetMask),
        GC_READER(MsgSetMaskEx),
        GC_READER(MsgAthGameOver),
        GC_READER(MsgSkillReply),
        GC_READER(MsgStatusNotice),
        GC_READER(MsgSkillPreFire),
        GC_READER(MsgSkillNotifyColdDownState),
        GC_READER(MsgSkillCutOff),
        GC_READER(MsgSkillPreFireBreak),
        GC_READER(MsgSimpleMonsterPreFire),
        GC_READER(MsgShowDamage),
        GC_READER(MsgS2CNotifyAthBattleInfo),
        GC_READER(MsgS2CChoiceSummonerSkill),
        GC_READER(MsgChangeDecorationView),
        GC_READER(MsgStageUpdateMask),
        GC_READER(MsgPlayerStopAck),
        GC_READER(MsgS2CDuplicateDungeonCandidate),
        GC_READER(MsgSmcAckPing),
        GC_READER(MsgCmsReqPing),
        GC_READER(MsgSynchronisedTime),
        GC_READER(MsgS2CNotifySummonerSkill),
        GC_READER(MsgSkillAddParameter),
        GC_READER(MsgSkillDelParameter),
        GC_READER(MsgEquipSkillTryForResult),
        GC_READER(MsgSkillLearnReply),
        GC_READER(MsgSkillStartColdDown),
        GC_READER(MsgSkillUpdateColdDown),
        GC_READER(MsgAckEnterWorld),
        GC_READER(MsgAckCreateChar),
        GC_READER(MsgChangeMap),
        GC_READER(MsgAllowConnectBattleServer),
        GC_READER(MsgEquipChanged2),
        RecordReader{"MsgALLEquip(6)", [](ByteStreamBuff& b) { MsgALLEquip().ReadFromByteStreamBuff(b, 6); },
                     -1, false},
        RecordReader{"MsgALLEquip(8)", [](ByteStreamBuff& b) { MsgALLEquip().ReadFromByteStreamBuff(b, 8); },
                     -1, false},
        GC_READER(MsgEnterWorld),
        GC_READER(MsgCreateChar),
        GC_READER(MsgReqConnectBattleServer),
        GC_READER(MsgAckConnectBattleServer),
        GC_READER(MsgChangeClientPreMove),
        GC_READER(STPlayerInfo),
        GC_READER(STRoleInfo),
        GC_READER(STDBRoleInfo),
        GC_READER(SItemData),
        GC_READER(SArtifactItemInfo),
        GC_READER(SCharItemData),
        GC_READER(SCharVisual),
        GC_READER(CSnapShotBaseData),
        GC_READER(CSnapShotMonsterData),
        GC_READER(CSnapShotPlayerData),
        GC_READER(CSnapShotBulletData),
        GC_READER(CSnapShotNpcData),
        GC_READER(CSnapShotEquipData),
        GC_READER(CSnapShotBufferData),
        GC_READER(CSnapShotPlayerSkillData),
        RecordReader{
            "SightSnapshot(1050)",
            [](ByteStreamBuff& b) { std::make_unique<SightSnapshot>()->ReadFromByteStreamBuff(1050, b); }, -1,
            false},
        RecordReader{
            "SightSnapshot(1051)",
            [](ByteStreamBuff& b) { std::make_unique<SightSnapshot>()->ReadFromByteStreamBuff(1051, b); }, -1,
            false},
        RecordReader{
            "SightSnapshot(1052)",
            [](ByteStreamBuff& b) { std::make_unique<SightSnapshot>()->ReadFromByteStreamBuff(1052, b); }, -1,
            false},
    };
    // Callers share this one table by reference and cannot change it.
    return all;
}

#undef GC_READER

}  // namespace recordtest
