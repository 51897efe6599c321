/*
 * Describes the bodies of combat, skill, movement, pet and hero selection messages as plain data,
 * with no logic beyond packing a map cell into a cast target. Each body is spelled out by a
 * GC_WIRE list whose order is the order on the wire, so moving, widening or dropping a field
 * shifts what follows and has to match the other end. A nested type with a list of its own, such
 * as IntonateTarget or a hero slot, enters an outer list as one name. Messages without a body take
 * one line through GC_EMPTY_RECORD. Ranges are not checked here.
 */
#pragma once
// Catalogue records of the older combat, skill, movement and room protocol. No native code builds
// or reads them; the scripts handle these messages by buffer id. Each creation sets the message
// type and the packed size. The NPC list, the debug move list and the dungeon candidates are in
// net/MsgCatalogueLists.h.
#include <array>
#include <cstdint>
#include <string>

#include "net/Msg.h"
#include "net/MsgMoveRecords.h"
#include "net/RecordWire.h"
#include "net/enumProtocalCommand.h"

class MsgAckAttack : public Msg {
public:
    GC_HEADER_RECORD(MsgAckAttack, MSG_ACKATTACK)
    uint32_t dwState = 0;
    // These are signed single bytes, so each holds -128 to 127; an HP loss of 200 would come back
    // as -56.
    int8_t x = 0, y = 0, stWhichSkill = 0, stHPDec = 0, stExpInc = 0, stBeatBackTargetX = 0,
           stBeatBackTargetY = 0, stAttackerX = 0, stAttackerY = 0, stAttackerHand = 0;
    GC_WIRE(dwState, x, y, stWhichSkill, stHPDec, stExpInc, stBeatBackTargetX, stBeatBackTargetY, stAttackerX,
            stAttackerY, stAttackerHand)
};

class MsgQueryAttack2 : public Msg {
public:
    // Has no wire list of its own, so the record below has to name the three floats one by one.
    struct VECTOR3 {
        float x = 0.0f, y = 0.0f, z = 0.0f;
    };
    GC_HEADER_RECORD(MsgQueryAttack2, MSG_QUERYATT2)
    bool bCharTarget = false;
    uint32_t stWho = 0;
    VECTOR3 vPos;
    int8_t chSkillCount = 0, stSkill = 0, stSkillLevel = 0;
    GC_WIRE(bCharTarget, stWho, vPos.x, vPos.y, vPos.z, chSkillCount, stSkill, stSkillLevel)
};

class MsgAckQueryAttack2 : public Msg {
public:
    // A fresh answer starts as AckQueryAttack2Fail, so code that grants the query has to set Msgid
    // to 0.
    enum : int8_t { AckQueryAttack2Ok = 0, AckQueryAttack2Fail = 1 };
    GC_HEADER_RECORD(MsgAckQueryAttack2, MSG_ACKQUERYATT2)
    int8_t Msgid = AckQueryAttack2Fail;
    GC_WIRE(Msgid)
};

class MsgCharacterLevelup : public Msg {
public:
    GC_HEADER_RECORD(MsgCharacterLevelup, MSG_CHARLEVELUP)
    uint16_t ustNewLevel = 0;
    GC_WIRE(ustNewLevel)
};

// The target of a cast: a unit id, or a map cell held in the same four bytes (x in the first
// byte, y in the second).
class IntonateTarget {
public:
    struct Pos {
        int8_t x = 0, y = 0;
    };
    // Both readings share this field: storing a unit id discards the cell and the other way round,
    // and nothing here records which of the two was stored.
    uint32_t ustTargetID = 0;
    // Takes the low byte as x and the next one as y and ignores the upper two, so a unit id yields
    // a meaningless cell and not an error. The cast back to int8_t restores the sign: 0x0000FF03
    // gives x = 3, y = -1.
    Pos pos() const {
        return {static_cast<int8_t>(ustTargetID & 0xFF), static_cast<int8_t>((ustTargetID >> 8) & 0xFF)};
    }
    // Goes through uint8_t before widening, because a negative int8_t widened directly would set
    // all the upper bits and overwrite the other coordinate. SetPos(3, -1) turns y into 0xFF,
    // shifts it to 0xFF00 and stores 0x0000FF03; the upper two bytes end up zero.
    void SetPos(int8_t x, int8_t y) {
        ustTargetID = static_cast<uint32_t>(static_cast<uint8_t>(x)) |
                      static_cast<uint32_t>(static_cast<uint8_t>(y)) << 8;
    }
    GC_WIRE(ustTargetID)
};

