/*
 * Describes the byte layout of login, server-to-server and game-master messages. A record derived
 * from Msg fills its header when created; the sender then sets the fields, and GC_WIRE gives the
 * order in which they are packed, with no padding between them. That order and the field widths
 * are the protocol: reordering names inside GC_WIRE or widening a field breaks the other end,
 * while moving a declaration does not. Text fields take a fixed number of bytes, so the length set
 * at creation still holds once the strings are filled. MsgDisconnect has no header of its own.
 */
#pragma once
// Catalogue records of the login, role, world and connection events, of the server roles among
// themselves and of the game masters. No native code builds or reads them; the scripts handle
// these messages by buffer id. Each creation sets the message type and the packed size.
#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "net/Msg.h"
#include "net/RecordWire.h"
#include "net/enumProtocalCommand.h"

// Login, roles, world and connection events.
GC_EMPTY_RECORD(MsgKeepAlive, MSG_CLIENT_KEEP_ALIVE)

class MsgRightCheck : public Msg {
public:
    GC_HEADER_RECORD(MsgRightCheck, MSG_RIGHTCHECK)
    uint32_t dwClientVersion = 0;
    GC_WIRE(dwClientVersion)
};

class MsgDeleteChar : public Msg {
public:
    GC_HEADER_RECORD(MsgDeleteChar, MSG_DELETECHAR)
    uint32_t m_uiAccountID = 0, m_uiRoleID = 0;
    GC_WIRE(m_uiAccountID, m_uiRoleID)
};

class MsgAckDeleteChar : public Msg {
public:
    // The one named result. A new record holds 0, which has no name here; the value takes two
    // bytes on the wire.
    enum : uint16_t { eYouAreGuildMaster = 1 };
    GC_HEADER_RECORD(MsgAckDeleteChar, MSG_ACKDELETECHAR)
    uint16_t m_usResultID = 0;
    uint32_t m_uiAccountID = 0, m_uiRoleID = 0, m_uiLeftTime = 0;
    GC_WIRE(m_usResultID, m_uiAccountID, m_uiRoleID, m_uiLeftTime)
};

GC_EMPTY_RECORD(MsgExit, MSG_EXIT)
GC_EMPTY_RECORD(MsgMapLoaded, MSG_MAPLOADED)

class Msg_KickClient : public Msg {
public:
    // Counts bytes on the wire, however short the text is, so the record is 11 + 1 + 100 + 4 + 4 =
    // 120 bytes long.
    static constexpr int32_t eMaxReasonLen = 100;
    // These numbers travel as one byte, so existing ones must keep their values and a new one
    // needs a free number up to 255. A new record starts with 1, Kick_AccountAlreadyLogin, and not
    // with Kick_Default, so the sender has to set the reason.
    enum EKickReason : uint8_t {
        Kick_Logout = 0,
        Kick_AccountAlreadyLogin = 1,
        Kick_ClientDisconnect = 2,
        Kick_GateServerDisconnect = 3,
        Kick_DBReqKick = 4,
        Kick_AUKick = 5,
        Kick_DefWallow = 6,
        Kick_CheatDetectorReqKick = 7,
        Kick_OverTime = 8,
        Kick_GraphicCheckFail = 9,
        Kick_GACDKickUser = 10,
        Kick_Forbid = 11,
        Kick_CheckPos = 12,
        Kick_GameMaster = 13,
        Kick_ForbidLogin = 14,
        Kick_PlayerDataError = 15,
        Kick_ManagerServerDisconnect = 16,
        Kick_ClientBattleDisconnect = 17,
        Kick_ErrorGameGUID = 18,
        Kick_BattleServerGone = 19,
        Kick_OverMaxPlayer = 20,
        Kick_DBToManagerDataErr = 21,
        Kick_ByOtherPlayerLogin = 22,
        Kick_GameServerDisconnect = 23,
        Kick_SendMsgToGameServerFaill = 24,
        Kick_GameServerNotFindLineID = 25,
        Kick_Default = 26,
        Kick_DefWallowForbid = 27,
        Kick_DB_Net_Err = 28,
    };
    GC_HEADER_RECORD(Msg_KickClient, MSG_KICKCLIENT)
    uint8_t uKickReason = 1;  // EKickReason
    std::string szReason;
    uint32_t uWorldGuid = 0, uSessionID = 0;
    GC_WIRE(uKickReason, Text(szReason, eMaxReasonLen), uWorldGuid, uSessionID)
};

