#pragma once
// Skill records of the battle server: the three wrappers of protocol-buffers payloads (read on
// the receive thread, the payload decoded before queueing), cool-down, cut-off, pre-fire and
// damage records, and the body records without a message type of their own.
#include <cstdint>
#include <memory>
#include <optional>

#include "net/RecordWire.h"

namespace google::protobuf {
class MessageLite;
}
class ReadSteamBuff;

// 11005 and 11042: a 2-byte length, then an SSkillReply.
class MsgSkillReply {
public:
    enum eDealType { eOnlyAction = 0, eOnlyBalance = 1, eDealBoth = 2, eCoolDown = 3 };
    enum eEffectFlag {
        eEffect_Miss = 1,
        eEffect_AddOn = 2,
        eEffect_Luck = 4,
        eEffect_GodHit = 8,
        eEffect_Critical = 16,
        eEffect_ComboHits = 32,
        eEffect_FatalHit = 64,
        eEffect_FlipSender = 128,
        eEffect_FlipInitiator = 256,
        eEffect_MagicCritical = 512,
    };
    enum eErrorInf {
        eEr_Success = 0,
        eEr_ActionCut = 1,
        eEr_Collection = 2,
        eEr_BagFull = 3,
        eEr_NoCollectionItem = 4,
        eEr_CollectionItemLackHP = 5,
        eEr_CollectMonsterDead = 6,
        eEr_SkillCantRelease = 7,
        eEr_Not_enough_Level = 8,
        eEr_Not_exist = 9,
        eEr_Map_cant_ride = 10,
        eEr_Not_enough_MP = 100,
        eEr_Not_enough_XP = 101,
        eEr_HP_is_full = 102,
        eEr_Cool_down_pub = 103,
        eEr_Cool_down_skill = 104,
        eEr_Cool_Ban_skill = 105,
        eEr_Single_sword = 106,
        eEr_Double_sword = 107,
        eEr_Shield = 108,
        eEr_Single_stick = 109,
        eEr_Double_stick = 110,
        eEr_IsRideOn = 111,
        eEr_IsTransform = 112,
        eEr_IsFaint = 113,
        eEr_IsInvincibility = 114,
        eEr_IsOnSales = 115,
        eEr_HavenotTool = 116,
        eEr_FullBag = 117,
        eEr_TwoHandBlade = 118,
        eEr_IsDagger = 119,
        eEr_Is_myself = 200,
        eEr_Range_error = 201,
        eEr_Digreed_error = 202,
        eEr_IsFaceToFace = 203,
        eEr_Is_baby = 204,
        eEr_Is_friend = 205,
        eEr_Is_family = 206,
        eEr_Is_guild = 207,
        eEr_Is_lover = 208,
        eEr_Is_brother = 209,
        eEr_Is_Deadman = 210,
        eEr_Is_Player = 211,
        eEr_Is_NPC = 212,
        eEr_Is_coppermine = 213,
        eEr_Is_drag = 214,
        eEr_Is_wood = 215,
        eEr_Is_fried = 216,
        eEr_Is_myhost = 217,
        eEr_Is_monster = 218,
        eEr_Enemy = 219,
        eEr_TargetInvincibility = 220,
        eEr_PosCantMove = 221,
        eEr_Not_enough_Energy = 222,
        eEr_Not_enough_Dander = 223,
        eEr_Not_enough_DanderEx = 224,
    };
    virtual ~MsgSkillReply() = default;
    uint16_t nBufferLen = 0;
    std::optional<Bytes> szBuffer;  // absent for length 0 or a length past the end
    virtual void ReadFromByteStreamBuff(ByteStreamBuff& b) {
        nBufferLen = b.Read_uShort();
        szBuffer = b.Read_Bytes(nBufferLen);
    }
};

// 11007: a 1-byte length, then an SStatusNotice.
class MsgStatusNotice {
public:
    virtual ~MsgStatusNotice() = default;
    uint8_t nBufferLen = 0;
    std::optional<Bytes> szBuffer;
    virtual void ReadFromByteStreamBuff(ByteStreamBuff& b) {
        nBufferLen = b.Read_Byte();
        szBuffer = b.Read_Bytes(nBufferLen);
    }
};

// 11033: a 1-byte length, then an SSkillPreFire.
class MsgSkillPreFire {
public:
    virtual ~MsgSkillPreFire() = default;
    uint8_t nBufferLen = 0;
    std::optional<Bytes> szBuffer;
    virtual void ReadFromByteStreamBuff(ByteStreamBuff& b) {
        nBufferLen = b.Read_Byte();
        szBuffer = b.Read_Bytes(nBufferLen);
    }
};

