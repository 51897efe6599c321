/*
 * Reads the two records whose element count is sent with them, limiting it to what the body holds.
 */
#include "net/MsgBattleRecords.h"

void MsgBulletNotifyCollideCollectTarID::ReadFromByteStreamBuff(ByteStreamBuff& b) {
    stType = b.Read_Byte();
    const uint8_t sent = b.Read_Byte();
    uint8_t n = 0;
    // With 40 sent and 20 bytes left, five ids are read and stSize becomes 5.
    while (n < sent && n < eCollect_Max_Size && RecordWire::BytesLeft(b) >= 4)
        uCollectTarID[n++] = b.Read_uInt();
    stSize = n;
}

void MsgSetMaskEx::ReadFromByteStreamBuff(ByteStreamBuff& b) {
    m_mask_num = b.Read_uShort();
    // The count is checked against the bytes left before anything is allocated.
    const int32_t fit = RecordWire::BytesLeft(b) / 5;
    // A count of 10 with 23 bytes left gives four cells; m_mask_num stays 10.
    const int32_t n = m_mask_num < fit ? m_mask_num : fit;
    m_mask_array.assign(static_cast<size_t>(n), MaskInfo{});
    for (auto& cell : m_mask_array) cell.ReadFromByteStreamBuff(b);
}