class Msg_IntonateStart : public Msg {
public:
    GC_HEADER_RECORD(Msg_IntonateStart, MSG_INTONATESTART)
    uint16_t ustSkillID = 0;
    int8_t cSkillLevel = 0;
    // Goes out ahead of the target, so a reader has the flag before the four bytes that can be an
    // id or a cell.
    bool bCharTarget = false;
    IntonateTarget target;
    GC_WIRE(ustSkillID, cSkillLevel, bCharTarget, target)
};

// Unlike Msg_IntonateStart, this record has no bCharTarget, so it does not say whether the target
// is an id or a cell; the reader must know that from elsewhere. The level is unsigned here and
// signed in the start record, which matters above 127.
class Msg_IntonateEnd : public Msg {
public:
    GC_HEADER_RECORD(Msg_IntonateEnd, MSG_INTONATEEND)
    uint16_t ustSkillID = 0;
    uint8_t ustSkillLevel = 0;
    uint32_t dwEmissionFlyTime = 0;
    IntonateTarget target;
    GC_WIRE(ustSkillID, ustSkillLevel, dwEmissionFlyTime, target)
};

GC_EMPTY_RECORD(Msg_ReqCancelSkill, MSG_REQCANCELSKILL)

class Msg_SkillCanceld : public Msg {
public:
    // The numbers travel as they are, so an existing one must not be shifted or reused. stReason
    // starts at 0, which is reason_unknown.
    enum : int8_t {
        reason_unknown = 0,
        reason_invalidtarget = 1,
        reason_cannotuseskill = 2,
        reason_targetoutofrange = 3,
        reason_invalidskill = 4,
    };
    GC_HEADER_RECORD(Msg_SkillCanceld, MSG_SKILLCANCELD)
    int8_t stReason = 0;
    GC_WIRE(stReason)
};

class Msg_SkillStatus : public Msg {
public:
    // cSkillStatusType starts as skillstatus_intonate, so a hold has to be set explicitly.
    enum : int8_t { skillstatus_intonate = 0, skillstatus_hold = 1 };
    GC_HEADER_RECORD(Msg_SkillStatus, MSG_SKILLSTATUS)
    int8_t cSkillStatusType = 0, cPercent = 0;
    uint16_t ustSkillID = 0;
    int8_t cSkillLevel = 0;
    GC_WIRE(cSkillStatusType, cPercent, ustSkillID, cSkillLevel)
};

GC_EMPTY_RECORD(Msg_HoldSkillEnd, MSG_HOLDSKILLEND)

class Msg_Skill_BeginColdDown : public Msg {
public:
    GC_HEADER_RECORD(Msg_Skill_BeginColdDown, MSG_SKILL_BEGINCOLDDOWN)
    uint16_t ustSkillID = 0;
    uint8_t ustSkillLevel = 0;
    GC_WIRE(ustSkillID, ustSkillLevel)
};

class Msg_Team_PlayerInfo : public Msg {
public:
    GC_HEADER_RECORD(Msg_Team_PlayerInfo, MSG_TEAM_PLAYERINFO)
    int32_t nHp = 0, nHpMax = 0, nMp = 0, nMpMax = 0;
    // While the four values above are 32 bits wide, stLvl, stManiple, x and y are signed bytes
    // that stop at 127.
    int8_t stLvl = 0, stManiple = 0;
    uint32_t dwMapID = 0;
    int8_t x = 0, y = 0;
    bool bHeader2 = false, bHeader = false;
    uint8_t Profession = 0;
    // bHeader2 goes out before bHeader; swapping them would keep the size and exchange the two
    // flags without any sign of an error.
    GC_WIRE(nHp, nHpMax, nMp, nMpMax, stLvl, stManiple, dwMapID, x, y, bHeader2, bHeader, Profession)
};

class MsgTeachSkill : public Msg {
public:
    // The whole 64-slot array goes out whatever nNum says, and nNum follows it, so the body is 65
    // bytes and a reader learns the count only after the slots. Changing MAXSKILL changes the
    // message size, and above 127 a full count would no longer fit nNum.
    static constexpr int32_t MAXSKILL = 64;
    GC_HEADER_RECORD(MsgTeachSkill, MSG_TEACHSKILL)
    std::array<int8_t, MAXSKILL> nId{};
    int8_t nNum = 0;
    GC_WIRE(nId, nNum)
};

