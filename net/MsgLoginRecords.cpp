/*
 * Turns a fixed address block into text and reads equipment lists whose length the caller
 * supplies.
 */
#include "net/MsgLoginRecords.h"

#include <algorithm>

std::optional<std::string> MsgAllowConnectBattleServer::ServerAddress() const {
    if (!szServerIPAddr) return std::nullopt;
    // With no zero byte in the block, find returns end() and the whole block is used.
    const auto end = std::find(szServerIPAddr->begin(), szServerIPAddr->end(), uint8_t{0});
    return std::string(szServerIPAddr->begin(), end);
}

void MsgALLEquip::ReadFromByteStreamBuff(ByteStreamBuff& b, int32_t count) {
    equips.clear();
    artifacts.clear();
    if (count <= 0) return;
    // The count is the caller's (the player's equipment count), not outside data.
    equips.resize(static_cast<size_t>(count));
    artifacts.resize(static_cast<size_t>(count));
    // All equips precede all artifacts on the wire, so the two loops can't be merged.
    for (auto& e : equips) e.ReadFromByteStreamBuff(b);
    for (auto& a : artifacts) a.ReadFromByteStreamBuff(b);
}