// The receive thread's decoder of the three wrappers (installed as NetHooks::DecodeBattleProto):
// reads the wrapper and decodes its payload with the model. None when the type is not one of
// them or the payload is absent; a payload that does not decode throws (a receive failure).
std::shared_ptr<google::protobuf::MessageLite> DecodeBattleProto(int type, ReadSteamBuff& reader);
// Installs the decoder on the connections' hook (idempotent).
void InstallBattleProtoDecoder();

class MsgSkillNotifyColdDownState {
public:
    virtual ~MsgSkillNotifyColdDownState() = default;
    uint32_t uiPlayerID = 0;
    uint8_t uiState = 0;
    uint8_t uiShowIndex = 0;
    GC_WIRE_VIRTUAL(uiPlayerID, uiState, uiShowIndex)
};

class MsgSkillCutOff {
public:
    virtual ~MsgSkillCutOff() = default;
    uint16_t usSkillID = 0;
    uint8_t ucReason = 0;
    uint32_t uiPlayerID = 0;  // the header id names the unit
    uint32_t uAttackID = 0;
    GC_WIRE_VIRTUAL(usSkillID, ucReason, uiPlayerID, uAttackID)
};

class MsgSkillPreFireBreak {
public:
    uint16_t _skillid = 0;
    GC_WIRE(_skillid)
};

// x first in this record.
class MsgSimpleMonsterPreFire {
public:
    int8_t nDirX = 0;
    int8_t nDirY = 0;
    GC_WIRE(nDirX, nDirY)
};

// A plain value record.
struct MsgShowDamage {
    uint32_t uiTargetID = 0;
    uint8_t uiDamangeType = 0;
    int32_t iDamange = 0;
    uint16_t uiSkillID = 0;
    uint8_t uiSkillLevel = 0;
    uint32_t uiEffectFlag = 0;
    uint32_t ID = 0;
    GC_WIRE(uiTargetID, uiDamangeType, iDamange, uiSkillID, uiSkillLevel, uiEffectFlag, ID)
};

// Body records without a message type of their own.
class MsgS2CNotifySummonerSkill {
public:
    uint16_t _summonerskillid0 = 0;
    uint16_t _summonerskillid1 = 0;
    GC_WIRE(_summonerskillid0, _summonerskillid1)
};

class MsgSkillAddParameter {
public:
    uint16_t _skillid = 0;
    uint8_t _skilllevel = 0;
    uint8_t _parametertype = 0;
    int32_t _parametervalue = 0;
    GC_WIRE(_skillid, _skilllevel, _parametertype, _parametervalue)
};

class MsgSkillDelParameter {
public:
    uint16_t _skillid = 0;
    uint8_t _skilllevel = 0;
    uint8_t _parametertype = 0;
    GC_WIRE(_skillid, _skilllevel, _parametertype)
};

class MsgEquipSkillTryForResult {
public:
    uint8_t ucEquipPart = 0;
    GC_WIRE(ucEquipPart)
};

class MsgSkillLearnReply {
public:
    enum eLearnOrForgetType : uint8_t { eLearnNULL = 0, eLearnSkill = 1, eForgetSkill = 2, eEquipSkill = 3 };
    enum eErrorResult : uint8_t {
        eLearnSkill_Success = 0,
        eLearnSkill_NotEnoughLevel = 1,
        eLearnSkill_NotEnoughMoney = 2,
        eLearnSkill_NotEnoughExp = 3,
    };
    uint8_t ucLearnOrForget = 0;
    uint8_t ucResult = 0;
    uint16_t usHeroID = 0;
    uint16_t usSKillID = 0;
    uint16_t usLevel = 0;
    uint32_t uPlayerID = 0;
    GC_WIRE(ucLearnOrForget, ucResult, usHeroID, usSKillID, usLevel, uPlayerID)
};

class MsgSkillStartColdDown {
public:
    uint16_t uiSkillID = 0;
    uint8_t uiSkillLevel = 0;
    uint32_t uiColdDownTime = 0;
    uint32_t uiPlayerID = 0;
    GC_WIRE(uiSkillID, uiSkillLevel, uiColdDownTime, uiPlayerID)
};

class MsgSkillUpdateColdDown {
public:
    enum eUpdateColdDownType : uint8_t {
        eUpdateColdDown_Clear = 0,
        eUpdateColdDown_Modify = 1,
        eUpdateColdDown_Update = 2,
        eUpdateColdDown_Set = 3,
    };
    uint16_t uiSkillID = 0;
    uint8_t uiUpdateType = 0;
    int32_t iValue = 0;
    GC_WIRE(uiSkillID, uiUpdateType, iValue)
};