// The skill id is one signed byte here, while the cast records use a uint16_t; an id of 300 fits
// there but not here.
class MsgLearnSkill : public Msg {
public:
    GC_HEADER_RECORD(MsgLearnSkill, MSG_LEARNSKILL)
    int8_t stSkillId = 0;
    GC_WIRE(stSkillId)
};

GC_EMPTY_RECORD(MsgQueryMapNpcList, MSG_QUERYMAPNPCLIST)
GC_EMPTY_RECORD(MsgPopMapNpcList, MSG_POPMAPNPCLIST)

class MsgChangeFightState : public Msg {
public:
    GC_HEADER_RECORD(MsgChangeFightState, MSG_CHANGE_FIGHTSTATE)
    bool bFight = false;
    uint32_t playerId = 0;
    GC_WIRE(bFight, playerId)
};

GC_EMPTY_RECORD(MsgAttackLockTarget, MSG_ATTACKLOCKTARGET)

class MsgNpcPlayAnim : public Msg {
public:
    // Both names are packed with this limit, so it belongs to the wire layout and can change only
    // together with the other end.
    static constexpr int32_t eActionNameLength = 32;
    GC_HEADER_RECORD(MsgNpcPlayAnim, MSG_NPCPLAYANIM)
    int32_t nNpcId = 0;
    std::string szActionName, szEndActionName;
    int32_t nLoopTimes = 0;
    GC_WIRE(nNpcId, Text(szActionName, eActionNameLength), Text(szEndActionName, eActionNameLength),
            nLoopTimes)
};

class MsgCharSkillLevelup : public Msg {
public:
    // The new level precedes the skill id. Both are 16 bits wide, so a swap would pass any check
    // of the size.
    GC_HEADER_RECORD(MsgCharSkillLevelup, MSG_CHARSKILLLEVELUP)
    uint16_t ustSkillNewLevel = 0, ustSkillID = 0;
    GC_WIRE(ustSkillNewLevel, ustSkillID)
};

// The leap record of message 1,117: its class and field carry no name of their own elsewhere.
class MsgLeap : public Msg {
public:
    static constexpr uint16_t kType = 1117;
    GC_HEADER_RECORD(MsgLeap, kType)
    int8_t stLeapActionID = 0;
    GC_WIRE(stLeapActionID)
};

class MsgUseSkillHintMessage : public Msg {
public:
    // The last real hint is 20; eHintMax is one past it and serves as a bound. shHintId starts at
    // 0, which is already eOutAttackRangeHint, so an unset field reads as a valid hint.
    enum : int8_t {
        eOutAttackRangeHint = 0,
        eUnfaceToTarget = 1,
        eNoEnoughHpToUseSkill = 2,
        eNoEnoughMpToUseSkill = 3,
        eNoEnoughItemToUseSkill = 4,
        eNoEnoughWeaponToUseSkill = 5,
        eCannotUsePassivitySkill = 6,
        eCannotUseSkillInCurStatus = 7,
        eSkillIsInColdDown = 8,
        eBannedPK = 9,
        eServerCannotFindSkill = 10,
        eSkillTargetNotExist = 11,
        eSkillTargetWrong = 12,
        eTargetNumIsZero = 13,
        eCannotUseSkillWhenMounting = 14,
        eCannotUseSkillWhenPrivateShop = 15,
        eCannotUseSkillInSkillAvailable = 16,
        eCannotUseSkillWhenTaskIsnotEmpty = 17,
        eCannotUsePhysicsSkill = 18,
        eCannotUseMagicSkill = 19,
        eCancelSkill = 20,
        eHintMax = 21,
    };
    GC_HEADER_RECORD(MsgUseSkillHintMessage, MSG_USESKILLHINTMESSAGE)
    int8_t shHintId = 0;
    uint32_t TargetID = 0;
    // Skill ids are 32 bits wide here and 16 in the cast records, so code that handles both must
    // not assume one width.
    int32_t nSkillID = 0;
    int8_t shSkillLevel = 0;
    GC_WIRE(shHintId, TargetID, nSkillID, shSkillLevel)
};

