/*
 * Describes the byte layout of the friend, guild and player information messages. Most records are
 * created empty and filled field by field; a few take their values in the constructor, which then
 * sets the header itself. Either way the length is fixed at creation, and it stays right
 * afterwards because numbers and Text fields have constant widths. GC_WIRE gives the order on the
 * wire, which need not be the order of declaration. MsgR2CNewFriend nests the same Friend entry
 * that the friend list uses, so a change to Friend alters both messages.
 */
#pragma once
// Catalogue records of friends, relations, guilds and player information. No native code builds
// or reads them; the scripts handle these messages by buffer id. Each creation sets the message
// type and the packed size; the friend and request lists with their builders, and `Friend`, are
// in net/MsgCatalogueLists.h.
#include <cstdint>
#include <string>

#include "net/Msg.h"
#include "net/MsgCatalogueLists.h"
#include "net/RecordWire.h"
#include "net/enumProtocalCommand.h"

class MsgC2MReqAddFriend : public Msg {
public:
    GC_HEADER_RECORD(MsgC2MReqAddFriend, MSG_C2M_RELATION_REQ_ADDFRIEND)
    uint32_t add_id = 0;
    GC_WIRE(add_id)
};

class MsgM2CNewFriendApply : public Msg {
public:
    // With this constructor there is no default one, so a record can't be made without an id. The
    // body runs after the members are set, and the length comes to 11 + 4 = 15.
    explicit MsgM2CNewFriendApply(uint32_t applicant) : id(applicant) {
        header.uType = MSG_M2C_RELATION_NEW_APPLYFRIEND;
        header.uLength = static_cast<uint32_t>(PackedSize());
    }
    uint32_t id = 0;
    GC_WIRE(id)
};

class MsgC2MReqApplyFriend : public Msg {
public:
    // result starts at 0, so a record that nobody fills in says refused; an acceptance must be set
    // explicitly.
    enum : uint8_t { refused = 0, agree = 1 };
    GC_HEADER_RECORD(MsgC2MReqApplyFriend, MSG_C2M_RELATION_REQ_APPLYFRIEND)
    uint8_t result = 0;
    uint32_t added_id = UINT32_MAX;
    // added_id starts at UINT32_MAX, 4294967295, which keeps an unset id apart from id 0. The
    // result byte goes first, so the id is at offset 12.
    GC_WIRE(result, added_id)
};

class MsgRelationSyncGameState : public Msg {
public:
    MsgRelationSyncGameState(uint32_t who, uint8_t gameState) : id(who), state(gameState) {
        header.uType = MSG_M2C_RELATION_SYNC_GAMESTATE;
        header.uLength = static_cast<uint32_t>(PackedSize());
    }
    uint32_t id = 0;
    uint8_t state = 0;
    GC_WIRE(id, state)
};

class MsgRelationNew : public Msg {
public:
    // Member initialisers run in the order of declaration: id, type, state. The relation type
    // takes 4 bytes and the state 1, so the length is 11 + 4 + 4 + 1 = 20.
    MsgRelationNew(uint32_t who, uint32_t relationType, uint8_t gameState)
        : id(who), type(relationType), state(gameState) {
        header.uType = MSG_M2C_RELATION_NEW;
        header.uLength = static_cast<uint32_t>(PackedSize());
    }
    uint32_t id = 0;
    uint32_t type = 0;
    uint8_t state = 0;
    GC_WIRE(id, type, state)
};

GC_EMPTY_RECORD(MsgRelationOnline, MSG_C2M_RELATION_GAMEONLINE)

class MsgReqRelationDelete : public Msg {
public:
    GC_HEADER_RECORD(MsgReqRelationDelete, MSG_C2M_RELATION_REQ_DELETE)
    uint32_t id = UINT32_MAX;
    // As in MsgC2MReqApplyFriend, the id starts at UINT32_MAX, so the sender must set it; the
    // answer gets its id through the constructor instead.
    GC_WIRE(id)
};

class MsgAckRelationDelete : public Msg {
public:
    explicit MsgAckRelationDelete(uint32_t who) : id(who) {
        header.uType = MSG_M2C_RELATION_ACK_DELETE;
        header.uLength = static_cast<uint32_t>(PackedSize());
    }
    uint32_t id = 0;
    GC_WIRE(id)
};

