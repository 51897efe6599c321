/*
 * Carries a movement path between its fields and a byte stream; reading and writing take the
 * fields in the same order, so the two must change together.
 */
#include "net/MsgMoveRecords.h"

void MsgNotifyPlayerMoveList::ReadFromByteStreamBuff(ByteStreamBuff& b) {
    vPos.ReadFromByteStreamBuff(b);
    stSize = b.Read_Byte();
    uMoveType = b.Read_Byte();
    uMoveTime = b.Read_uLong();
    // Needs stSize from above: 5 reads 5 points, 40 reads 32.
    for (int i = 0; i < PointCount(); ++i) kTargetPos[static_cast<size_t>(i)].ReadFromByteStreamBuff(b);
}

void MsgNotifyPlayerMoveList::WriteToByteStreamBuff(ByteStreamBuff& b) {
    vPos.WriteToByteStreamBuff(b);
    b.AddUInt8(stSize);
    b.AddUInt8(uMoveType);
    b.AddUInt64(uMoveTime);
    for (int i = 0; i < PointCount(); ++i) kTargetPos[static_cast<size_t>(i)].WriteToByteStreamBuff(b);
}