GC_EMPTY_RECORD(Msg_IntonateInterrupt, MSG_INTONATEINTERRUPT)
GC_EMPTY_RECORD(MsgCharInfo, MSG_CHARINFO)

class MsgUnPlayerVerifyPos : public Msg {
public:
    GC_HEADER_RECORD(MsgUnPlayerVerifyPos, MSG_UNPLAYERVERIFYPOS)
    SPosition vPos;
    GC_WIRE(vPos)
};

class MsgUnPlayerVerifyPosAndDir : public Msg {
public:
    GC_HEADER_RECORD(MsgUnPlayerVerifyPosAndDir, MSG_UNPLAYERVERIFYPOSANDDIR)
    SPosition vPos, vDir;
    // Position and direction use the same SPosition type, so their order alone tells them apart.
    GC_WIRE(vPos, vDir)
};

GC_EMPTY_RECORD(MsgDrawWeapon, MSG_DRAWWEAPON)
GC_EMPTY_RECORD(MsgDrawInWeapon, MSG_DRAWINWEAPON)

class MsgPetCommand : public Msg {
public:
    // Commands run from 0 to 5, and eCommandMax is the bound. shPetCommandIndex starts as
    // eAttackTarget, so there is no neutral default.
    enum : int8_t {
        eAttackTarget = 0,
        eFollowMe = 1,
        eDismiss = 2,
        eAttackAI = 3,
        eDefendAI = 4,
        eCommandAI = 5,
        eCommandMax = 6,
    };
    GC_HEADER_RECORD(MsgPetCommand, MSG_PETCOMMAND)
    int8_t shPetCommandIndex = 0;
    GC_WIRE(shPetCommandIndex)
};

class MsgReqFlyToMap : public Msg {
public:
    GC_HEADER_RECORD(MsgReqFlyToMap, MSG_REQ_FLYTOMAP)
    uint32_t dwMapId = 0, dwX = 0, dwY = 0;
    // The coordinates are unsigned 32-bit values, unlike the signed bytes of the attack and team
    // records: they can exceed 127 but cannot be negative.
    GC_WIRE(dwMapId, dwX, dwY)
};

class MsgSkillExpForSkill : public Msg {
public:
    GC_HEADER_RECORD(MsgSkillExpForSkill, MSG_SKILLEXPTOSKILL)
    int8_t stSkillId = 0;
    GC_WIRE(stSkillId)
};

class MsgSkillExpUp : public Msg {
public:
    GC_HEADER_RECORD(MsgSkillExpUp, MSG_SKILLEXPUP)
    uint32_t dwSkillExp = 0;
    uint16_t ustSkillID = 0;
    int8_t stSkilllevel = 0;
    GC_WIRE(dwSkillExp, ustSkillID, stSkilllevel)
};

class MsgREQSkillExpForSkillID : public Msg {
public:
    GC_HEADER_RECORD(MsgREQSkillExpForSkillID, MSG_REQ_SKILLEXPFORSKILLID)
    int8_t stSkillId = 0;
    GC_WIRE(stSkillId)
};

GC_EMPTY_RECORD(MsgDisHitch, MSG_DISHITCH)

class Msg_IntonatingOverTime : public Msg {
public:
    GC_HEADER_RECORD(Msg_IntonatingOverTime, MSG_INTONATINGOVERTIME)
    int8_t cInterruptPercent = 0;
    GC_WIRE(cInterruptPercent)
};

class MsgReqChangeSubAction : public Msg {
public:
    GC_HEADER_RECORD(MsgReqChangeSubAction, MSG_REQ_CHANGESUBACTION)
    uint8_t bySubAction = 0;
    GC_WIRE(bySubAction)
};

class MsgRetChangeSubAction : public Msg {
public:
    GC_HEADER_RECORD(MsgRetChangeSubAction, MSG_RET_CHANGESUBACTION)
    int8_t stID = 0;
    uint8_t byAction = 0, bySubAction = 0, bySucess = 0;
    GC_WIRE(stID, byAction, bySubAction, bySucess)
};

class MsgKillSomeone : public Msg {
public:
    GC_HEADER_RECORD(MsgKillSomeone, MSG_KILLSOMEONE)
    uint32_t uTargetID = 0;
    GC_WIRE(uTargetID)
};