class MsgC2RReqAddFriend : public Msg {
public:
    GC_HEADER_RECORD(MsgC2RReqAddFriend, MSG_C2R_REQ_ADDFRIEND)
    uint32_t add_id = 0;
    std::string greeting;
    // The greeting has the same 128-byte width here, in MsgR2CFriendNewReq and in Req. Change the
    // three together, or a greeting that fits one no longer fits the others.
    GC_WIRE(add_id, Text(greeting, 128))
};

GC_EMPTY_RECORD(MsgC2RReqFriendList, MSG_C2R_REQ_FRIEND_LIST)
GC_EMPTY_RECORD(MsgC2RReqGuilInfo, MSG_C2R_REQ_GUILD_INFO)
GC_EMPTY_RECORD(MsgC2RQuitGuild, MSG_C2R_QUIT_GUILD)

class MsgC2RKickGuildMember : public Msg {
public:
    GC_HEADER_RECORD(MsgC2RKickGuildMember, MSG_C2R_KICK_GUILD_MEMBER)
    uint32_t member_id = 0;
    GC_WIRE(member_id)
};

class MsgC2RAckApplyJoinGuild : public Msg {
public:
    GC_HEADER_RECORD(MsgC2RAckApplyJoinGuild, MSG_C2R_ACK_APPLY_JOIN_GUILD)
    uint32_t uid = 0, agree = 0;
    // agree takes 4 bytes here, while the friend answer MsgC2MReqApplyFriend uses a single byte
    // for its result.
    GC_WIRE(uid, agree)
};

class MsgC2RInviteUserToGuild : public Msg {
public:
    GC_HEADER_RECORD(MsgC2RInviteUserToGuild, MSG_C2R_INVITE_USER_TO_GUILD)
    uint32_t uid = 0;
    GC_WIRE(uid)
};

class MsgC2RAppointMemberPosition : public Msg {
public:
    GC_HEADER_RECORD(MsgC2RAppointMemberPosition, MSG_C2R_APPOINT_MEMBER_POSITION)
    uint32_t uid = 0;
    int32_t position = 0;
    GC_WIRE(uid, position)
};

class MsgC2RBrowseGuildList : public Msg {
public:
    GC_HEADER_RECORD(MsgC2RBrowseGuildList, MSG_C2R_BROWSE_GUILD_LIST)
    int32_t cursor = 0;
    GC_WIRE(cursor)
};

class MsgR2CFriendState : public Msg {
public:
    GC_HEADER_RECORD(MsgR2CFriendState, MSG_R2C_FRIEND_STATE)
    uint16_t state = 0;
    uint32_t friend_uid = 0;
    // The state goes before the uid, the reverse of Friend, where uid is first and state third.
    GC_WIRE(state, friend_uid)
};

class MsgR2CFriendNewReq : public Msg {
public:
    GC_HEADER_RECORD(MsgR2CFriendNewReq, MSG_R2C_FRIEND_NEW_REQ)
    uint32_t uid = 0, ts_min = 0;
    std::string greeting;
    // The body matches a Req entry field for field: 4 + 4 + 128 = 136 bytes.
    GC_WIRE(uid, ts_min, Text(greeting, 128))
};

class MsgR2CNewFriend : public Msg {
public:
    // Sets just the uid and time of the friend. State, name, level and server_guid keep their
    // defaults until the caller fills f, which leaves the length valid: a Friend is 4 + 4 + 2 +
    // 128 + 2 + 2 = 142 bytes, the record 153.
    explicit MsgR2CNewFriend(uint32_t uid, uint32_t ts = 0) : f(uid, ts) {
        header.uType = MSG_R2C_FRIEND_NEW_FRIEND;
        header.uLength = static_cast<uint32_t>(PackedSize());
    }
    Friend f;
    GC_WIRE(f)
};

class MsgR2CDelFriend : public Msg {
public:
    GC_HEADER_RECORD(MsgR2CDelFriend, MSG_R2C_FRIEND_DEL_FRIEND)
    uint32_t uid = 0;
    GC_WIRE(uid)
};