class MsgGetCharacter : public Msg {
public:
    GC_HEADER_RECORD(MsgGetCharacter, MSG_GETCHARACTER)
    int64_t nSessionKey = 0;
    uint32_t nAccountID = 0;
    std::string szAccount;
    // The key comes before the account id here, while MsgReConnect puts the account id first, so
    // the two bodies can't share a reader. Size: 11 + 8 + 4 + 32 = 55.
    GC_WIRE(nSessionKey, nAccountID, Text(szAccount, 32))
};

class MsgAckCreateCheckName : public Msg {
public:
    GC_HEADER_RECORD(MsgAckCreateCheckName, MSG_ACK_CREATECHECKNAME)
    bool bResult = false;
    GC_WIRE(bResult)
};

GC_EMPTY_RECORD(MsgReqBackCharaterlistSucess, MSG_REQ_BACKCHARATERLISTSUCESS)

class MsgAckAskForReputeName : public Msg {
public:
    GC_HEADER_RECORD(MsgAckAskForReputeName, MSG_ACK_ASKFORREPUTE)
    int8_t shCharID = -1;
    uint32_t dwReputeInf = 0;
    std::string szReputeName;
    // shCharID starts at -1, so an unfilled record differs from one that carries 0.
    // MsgAnswerReputeName has the same fields and widths, and only the message type tells the two
    // apart.
    GC_WIRE(shCharID, dwReputeInf, Text(szReputeName, 15))
};

class MsgAnswerReputeName : public Msg {
public:
    GC_HEADER_RECORD(MsgAnswerReputeName, MSG_REQ_REPUTENAME)
    int8_t shCharID = -1;
    uint32_t dwReputeInf = 0;
    std::string szReputeName;
    GC_WIRE(shCharID, dwReputeInf, Text(szReputeName, 15))
};

class MsgReConnect : public Msg {
public:
    GC_HEADER_RECORD(MsgReConnect, MSG_RECONNECT)
    uint32_t dwAccId = 0;
    int64_t dwKey = 0;
    GC_WIRE(dwAccId, dwKey)
};

class MsgReqChangeLine : public Msg {
public:
    GC_HEADER_RECORD(MsgReqChangeLine, MSG_C2S_REQ_CHANGELINE)
    uint8_t uLine = 0;
    GC_WIRE(uLine)
};

class MsgAckChangeLine : public Msg {
public:
    GC_HEADER_RECORD(MsgAckChangeLine, MSG_S2C_ACK_CHANGELINE)
    uint8_t uLine = 0;
    GC_WIRE(uLine)
};

GC_EMPTY_RECORD(MsgReqReselectChar, MSG_C2S_REQ_RESELECT_CHAR)
GC_EMPTY_RECORD(MsgAckReselectChar, MSG_S2C_ACK_RESELECT_CHAR)

class MsgReqServerStatus : public Msg {
public:
    GC_HEADER_RECORD(MsgReqServerStatus, MSG_C2S_REQ_SERVERSTATUS)
    uint32_t uTime = 0;
    GC_WIRE(uTime)
};

class MsgAckServerStatus : public Msg {
public:
    GC_HEADER_RECORD(MsgAckServerStatus, MSG_S2C_ACK_SERVERSTATUS)
    uint32_t uTime = 0;
    uint8_t uStatus = 0;
    uint32_t uCount = 0;
    // uCount starts right after the single status byte, at offset 11 + 4 + 1 = 16. Don't use
    // sizeof for the length: it may count padding that is not sent.
    GC_WIRE(uTime, uStatus, uCount)
};

class MsgExitByAccount : public Msg {
public:
    GC_HEADER_RECORD(MsgExitByAccount, MSG_EXIT_BYACCOUNT)
    uint32_t uWorldGuid = 0;
    GC_WIRE(uWorldGuid)
};

// A connection event of the socket layer itself, under a type no server message uses.
class MsgSocketEvent : public Msg {
public:
    static constexpr uint16_t kType = 65535;
    // A new record has nevent 0, which is none of these, so the event must be set before the
    // record is passed on.
    enum : int32_t { CONNECTING = 100, ON_CONNECTED = 101, ON_DISCONNECT = 102 };
    GC_HEADER_RECORD(MsgSocketEvent, kType)
    void* client = nullptr;  // the native client handle; never on the wire
    int32_t nevent = 0;
    int32_t isremote = 1;
    int32_t err = 0;
    // client is left out because a pointer means nothing outside this process. The length counts
    // the three integers: 11 + 3 x 4 = 23.
    GC_WIRE(nevent, isremote, err)
};

