#pragma once
// The catalogue records with list builders: each builder adds one entry while room remains, and
// the header length then counts only the entries in use. The fixed arrays are read and written
// whole, whatever the count says, so no count reaches past them; entries past the end of a short
// body read as zeros.
#include <array>
#include <cstdint>
#include <string>

#include "net/Msg.h"
#include "net/MsgMoveRecords.h"
#include "net/RecordWire.h"
#include "net/enumProtocalCommand.h"

class SNpcInfo {
public:
    static constexpr int32_t eMaxNpcName = 16, eMaxAnimName = 16;
    int8_t stNpcId = 0;
    uint8_t byNpcType = 0;
    int8_t x = 0, y = 0;
    std::string szName, szAnimName;
    GC_WIRE(stNpcId, byNpcType, x, y, Text(szName, eMaxNpcName), Text(szAnimName, eMaxAnimName))
};

class MsgAllNpcOnTheMap : public Msg {
public:
    static constexpr int32_t eMaxNpc = 256;
    MsgAllNpcOnTheMap();
    uint16_t wNpcCount = 0;
    std::array<SNpcInfo, eMaxNpc> infos;
    GC_WIRE(wNpcCount, infos)
    // Appends while fewer than 256 are held; the length becomes 11 + 2 + count x entry size.
    bool AddNpc(const SNpcInfo& info);
};

class SItemInfo {
public:
    uint16_t ustItemID = 0;
    uint8_t ustItemCount = 0;
    bool bAdd = false;
    GC_WIRE(ustItemID, ustItemCount, bAdd)
};

class MsgItemChangeInfo : public Msg {
public:
    static constexpr int32_t eItemMaxCount = 100;
    MsgItemChangeInfo();
    uint8_t ustReason = 0;
    uint8_t ustItemCount = 0;
    std::array<SItemInfo, eItemMaxCount> stItemInfo;
    GC_WIRE(ustReason, ustItemCount, stItemInfo)
    bool AddItem(const SItemInfo& item);
    void CalculateLength();
};

class Friend {
public:
    Friend() = default;
    explicit Friend(uint32_t id, uint32_t ts = 0) : uid(id), ts_min(ts) {}
    uint32_t uid = 0;
    uint32_t ts_min = 0;
    uint16_t state = 0;
    std::string szName;
    uint16_t level = 0;
    uint16_t server_guid = 0;
    GC_WIRE(uid, ts_min, state, Text(szName, 128), level, server_guid)
};

class MsgR2CFriendList : public Msg {
public:
    static constexpr int32_t FRIENDS_COUNT_LIMIT = 200;
    MsgR2CFriendList();
    uint16_t friend_count_limit = 0;
    uint16_t count = 0;
    std::array<Friend, FRIENDS_COUNT_LIMIT> arr;
    GC_WIRE(friend_count_limit, count, arr)
    void AddFriend(uint32_t uid, uint32_t ts_min, uint16_t state);
    void AddFriend(const Friend& f);
};

class Req {
public:
    uint32_t uid = 0;
    uint32_t ts_min = 0;
    std::string greeting;
    GC_WIRE(uid, ts_min, Text(greeting, 128))
};

class MsgR2CFriendReqList : public Msg {
public:
    static constexpr int32_t FRIENDS_REQ_LIMIT = 40, FRIENDS_REQ_DEFAULT_LIMIT = 20;
    MsgR2CFriendReqList();
    uint16_t count = 0;
    std::array<Req, FRIENDS_REQ_LIMIT> arr;
    GC_WIRE(count, arr)
    // The greeting is stored in the entry too.
    void AddReq(uint32_t uid, uint32_t ts_min, const std::string& greeting);
};

class MsgReqSendHistoryCash : public Msg {
public:
    static constexpr int32_t eChargeCountMax = 100;
    MsgReqSendHistoryCash();
    uint32_t unAccountID = 0, unWorldGUID = 0, unSN = 0;
    std::string szMailTitle, szMailContent;
    uint8_t ustChangeCount = 0;
    std::array<uint32_t, eChargeCountMax> unItemID{};
    std::array<uint32_t, eChargeCountMax> ucItemCount{};
    GC_WIRE(unAccountID, unWorldGUID, unSN, Text(szMailTitle, 129), Text(szMailContent, 513), ustChangeCount,
            unItemID, ucItemCount)
    // Leaves the length alone.
    bool AddRecharge(uint32_t id, uint32_t count);
    void CalculateLength();
};

class MsgDebugPlayerMoveList : public Msg {
public:
    static constexpr int32_t eMoveList_Max_Size = 32;
    MsgDebugPlayerMoveList();
    SPosition vPos;
    uint8_t stSize = 0;
    std::array<SPosition, eMoveList_Max_Size> kTargetPos;
    GC_WIRE(vPos, stSize, kTargetPos)
    void CaluLength();
};

// A catalogue body record with its own reader: uNumCanChoose is not on the wire, and all 256
// candidates are read whatever the count says.
class stCandidate {
public:
    virtual ~stCandidate() = default;
    uint16_t uHeroID = 0, uNum = 0, stCityId = 0;
    GC_WIRE_VIRTUAL(uHeroID, uNum, stCityId)
};

class MsgS2CDuplicateDungeonCandidate {
public:
    static constexpr int32_t eMaxCandidate = 256;
    virtual ~MsgS2CDuplicateDungeonCandidate() = default;
    int32_t uSeconds = 0;
    std::array<uint16_t, 2> arraySummonerSkillID{};
    int32_t uMapIndex = 0;
    uint16_t uNumCanChoose = 0;
    uint16_t uCandidateNum = 0;
    std::array<stCandidate, eMaxCandidate> sCandidateHero;
    GC_WIRE_VIRTUAL(uSeconds, arraySummonerSkillID, uMapIndex, uCandidateNum, sCandidateHero)
};