class MsgSeeSomeOneFeignDeath : public Msg {
public:
    // The flag starts as true, unlike the other bools of this header, so a sender has to clear it
    // when there is no animation.
    GC_HEADER_RECORD(MsgSeeSomeOneFeignDeath, MSG_SEE_SOME_ONE_FEIGN_DEATH)
    bool bHaveDieAni = true;
    GC_WIRE(bHaveDieAni)
};

class MsgSkillTryFor : public Msg {
public:
    GC_HEADER_RECORD(MsgSkillTryFor, MSG_SKILL_APPLY)
    uint32_t uSrcPlayerID = 0, uDstPlayerID = 0;
    uint16_t usSkillID = 0;
    // Positions and directions travel as separate x and y floats, without a height. The fields add
    // up to 38 bytes (4 + 4 + 2 + 6 * 4 + 4), but the compiler normally pads after the two-byte
    // usSkillID, so the object cannot be copied to the wire as one block.
    float fClientSendX = 0.0f, fClientSendY = 0.0f, fClientSendDirX = 0.0f, fClientSendDirY = 0.0f,
          fSrcPosX = 0.0f, fSrcPosY = 0.0f;
    uint32_t uServerTime = 0;
    GC_WIRE(uSrcPlayerID, uDstPlayerID, usSkillID, fClientSendX, fClientSendY, fClientSendDirX,
            fClientSendDirY, fSrcPosX, fSrcPosY, uServerTime)
};

class MsgActiontoTarget : public Msg {
public:
    // usDealType starts as eDealType_INVALID, so a sender must choose one of the other two.
    enum : uint16_t { eDealType_INVALID = 0, eDealType_LockTarget = 1, eDealType_AttackTarget = 2 };
    GC_HEADER_RECORD(MsgActiontoTarget, MSG_SKILL_REQ_ACTION2TARGET)
    uint32_t uiWho = 0;
    uint16_t usDealType = 0;
    float fClientSendDirX = 0.0f, fClientSendDirY = 0.0f;
    uint16_t uiSkillID = 0;
    GC_WIRE(uiWho, usDealType, fClientSendDirX, fClientSendDirY, uiSkillID)
};

GC_EMPTY_RECORD(MsgCancelCommonAttack, MSG_SKILL_CANCEL_COMMONATTACK)
GC_EMPTY_RECORD(MsgAthStart, MSG_S2C_START)
GC_EMPTY_RECORD(MsgAthAbort, MSG_S2C_ABORT)

class MsgS2CHeroSelectInfo : public Msg {
public:
    // Two sides of ten give 20 slots. All of them are part of the record even when fewer are
    // filled, since it holds no player count.
    static constexpr int32_t const_iMaxPlayerPerSide = 10;
    class sHeroSelInfo {
    public:
        // UINT32_MAX marks a slot nobody has filled; with 0 as the default it would look like a
        // fighter whose id is 0.
        uint32_t m_uFighterID = UINT32_MAX;
        uint16_t m_uHeroID = 0;
        std::string m_szFighterName;
        std::array<uint16_t, 2> m_uSummonSkill{};
        uint16_t m_uAppreance = 0;
        std::array<uint32_t, 5> m_uEffect{};
        std::array<uint32_t, 7> m_uTitleExpression{};
        bool m_bIsYearCard = false;
        GC_WIRE(m_uFighterID, m_uHeroID, Text(m_szFighterName, 15), m_uSummonSkill, m_uAppreance, m_uEffect,
                m_uTitleExpression, m_bIsYearCard)
    };
    class sAthTeamHeroSelInfo {
    public:
        std::array<sHeroSelInfo, const_iMaxPlayerPerSide> m_sInfo;
        GC_WIRE(m_sInfo)
    };
    GC_HEADER_RECORD(MsgS2CHeroSelectInfo, MSG_S2C_HERO_SELECT_INFO)
    uint32_t uMapTemplateID = 0;
    std::array<sAthTeamHeroSelInfo, 2> sTeamHeroSelInfo;
    GC_WIRE(uMapTemplateID, sTeamHeroSelInfo)
};

