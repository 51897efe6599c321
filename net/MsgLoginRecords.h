#pragma once
// Gate-side records that native code reads (enter world, create role, battle map change, battle
// server grant, equipment notices) and the layouts of the login and link messages the managers
// write field by field.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "net/Msg.h"
#include "net/RecordWire.h"
#include "net/SItemRecords.h"
#include "net/STRoleRecords.h"
#include "net/enumProtocalCommand.h"

enum eReconnectType : uint8_t { eRT_None = 0, eRT_WaitRoom = 1, eRT_Battle = 2 };
enum ePlayerStatus : uint8_t { ePlayerStatus_Live = 1, ePlayerStatus_Dead = 2 };

class MsgAckEnterWorld {
public:
    bool bSuccess = false;
    uint32_t dwPlayerCharacterID = 0;  // the role id
    uint32_t uAccountID = 0;
    STPlayerInfo m_PlayerInfo;
    uint32_t uGameGUID = 0;
    uint8_t cTutorialStep = 0;
    uint8_t bReconnect = 0;  // eReconnectType
    bool bNewChar = false;
    uint32_t usMapID = 0;
    bool bGoSwitch = false;  // the client steers the main role (pre-move mode)
    int32_t uAttackTime = 0;
    uint8_t uPlayerStatus = 0;  // ePlayerStatus
    uint64_t uServerTime = 0;   // server ms since 1970
    GC_WIRE(bSuccess, dwPlayerCharacterID, uAccountID, m_PlayerInfo, uGameGUID, cTutorialStep, bReconnect,
            bNewChar, usMapID, bGoSwitch, uAttackTime, uPlayerStatus, uServerTime)
};

class MsgAckCreateChar {
public:
    uint16_t m_usResult = 0;  // 0 success
    uint32_t m_uiAccountID = 0;
    STDBRoleInfo m_stRoleInfo;
    GC_WIRE(m_usResult, m_uiAccountID, m_stRoleInfo)
};

class MsgChangeMap {
public:
    uint32_t dwMapId = 0;
    uint16_t new_map_x = 0;
    uint16_t new_map_y = 0;
    uint8_t byDir = 0;
    uint8_t uSide = 0;
    float fX = 0.0f;
    float fY = 0.0f;
    GC_WIRE(dwMapId, new_map_y, new_map_x, byDir, uSide, fY, fX)
};

class MsgAllowConnectBattleServer {
public:
    static constexpr int32_t kAddressSize = 32;
    std::optional<Bytes> szServerIPAddr = Bytes(kAddressSize, 0);
    uint16_t uServerPort = 0;
    uint32_t uSecretKey = 0;  // sent back in MSG_C2G_REQ_CONNECT_BATTLE_SERVER
    GC_WIRE(Block(szServerIPAddr, kAddressSize), uServerPort, uSecretKey)
    // The address as UTF-8 text up to the first 00; none when the block was absent.
    std::optional<std::string> ServerAddress() const;
};

class MsgEquipChanged2 {
public:
    virtual ~MsgEquipChanged2() = default;
    uint8_t cWhere = 0;
    SItemData equip;
    SArtifactItemInfo artifact;
    GC_WIRE_VIRTUAL(cWhere, equip, artifact)
};

// The element count is not on the wire: the caller passes it.
class MsgALLEquip {
public:
    std::vector<SItemData> equips;
    std::vector<SArtifactItemInfo> artifacts;
    void ReadFromByteStreamBuff(ByteStreamBuff& b, int32_t count);
};

// Written by the login manager (packed size 24).
class MsgEnterWorld : public Msg {
public:
    GC_HEADER_RECORD(MsgEnterWorld, MSG_ENTERWORLD)
    uint8_t stWhichSlot = 0;
    uint32_t uiCharacterID = 0;
    uint32_t m_uiAccountID = 0;
    uint32_t m_uIPAddr = 0;  // sent as 0
    GC_WIRE(stWhichSlot, uiCharacterID, m_uiAccountID, m_uIPAddr)
};

// Holds its header record in _msg.
class MsgCreateChar {
public:
    MsgCreateChar() {
        _msg.header.uType = MSG_CREATECHAR;
        _msg.header.uLength = static_cast<uint32_t>(PackedSize());
    }
    Msg _msg;
    uint8_t stWhichSlot = 0;
    uint8_t shModelId = 0;
    uint32_t uAccountId = 0;
    STCreateInfo create;
    GC_WIRE(stWhichSlot, shModelId, uAccountId, create)
};

// Written by the battle-link manager on the battle connection (packed size 15).
class MsgReqConnectBattleServer : public Msg {
public:
    GC_HEADER_RECORD(MsgReqConnectBattleServer, MSG_C2G_REQ_CONNECT_BATTLE_SERVER)
    uint32_t uSecretKey = 0;
    GC_WIRE(uSecretKey)
};

enum EResult : uint8_t {
    eResultSuccess = 0,
    eErrIPNotMatch = 1,
    eErrTokenNotFound = 2,
    eErrTokenNotMatch = 3,
    eErrClientAlreadyConnected = 4,
    eErrDuplicateClosed = 5,
};

class MsgAckConnectBattleServer : public Msg {
public:
    GC_HEADER_RECORD(MsgAckConnectBattleServer, MSG_G2C_ACK_CONNECT_BATTLE_SERVER)
    uint8_t uReslut = 0;  // EResult; 0 means linked
    GC_WIRE(uReslut)
};

class MsgReqReconnectBattleServer : public Msg {
public:
    GC_HEADER_RECORD(MsgReqReconnectBattleServer, MSG_C2G_REQ_RECONNECT_BATTLE_SERVER)
    uint32_t uSecretKey = 0;
    GC_WIRE(uSecretKey)
};

class MsgAckReconnectBattleServer : public Msg {
public:
    GC_HEADER_RECORD(MsgAckReconnectBattleServer, MSG_G2C_ACK_RECONNECT_BATTLE_SERVER)
    uint8_t uReslut = 0;
    GC_WIRE(uReslut)
};

class MsgNotifyBattleWillClose : public Msg {
public:
    MsgNotifyBattleWillClose() {
        header.uType = MSG_NOTIFY_BATTLE_WILL_CLOSE, header.uLength = MsgHeader::Size;
    }
};

class MsgAckBattleWillClose : public Msg {
public:
    MsgAckBattleWillClose() { header.uType = MSG_ACK_BATTLE_WILL_CLOSE, header.uLength = MsgHeader::Size; }
};

// The hub treats this type as the end of a connection's queue for the frame.
class MsgS2CReConnectReady : public Msg {
public:
    MsgS2CReConnectReady() { header.uType = MSG_S2C_RECONNECT_READY, header.uLength = MsgHeader::Size; }
};

// Written by the movement handler (packed size 13); holds its header record in _msg.
class MsgChangeClientPreMove {
public:
    MsgChangeClientPreMove() {
        _msg.header.uType = MSG_C2S_CHANGE_CLIENTPREMOVE;
        _msg.header.uLength = static_cast<uint32_t>(PackedSize());
    }
    Msg _msg;
    uint16_t clientPreMove = 0;  // 1: the client steers the main role
    GC_WIRE(clientPreMove)
};