// Body record. The description travels as 256 one-byte GB2312 characters after the code.
class MsgDisconnect {
public:
    // A Chinese character takes two bytes in GB2312, so at most 128 of them fit. The body is 2 +
    // 256 = 258 bytes.
    static constexpr int32_t MaxErrString = 256;
    uint16_t uErrCode = 0;
    std::string szErrDisc;
    GC_WIRE(uErrCode, Text(szErrDisc, MaxErrString))
};

// Server roles (gate, world, game and battle servers among themselves).
class MsgChangeAutoconnectBattleServer : public Msg {
public:
    GC_HEADER_RECORD(MsgChangeAutoconnectBattleServer, MSG_G2G_CHANGE_AUTOCONNECT_BATTLE_SERVER)
    bool bAutoConnect = true;
    // bAutoConnect starts as true, unlike the other flags in these records, so a sender that wants
    // it off must clear it.
    GC_WIRE(bAutoConnect)
};

class Msg_GW2G_SyncCharPos : public Msg {
public:
    GC_HEADER_RECORD(Msg_GW2G_SyncCharPos, MSG_GW2G_SYNCCHARPOS)
    uint32_t unMapID = 0;
    int16_t stAreaID = 0;
    float fPosX = 0.0f, fPosY = 0.0f;
    GC_WIRE(unMapID, stAreaID, fPosX, fPosY)
};

class MsgGateInfo : public Msg {
public:
    GC_HEADER_RECORD(MsgGateInfo, MSG_GATEINFO)
    uint32_t nOnlineNum = 0;
    // Four bytes here but two in MsgGWorldInfo, although the field has the same name: the records
    // are 15 and 13 bytes long.
    GC_WIRE(nOnlineNum)
};

class MsgGWorldInfo : public Msg {
public:
    GC_HEADER_RECORD(MsgGWorldInfo, MSG_GWORLDINFO)
    uint16_t nOnlineNum = 0;
    GC_WIRE(nOnlineNum)
};

class MsgGW2GCreateStage : public Msg {
public:
    GC_HEADER_RECORD(MsgGW2GCreateStage, MSG_GW2G_CREATESTAGE)
    uint32_t dwMapId = 0;
    GC_WIRE(dwMapId)
};

class MsgGW2GReleaseStage : public Msg {
public:
    GC_HEADER_RECORD(MsgGW2GReleaseStage, MSG_GW2G_RELEASESTAGE)
    uint32_t dwMapId = 0;
    GC_WIRE(dwMapId)
};

class MsgUpdateGameServerInfo : public Msg {
public:
    GC_HEADER_RECORD(MsgUpdateGameServerInfo, MSG_UPDATE_GAMESERVER_INFO)
    uint16_t uLineID = 0, uServerPort = 0, uOnlineNum = 0, uOnlineMax = 0, uProcessTimePerFrame = 0,
             uBattleNum = 0;
    // Six 2-byte fields, 11 + 6 x 2 = 23 bytes. Each holds at most 65535; a larger figure wraps
    // when stored.
    GC_WIRE(uLineID, uServerPort, uOnlineNum, uOnlineMax, uProcessTimePerFrame, uBattleNum)
};

class MsgTellServerStatus : public Msg {
public:
    GC_HEADER_RECORD(MsgTellServerStatus, MSG_M2G_TELL_SERVERSTATUS)
    uint8_t uOnlineStatus = 0;
    uint32_t uCount = 0;
    GC_WIRE(uOnlineStatus, uCount)
};

class MsgTellZoneInfo : public Msg {
public:
    GC_HEADER_RECORD(MsgTellZoneInfo, MSG_G2M_TELL_ZONEINFO)
    int32_t nGameGUID = 0;
    GC_WIRE(nGameGUID)
};

GC_EMPTY_RECORD(MsgG2MKickFailed, MSG_G2M_KICKFAILED)