class MsgR2CResFriendAttr : public Msg {
public:
    GC_HEADER_RECORD(MsgR2CResFriendAttr, MSG_R2C_RES_FRIEND_ATTR)
    uint32_t uid = 0;
    std::string name, mszGuildName;
    uint8_t avatar = 0, avatar_frame = 0;
    uint16_t level = 0;
    uint32_t last_login_time = 0, elo = 0;
    // The two names have different widths, 128 and 15 bytes. The whole record is 11 + 4 + 128 + 15
    // + 1 + 1 + 2 + 4 + 4 = 170 bytes.
    GC_WIRE(uid, Text(name, 128), Text(mszGuildName, 15), avatar, avatar_frame, level, last_login_time, elo)
};

class MsgR2CFriendCountLimit : public Msg {
public:
    GC_HEADER_RECORD(MsgR2CFriendCountLimit, MSG_R2C_FRIEND_COUNT_LIMIT)
    uint16_t limit = 0;
    GC_WIRE(limit)
};

class MsgR2CErrInfo : public Msg {
public:
    // The values travel as errid, so they must not be renumbered. A new record holds 0, e_. Codes
    // 5 and 12 have similar names but are separate errors.
    enum : uint32_t {
        e_ = 0,
        ePlayerNotFound = 1,
        eLevelLimit = 2,
        eGuildIDGenerateFailed = 3,
        eMoneyLimit = 4,
        eAlreadyInGuild = 5,
        eGuildIDDuplicated = 6,
        eGuildNameAlreadyExist = 7,
        eGuildLeaveCD = 8,
        eInsufficientPermissions = 9,
        eInvalidGuildID = 10,
        eGuildFull = 11,
        eUserAlreadyInGuild = 12,
        eServerError = 13,
        eInvalidInvite = 14,
        eGuildNameInvalid = 15,
        eGuildCreating = 16,
    };
    GC_HEADER_RECORD(MsgR2CErrInfo, MSG_R2C_ERR_INFO)
    uint32_t errid = 0;
    GC_WIRE(errid)
};

class MsgR2CLeaveGuildTime : public Msg {
public:
    GC_HEADER_RECORD(MsgR2CLeaveGuildTime, MSG_R2C_LEAVE_GUILD_TIME)
    uint64_t ts = 0;
    // A 64-bit time, unlike the 32-bit ts_min of the friend records, so the two can't be read with
    // the same width.
    GC_WIRE(ts)
};

class MsgR2CGuildMemberLeave : public Msg {
public:
    GC_HEADER_RECORD(MsgR2CGuildMemberLeave, MSG_R2C_GUILD_MEMBER_LEAVE)
    uint32_t member_id = 0;
    uint8_t is_kick = 0;
    GC_WIRE(member_id, is_kick)
};

class MsgC2MReqPlayerInfo : public Msg {
public:
    GC_HEADER_RECORD(MsgC2MReqPlayerInfo, MSG_C2M_REQPLAYERINFO)
    uint32_t uReqID = 0;
    std::string szTarName;
    GC_WIRE(uReqID, Text(szTarName, 15))
};

class MsgM2SReqPlayerInfo : public Msg {
public:
    GC_HEADER_RECORD(MsgM2SReqPlayerInfo, MSG_M2C_REQPLAYERINFO)
    uint32_t uReqID = 0, uTarID = 0;
    GC_WIRE(uReqID, uTarID)
};

class MsgS2CAckPlayerInfo : public Msg {
public:
    GC_HEADER_RECORD(MsgS2CAckPlayerInfo, MSG_S2C_ACKPLAYERINFO)
    uint32_t uReqID = 0, uTarID = 0;
    std::string szTarName;
    uint16_t uWorldGUID = 0, uSummonerLevel = 0, uWinPercentage100X = 0;
    uint32_t uHeadPic = 0;
    // uWorldGUID takes 2 bytes here, but uWorldGuid in the login records takes 4. Size: 11 + 4 + 4
    // + 15 + 3 x 2 + 4 = 44.
    GC_WIRE(uReqID, uTarID, Text(szTarName, 15), uWorldGUID, uSummonerLevel, uWinPercentage100X, uHeadPic)
};
