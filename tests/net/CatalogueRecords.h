/*
 * Builds one table through which tests can run the same steps on many record classes without
 * naming them. A row holds a class name, the expected header type and a set of function pointers,
 * which come from a template instantiated with the class and the function that creates it. A call
 * through a row makes its own record, works on it and drops it, so rows and calls share no record
 * state. Results come back as plain numbers and byte vectors, which lets one loop compare classes
 * that have no common base.
 */
#pragma once
// Every catalogue record, by name, with the message type its creation sets, for the table-driven
// catalogue tests and the records fuzz target. Records created with arguments are made with
// fixed ones (id 7, type 2, state 1, stamp 60).
#include <cstdint>
#include <memory>
#include <type_traits>
#include <vector>

#include "net/MsgCatalogue.h"
#include "tests/net/RecordsTestUtil.h"

namespace recordtest {

// An aggregate filled by position: GC_CAT_ROW lists its values in the order of these fields, so a
// field added or moved here must be added or moved there too. Packed and Size have the same
// signature, and swapping them would still compile.
struct CatalogueRecord {
    // The class name as a string literal, so the pointer stays valid for the whole run and can be
    // printed in a failure message.
    const char* name;
    // Wider than the 16-bit header type, so that -1 stays apart from every real value. Both ends
    // of the 16-bit range are in use below: 0 by two records and 65535 by MsgSocketEvent.
    int32_t type;  // the header type the record's creation sets; -1 for a body record
    // When it returns false, neither output has been written, so a caller must look at the result
    // before using them.
    bool (*headerOf)(uint16_t& type, uint32_t& length);  // a new record's header; false without one
    // Both sizes are asked of a new record that has read nothing, so they describe its state right
    // after creation.
    int32_t (*packedSize)();
    int32_t (*wireSize)();
    // The record is thrown away after the read. What a caller can still observe is the buffer,
    // such as its read position, or an exception that leaves the call.
    void (*read)(ByteStreamBuff&);
    B (*defaults)();  // the body a new record writes
    // A new record read over each body in turn, then written; also reports its header afterwards.
    B (*readWrite)(const std::vector<B>& bodies, uint16_t& type, uint32_t& length);
};

// Make is a template argument and not a stored pointer, so the members below need no object and
// their addresses fit the plain function pointers of a row. Each pair of class and creating
// function gets its own set.
template <class R, std::unique_ptr<R> (*Make)()>
struct CatalogueOps {
    static bool Header(uint16_t& type, uint32_t& length) {
        // The choice must be made at compile time: a body record does not derive from Msg and need
        // not have GetType or GetLength. With an ordinary if, both branches would have to compile
        // for each class.
        if constexpr (std::is_base_of_v<Msg, R>) {
            auto r = Make();
            type = r->GetType();
            length = r->GetLength();
            return true;
        } else {
            return false;
        }
    }
    // The temporary pointer from Make lives until the end of the full expression, so the record is
    // deleted only after the call has returned its number. The one-line members below rely on this
    // too.
    static int32_t Packed() { return Make()->PackedSize(); }
    static int32_t Size() { return Make()->WireSize(); }
    static void Read(ByteStreamBuff& b) { Make()->ReadFromByteStreamBuff(b); }
    // The bytes are returned by value and so outlast the record they were written from.
    static B Defaults() { return Encode(*Make()); }
    static B ReadWrite(const std::vector<B>& bodies, uint16_t& type, uint32_t& length) {
        // One record serves for the whole call, unlike a new one for each body. With bodies {a, b}
        // it reads a, then b, and is written once, so anything from a that reading b does not
        // replace shows up in the result. Comparing with a call for {b} alone reveals such
        // leftovers.
        auto r = Make();
        // The order of the bodies matters, as later ones are read over earlier ones. With an empty
        // list nothing is read, and the result is what a new record writes.
        for (const B& body : bodies) ReadOver(*r, body);
        // The comma joins both assignments into the single statement that the condition governs.
        // They run after the reads, so they show whether reading a body changed the header. For a
        // body record both outputs keep the values the caller gave them.
        if constexpr (std::is_base_of_v<Msg, R>) type = r->GetType(), length = r->GetLength();
        return Encode(*r);
    }
};

// A named function, so that its address is a constant that can be passed as Make. It needs a class
// that can be created without arguments.
template <class R>
std::unique_ptr<R> NewRecord() {
    return std::make_unique<R>();
}

// The arguments are part of the function's type list, because Make takes none at run time. With
// auto each keeps the type it was written with, so 7u arrives as unsigned and uint8_t{1} as a
// single byte, which decides the constructor that is picked.
template <class R, auto... Args>
std::unique_ptr<R> NewRecordWith() {
    return std::make_unique<R>(Args...);
}

// The record's operations for a record made by MAKE (the trailing arguments, one template
// argument that may hold commas).
#define GC_CAT_ROW(R, T, ...)                                                                       \
    CatalogueRecord {                                                                               \
#R, T, &CatalogueOps < R, __VA_ARGS__> ::Header, &CatalogueOps < R, __VA_ARGS__> ::Packed,  \
            &CatalogueOps < R, __VA_ARGS__> ::Size, &CatalogueOps < R, __VA_ARGS__> ::Read,         \
            &CatalogueOps < R, __VA_ARGS__> ::Defaults, &CatalogueOps < R, __VA_ARGS__> ::ReadWrite \
    }
// T is written out by hand in the row and not taken from the class, so a test can hold it against
// what the record's header really says. These macros are undefined at the end of the header, so
// rows can be written only here.
#define GC_CAT(R, T) GC_CAT_ROW(R, T, &NewRecord<R>)
// For records without a header of their own, where -1 goes with a Header function that returns
// false.
#define GC_CAT_BODY(R) GC_CAT_ROW(R, -1, &NewRecord<R>)
// For classes created with arguments. The row 10507 with 7u, 2u, uint8_t{1} names
// NewRecordWith<MsgRelationNew, 7u, 2u, uint8_t{1}>. The preprocessor splits that at its commas
// when it is handed on, and the trailing arguments of GC_CAT_ROW put it together again.
#define GC_CAT_ARGS(R, T, ...) GC_CAT_ROW(R, T, &NewRecordWith<R, __VA_ARGS__>)

// The table is built on the first call and kept for the rest of the run. As the function is
// inline, the source files that include this header share one table. A new record class is covered
// only once it has a row here: a misspelt class name does not compile, but a wrong number does and
// can only be found by comparing it with the header.
inline const std::vector<CatalogueRecord>& AllCatalogueRecords() {
    static const std::vector<CatalogueRecord> all = {
        GC_CAT_BODY(MsgDisconnect),
        GC_CAT(MsgReqUseItem, 0),
        GC_CAT(MsgS2CAutoChessHeroSelectInfo, 0),
        GC_CAT_BODY(MsgS2CDuplicateDungeonCandidate),
        GC_CAT(MsgKeepAlive, 1008),
        GC_CAT(MsgRightCheck, 1009),
        GC_CAT(MsgDeleteChar, 1018),
        GC_CAT(MsgAckDeleteChar, 1019),
        GC_CAT(MsgExit, 1020),
        GC_CAT(MsgMapLoaded, 1023),
        GC_CAT(MsgAckAttack, 1024),
        GC_CAT(MsgQueryAttack2, 1026),
        GC_CAT(MsgAckQueryAttack2, 1027),
        GC_CAT(MsgCharacterLevelup, 1030),
        GC_CAT(MsgBuyOrSellGoods, 1033),
        GC_CAT(MsgAckBuyOrSellGoods, 1034),
        GC_CAT(MsgChangeAutoconnectBattleServer, 1035),
        GC_CAT(MsgReqExchangeCash, 1036),
        GC_CAT(MsgAckExchangeCash, 1037),
        GC_CAT(MsgReqExchangeItem, 1038),
        GC_CAT(MsgAckExchangeItem, 1039),
        GC_CAT(Msg_KickClient, 1057),
        GC_CAT(Msg_GW2G_SyncCharPos, 1058),
        GC_CAT(MsgReqExchangeAttrItem, 1059),
        GC_CAT(MsgAckExchangeAttrItem, 1060),
        GC_CAT(MsgReqExchangeHero, 1061),
        GC_CAT(MsgAckExchangeHero, 1062),
        GC_CAT(MsgAllNpcOnTheMap, 1064),
        GC_CAT(Msg_IntonateStart, 1074),
        GC_CAT(Msg_IntonateEnd, 1075),
        GC_CAT(Msg_ReqCancelSkill, 1076),
        GC_CAT(Msg_SkillCanceld, 1077),
        GC_CAT(Msg_SkillStatus, 1078),
        GC_CAT(Msg_HoldSkillEnd, 1079),
        GC_CAT(Msg_Skill_BeginColdDown, 1080),
        GC_CAT(Msg_Team_PlayerInfo, 1081),
        GC_CAT(MsgTeachSkill, 1083),
        GC_CAT(MsgLearnSkill, 1084),
        GC_CAT(MsgShowMessageBox, 1085),
        GC_CAT(MsgQueryMapNpcList, 1093),
        GC_CAT(MsgPopMapNpcList, 1094),
        GC_CAT(MsgChangeFightState, 1096),
        GC_CAT(MsgAttackLockTarget, 1098),
        GC_CAT(MsgGateInfo, 1102),
        GC_CAT(MsgShowText, 1103),
        GC_CAT(MsgShowBroadCast, 1104),
        GC_CAT(MsgShowBroadCastExt, 1105),
        GC_CAT(MsgShowKillInfo, 1106),
        GC_CAT(MsgShowHelpInfo, 1107),
        GC_CAT(MsgUpdateBank, 1108),
        GC_CAT(MsgReqBankTrade, 1109),
        GC_CAT(MsgAckBankTrade, 1110),
        GC_CAT(MsgNpcPlayAnim, 1112),
        GC_CAT(MsgCharSkillLevelup, 1113),
        GC_CAT(MsgLeap, 1117),
        GC_CAT(MsgUseSkillHintMessage, 1118),
        GC_CAT(MsgGW2GCreateStage, 1119),
        GC_CAT(MsgGW2GReleaseStage, 1120),
        GC_CAT(Msg_IntonateInterrupt, 1122),
        GC_CAT(MsgCharInfo, 1128),
        GC_CAT(MsgGWorldInfo, 1132),
        GC_CAT(MsgUnPlayerVerifyPos, 1134),
        GC_CAT(MsgUnPlayerVerifyPosAndDir, 1137),
        GC_CAT(MsgLockItem, 1142),
        GC_CAT(MsgUnLockItem, 1143),
        GC_CAT(MsgGetCharacter, 1144),
        GC_CAT(MsgApplyClearPwd, 1147),
        GC_CAT(MsgAckApplyClearPwd, 1148),
        GC_CAT(MsgDrawWeapon, 1149),
        GC_CAT(MsgDrawInWeapon, 1150),
        GC_CAT(MsgSendPwdOfItemOnLoaded, 1153),
        GC_CAT(MsgPetCommand, 1154),
        GC_CAT(MsgAckCreateCheckName, 1163),
        GC_CAT(MsgReqFlyToMap, 1173),
        GC_CAT(MsgReqBackCharaterlistSucess, 1174),
        GC_CAT(MsgSkillExpForSkill, 1178),
        GC_CAT(MsgSkillExpUp, 1179),
        GC_CAT(MsgREQSkillExpForSkillID, 1180),
        GC_CAT(MsgAckFirstTip, 1190),
        GC_CAT(MsgReqFirstTip, 1191),
        GC_CAT(MsgAckAskForReputeName, 1197),
        GC_CAT(MsgAnswerReputeName, 1198),
        GC_CAT(MsgDisHitch, 1207),
        GC_CAT(MsgShopCenterBuy, 1208),
        GC_CAT(MsgGlodCovSilver, 1210),
        GC_CAT(MsgAckGlodCovSilver, 1211),
        GC_CAT(MsgS2CSendSoftKeyboard, 1213),
        GC_CAT(MsgOpenUI, 1216),
        GC_CAT(Msg_IntonatingOverTime, 1217),
        GC_CAT(MsgChangeBagSize, 1218),
        GC_CAT(MsgUnSoulBound, 1224),
        GC_CAT(MsgCallUnSoulBound, 1225),
        GC_CAT(MsgMoveUnSoulBound, 1226),
        GC_CAT(MsgRetShopCenterItemCnt, 1227),
        GC_CAT(MsgReliveNeedSilver, 1228),
        GC_CAT(MsgRepairCostRmb, 1229),
        GC_CAT(MsgReqChangeSubAction, 1232),
        GC_CAT(MsgRetChangeSubAction, 1233),
        GC_CAT(MsgTellCLockNum, 1234),
        GC_CAT(MsgReConnect, 1236),
        GC_CAT(MsgMoveLockIntensify, 1237),
        GC_CAT(MsgLockIntensify, 1238),
        GC_CAT(MsgCallLockIntensifyUI, 1239),
        GC_CAT(MsgCallLockIntensify, 1240),
        GC_CAT(MsgUpdateGameServerInfo, 1245),
        GC_CAT(MsgReqChangeLine, 1308),
        GC_CAT(MsgAckChangeLine, 1309),
        GC_CAT(MsgReqReselectChar, 1310),
        GC_CAT(MsgAckReselectChar, 1311),
        GC_CAT(MsgReqServerStatus, 1312),
        GC_CAT(MsgAckServerStatus, 1313),
        GC_CAT(MsgTellServerStatus, 1314),
        GC_CAT(MsgTellZoneInfo, 1315),
        GC_CAT(MsgG2MKickFailed, 1359),
        GC_CAT(MsgShowBroadCastSide, 1360),
        GC_CAT(MsgExitByAccount, 1376),
        GC_CAT(MsgC2MReqPlayerInfo, 1377),
        GC_CAT(MsgM2SReqPlayerInfo, 1378),
        GC_CAT(MsgS2CAckPlayerInfo, 1379),
        GC_CAT(MsgS2CSyncPVar, 1381),
        GC_CAT(MsgNotifyGameServerMode, 1406),
        GC_CAT(MsgSetOBAddress, 1407),
        GC_CAT(MsgKillSomeone, 1474),
        GC_CAT(MsgSyncGameServerWeight, 1517),
        GC_CAT(MsgReqSendHistoryCash, 1525),
        GC_CAT(MsgAckSendHistoryCash, 1526),
        GC_CAT(MsgSeeSomeOneFeignDeath, 1563),
        GC_CAT(MsgShowBroadCastSpec, 1597),
        GC_CAT(MsgC2MReqAddFriend, 10502),
        GC_CAT_ARGS(MsgM2CNewFriendApply, 10503, 7),
        GC_CAT(MsgC2MReqApplyFriend, 10504),
        GC_CAT_ARGS(MsgRelationSyncGameState, 10506, 7u, uint8_t{1}),
        GC_CAT_ARGS(MsgRelationNew, 10507, 7u, 2u, uint8_t{1}),
        GC_CAT(MsgRelationOnline, 10508),
        GC_CAT(MsgReqRelationDelete, 10509),
        GC_CAT_ARGS(MsgAckRelationDelete, 10510, 7),
        GC_CAT(MsgC2RReqAddFriend, 10551),
        GC_CAT(MsgC2RReqFriendList, 10555),
        GC_CAT(MsgC2RReqGuilInfo, 10556),
        GC_CAT(MsgC2RQuitGuild, 10558),
        GC_CAT(MsgC2RKickGuildMember, 10559),
        GC_CAT(MsgC2RAckApplyJoinGuild, 10561),
        GC_CAT(MsgC2RInviteUserToGuild, 10562),
        GC_CAT(MsgC2RAppointMemberPosition, 10564),
        GC_CAT(MsgC2RBrowseGuildList, 10566),
        GC_CAT(MsgR2CFriendList, 10651),
        GC_CAT(MsgR2CFriendState, 10652),
        GC_CAT(MsgR2CFriendReqList, 10653),
        GC_CAT(MsgR2CFriendNewReq, 10654),
        GC_CAT_ARGS(MsgR2CNewFriend, 10655, 7, 60),
        GC_CAT(MsgR2CDelFriend, 10656),
        GC_CAT(MsgR2CResFriendAttr, 10657),
        GC_CAT(MsgR2CFriendCountLimit, 10658),
        GC_CAT(MsgR2CErrInfo, 10660),
        GC_CAT(MsgR2CLeaveGuildTime, 10661),
        GC_CAT(MsgR2CGuildMemberLeave, 10662),
        GC_CAT(MsgSkillTryFor, 11002),
        GC_CAT(MsgActiontoTarget, 11014),
        GC_CAT(MsgCancelCommonAttack, 11029),
        GC_CAT(MsgEquip, 13502),
        GC_CAT(MsgEquipAck, 13503),
        GC_CAT(MsgUnEquip, 13504),
        GC_CAT(MsgUnEquipAck, 13505),
        GC_CAT(MsgReqMoveItem, 17003),
        GC_CAT(MsgReqDropItemToFloor, 17006),
        GC_CAT(MsgPackCountChange, 17008),
        GC_CAT(MsgItemChangeInfo, 17015),
        GC_CAT(MsgTimeBagBuy, 17016),
        GC_CAT(MsgTimeBagChange, 17017),
        GC_CAT(MsgTimeBagUnDredge, 17018),
        GC_CAT(MsgAckUseItem, 17019),
        GC_CAT(MsgGmPride, 21002),
        GC_CAT(MsgGmOpenIpList, 21003),
        GC_CAT(MsgGMM2GReqAddGameForbid, 21005),
        GC_CAT(MsgGMG2MAckAddGameForbid, 21006),
        GC_CAT(MsgGMM2GReqDelGameForbid, 21007),
        GC_CAT(MsgGMG2MAckDelGameForbid, 21008),
        GC_CAT(MsgReqSaveOffLinePlayer, 23473),
        GC_CAT(MsgReqDelOffLinePlayer, 23474),
        GC_CAT(MsgAthStart, 23475),
        GC_CAT(MsgS2CHeroSelectInfo, 23476),
        GC_CAT(MsgAthAbort, 23477),
        GC_CAT(MsgPlayerMoveReq, 27102),
        GC_CAT(MsgPlayerMoveAck, 27103),
        GC_CAT(MsgNotifyPlayerMove, 27104),
        GC_CAT(MsgNotifyPlayerPos, 27106),
        GC_CAT(MsgPlayerUnlockMove, 27110),
        GC_CAT(MsgPlayerMoveReq1, 27111),
        GC_CAT(MsgPlayerResetOper, 27113),
        GC_CAT(MsgServantReqMoveTo, 27115),
        GC_CAT(MsgServantReqAttackTarget, 27116),
        GC_CAT(MsgDebugPlayerMoveList, 27117),
        GC_CAT(MsgCheckMove, 27123),
        GC_CAT(MsgSocketEvent, 65535),
    };
    // Returned by reference to the static table, so callers may keep pointers to its rows, and
    // walking it copies nothing.
    return all;
}

#undef GC_CAT_ROW
#undef GC_CAT
#undef GC_CAT_BODY
#undef GC_CAT_ARGS

}  // namespace recordtest
