/*
 * Builds messages that hold a fixed array of which only the first entries are used, and sets
 * header.uLength to leave the unused tail out. At the limit the NPC, item and recharge adds return
 * false, while the friend adds drop the entry silently. NPC, item and friend adds refresh the
 * length themselves; the recharge and debug lists need their length method called after the last
 * change.
 */
#include "net/MsgCatalogueLists.h"

namespace {
template <class T>
uint32_t EntrySize() {
    // T needs a default constructor and a packed size that does not depend on its content.
    // PackedSize counts a message header too, so that is taken off.
    T entry;
    return static_cast<uint32_t>(entry.PackedSize() - MsgHeader::Size);
}
}  // namespace

MsgAllNpcOnTheMap::MsgAllNpcOnTheMap() {
    header.uType = MSG_ALLNPCONTHEMAP;
    header.uLength = static_cast<uint32_t>(PackedSize());
}

bool MsgAllNpcOnTheMap::AddNpc(const SNpcInfo& info) {
    if (wNpcCount >= eMaxNpc) return false;
    infos[wNpcCount++] = info;
    // The 2 stands for the packed count: three NPCs give the header, 2 bytes and three entries.
    header.uLength = MsgHeader::Size + 2 + wNpcCount * EntrySize<SNpcInfo>();
    return true;
}

MsgItemChangeInfo::MsgItemChangeInfo() {
    header.uType = MSG_SMC_ITEM_CHANGE_INFO;
    CalculateLength();
}

bool MsgItemChangeInfo::AddItem(const SItemInfo& item) {
    if (ustItemCount >= eItemMaxCount) return false;
    stItemInfo[ustItemCount++] = item;
    CalculateLength();
    return true;
}

void MsgItemChangeInfo::CalculateLength() {
    const uint32_t packed = static_cast<uint32_t>(PackedSize());
    // The comparison keeps the unsigned subtraction from wrapping should the count exceed the
    // limit.
    header.uLength = ustItemCount < eItemMaxCount
                         ? packed - (eItemMaxCount - ustItemCount) * EntrySize<SItemInfo>()
                         : packed;
}

MsgR2CFriendList::MsgR2CFriendList() {
    header.uType = MSG_R2C_FRIEND_LIST;
    header.uLength = static_cast<uint32_t>(PackedSize());
}

void MsgR2CFriendList::AddFriend(uint32_t uid, uint32_t ts_min, uint16_t state) {
    Friend f(uid, ts_min);
    f.state = state;
    AddFriend(f);
}

void MsgR2CFriendList::AddFriend(const Friend& f) {
    if (count >= FRIENDS_COUNT_LIMIT) return;
    arr[count++] = f;
    header.uLength =
        static_cast<uint32_t>(PackedSize()) - (FRIENDS_COUNT_LIMIT - count) * EntrySize<Friend>();
}

MsgR2CFriendReqList::MsgR2CFriendReqList() {
    header.uType = MSG_R2C_FRIEND_REQ_LIST;
    header.uLength = static_cast<uint32_t>(PackedSize());
}

void MsgR2CFriendReqList::AddReq(uint32_t uid, uint32_t ts_min, const std::string& greeting) {
    if (count >= FRIENDS_REQ_LIMIT) return;
    Req& r = arr[count++];
    r.uid = uid;
    r.ts_min = ts_min;
    r.greeting = greeting;
    header.uLength = static_cast<uint32_t>(PackedSize()) - (FRIENDS_REQ_LIMIT - count) * EntrySize<Req>();
}

MsgReqSendHistoryCash::MsgReqSendHistoryCash() {
    header.uType = MSG_G2M_REQ_SEND_HISTORY_CASH;
    header.uLength = static_cast<uint32_t>(PackedSize());
}

bool MsgReqSendHistoryCash::AddRecharge(uint32_t id, uint32_t n) {
    if (ustChangeCount >= eChargeCountMax) return false;
    unItemID[ustChangeCount] = id;
    ucItemCount[ustChangeCount] = n;
    ++ustChangeCount;
    return true;
}

void MsgReqSendHistoryCash::CalculateLength() {
    const uint32_t packed = static_cast<uint32_t>(PackedSize());
    // Each free slot takes off 8 bytes, 4 for the id and 4 for the count, so five free slots take
    // off 40.
    header.uLength =
        ustChangeCount < eChargeCountMax ? packed - 8u * (eChargeCountMax - ustChangeCount) : packed;
}

MsgDebugPlayerMoveList::MsgDebugPlayerMoveList() {
    header.uType = MSG_S2C_PLAYER_DEBUGMOVELIST;
    header.uLength = 0;
}

void MsgDebugPlayerMoveList::CaluLength() {
    // Clamped, because a stSize above the limit would make the subtraction below wrap.
    const uint32_t n = stSize < eMoveList_Max_Size ? stSize : eMoveList_Max_Size;
    header.uLength = static_cast<uint32_t>(PackedSize()) - (eMoveList_Max_Size - n) * 4u;
}