class MsgNotifyGameServerMode : public Msg {
public:
    GC_HEADER_RECORD(MsgNotifyGameServerMode, MSG_S2M_NOTIFYSERVERMODE)
    uint16_t uLineID = 0, uServerMode = 0;
    std::string szOBIP;
    uint32_t uOBPort = 0;
    // The port takes 4 bytes, unlike the 2-byte uServerPort of MsgUpdateGameServerInfo. It sits at
    // offset 11 + 2 + 2 + 64 = 79 however short the address is.
    GC_WIRE(uLineID, uServerMode, Text(szOBIP, 64), uOBPort)
};

class MsgSetOBAddress : public Msg {
public:
    GC_HEADER_RECORD(MsgSetOBAddress, MSG_M2S_SETOBADDRESS)
    std::string szOBIP;
    uint32_t uOBPort = 0;
    GC_WIRE(Text(szOBIP, 64), uOBPort)
};

class MsgSyncGameServerWeight : public Msg {
public:
    GC_HEADER_RECORD(MsgSyncGameServerWeight, MSG_G2M_SYNC_GAMESERVER_WEIGHT)
    uint16_t uProcessTimePerFrame = 0, uBattleNum = 0;
    GC_WIRE(uProcessTimePerFrame, uBattleNum)
};

class MsgReqSaveOffLinePlayer : public Msg {
public:
    GC_HEADER_RECORD(MsgReqSaveOffLinePlayer, MSG_G2M_REQ_SAVEOFFLINE)
    int32_t uPlayerID = 0;
    GC_WIRE(uPlayerID)
};

class MsgReqDelOffLinePlayer : public Msg {
public:
    GC_HEADER_RECORD(MsgReqDelOffLinePlayer, MSG_G2M_REQ_DELOFFLINE)
    int32_t uPlayerID = 0;
    GC_WIRE(uPlayerID)
};

// Game-master messages.
class MsgGmPride : public Msg {
public:
    // Gives both the size of the starting block and the wire width, which keeps the two equal. The
    // member is optional, so code that reads it must test it first, as
    // MsgAllowConnectBattleServer::ServerAddress does with its own block.
    static constexpr int32_t kPrivilegeSize = 1024;
    GC_HEADER_RECORD(MsgGmPride, MSG_GM_PRIDE)
    std::optional<Bytes> uGMPrivilege = Bytes(kPrivilegeSize, 0);
    GC_WIRE(Block(uGMPrivilege, kPrivilegeSize))
};

class MsgGmOpenIpList : public Msg {
public:
    GC_HEADER_RECORD(MsgGmOpenIpList, MSG_GM_OPENIPLIST)
    bool bOpen = false;
    GC_WIRE(bOpen)
};

class MsgGMM2GReqAddGameForbid : public Msg {
public:
    GC_HEADER_RECORD(MsgGMM2GReqAddGameForbid, MSG_GM_M2G_REQ_ADD_GAME_FORBID)
    uint8_t ucType = 0;
    uint32_t unID = 0, unSessionID = 0;
    GC_WIRE(ucType, unID, unSessionID)
};

class MsgGMG2MAckAddGameForbid : public Msg {
public:
    GC_HEADER_RECORD(MsgGMG2MAckAddGameForbid, MSG_GM_G2M_ACK_ADD_GAME_FORBID)
    uint8_t ucType = 0;
    uint32_t unID = 0;
    bool bResult = false;
    uint32_t unSessionID = 0;
    // bResult sits between unID and unSessionID, so the session id does not have the offset it has
    // in the request, 11 + 1 + 4 = 16. The add and delete answers share this layout.
    GC_WIRE(ucType, unID, bResult, unSessionID)
};

class MsgGMM2GReqDelGameForbid : public Msg {
public:
    GC_HEADER_RECORD(MsgGMM2GReqDelGameForbid, MSG_GM_M2G_REQ_DEL_GAME_FORBID)
    uint8_t ucType = 0;
    uint32_t unID = 0, unSessionID = 0;
    // Same fields and size as the add request, 11 + 1 + 4 + 4 = 20 bytes, so a handler must go by
    // the message type and not by the length.
    GC_WIRE(ucType, unID, unSessionID)
};

class MsgGMG2MAckDelGameForbid : public Msg {
public:
    GC_HEADER_RECORD(MsgGMG2MAckDelGameForbid, MSG_GM_G2M_ACK_DEL_GAME_FORBID)
    uint8_t ucType = 0;
    uint32_t unID = 0;
    bool bResult = false;
    uint32_t unSessionID = 0;
    GC_WIRE(ucType, unID, bResult, unSessionID)
};