// Derives from Msg but sets no type: its header stays as created.
class MsgS2CAutoChessHeroSelectInfo : public Msg {
public:
    static constexpr int32_t const_iMaxPlayerPerSide = 16;
    // Shorter than the slot of the same name in MsgS2CHeroSelectInfo: it ends after m_uAppreance,
    // without the effect, title and year card fields. The two layouts are not interchangeable.
    class sHeroSelInfo {
    public:
        uint32_t m_uFighterID = UINT32_MAX;
        uint16_t m_uHeroID = 0;
        std::string m_szFighterName;
        std::array<uint16_t, 2> m_uSummonSkill{};
        uint16_t m_uAppreance = 0;
        GC_WIRE(m_uFighterID, m_uHeroID, Text(m_szFighterName, 15), m_uSummonSkill, m_uAppreance)
    };
    class sAthTeamHeroSelInfo {
    public:
        std::array<sHeroSelInfo, const_iMaxPlayerPerSide> m_sInfo;
        GC_WIRE(m_sInfo)
    };
    uint32_t uMapTemplateID = 0;
    // Sixteen teams of sixteen slots make 256 entries, against 20 in MsgS2CHeroSelectInfo.
    std::array<sAthTeamHeroSelInfo, 16> sTeamHeroSelInfo;
    GC_WIRE(uMapTemplateID, sTeamHeroSelInfo)
};

class MsgPlayerMoveReq : public Msg {
public:
    GC_HEADER_RECORD(MsgPlayerMoveReq, MSG_C2S_PLAYER_MOVE_REQ)
    uint64_t uClientSendTick = 0, uServerProcessTick = 0, uClientProcessTick = 0;
    SPosition kSourcePos, kTargetPos;
    GC_WIRE(uClientSendTick, uServerProcessTick, uClientProcessTick, kSourcePos, kTargetPos)
};

class MsgPlayerMoveAck : public Msg {
public:
    GC_HEADER_RECORD(MsgPlayerMoveAck, MSG_S2C_PLAYER_MOVE_ACK)
    SPosition kPlayerPos;
    GC_WIRE(kPlayerPos)
};

class MsgNotifyPlayerMove : public Msg {
public:
    GC_HEADER_RECORD(MsgNotifyPlayerMove, MSG_S2C_NOTIFY_PLAYER_MOVE)
    SPosition kTargetPos;
    GC_WIRE(kTargetPos)
};

class MsgNotifyPlayerPos : public Msg {
public:
    GC_HEADER_RECORD(MsgNotifyPlayerPos, MSG_S2C_NOTIFY_PLAYER_POS)
    uint64_t uClientSendTick = 0, uServerProcessTick = 0, uClientProcessTick = 0;
    // Follows the same three 64-bit ticks, 24 bytes in the same order, that open MsgPlayerMoveReq;
    // that request then carries two positions where this record has one.
    SPosition kPos;
    GC_WIRE(uClientSendTick, uServerProcessTick, uClientProcessTick, kPos)
};

GC_EMPTY_RECORD(MsgPlayerUnlockMove, MSG_S2C_PLAYER_UNLOCK_MOVE)

// The movement handler writes this message type field by field.
class MsgPlayerMoveReq1 : public Msg {
public:
    GC_HEADER_RECORD(MsgPlayerMoveReq1, MSG_C2S_PLAYER_MOVE_REQ1)
    int32_t ixEnd = 0, iyEnd = 0, ixStart = 0, iyStart = 0;
    float fMoveSpeed = 0.0f;
    // The end point goes out before the start point, and the body is 20 bytes: four integers and a
    // float. A change to this list has to be matched in the handler that writes the fields by
    // hand.
    GC_WIRE(ixEnd, iyEnd, ixStart, iyStart, fMoveSpeed)
};

GC_EMPTY_RECORD(MsgPlayerResetOper, MSG_S2C_PLAYER_RESETOPER)

class MsgServantReqMoveTo : public Msg {
public:
    // Carries just the destination; no field says which servant should move.
    GC_HEADER_RECORD(MsgServantReqMoveTo, MSG_C2S_SERVANT_REQ_MOVETO)
    float xTar = 0.0f, yTar = 0.0f;
    GC_WIRE(xTar, yTar)
};

class MsgServantReqAttackTarget : public Msg {
public:
    GC_HEADER_RECORD(MsgServantReqAttackTarget, MSG_C2S_SERVANT_REQ_ATTACKTARGET)
    uint32_t idTarget = 0;
    GC_WIRE(idTarget)
};

GC_EMPTY_RECORD(MsgCheckMove, MSG_CHECK_MOVE)
