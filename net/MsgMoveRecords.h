#pragma once
// Movement and facing records of the battle server (the header id names the unit unless a
// record carries its own id). Position pairs travel y first.
#include <array>
#include <cstdint>

#include "net/Msg.h"
#include "net/RecordWire.h"

// Declared x, y; every SPosition travels y first.
struct SPosition {
    int16_t x = 0;
    int16_t y = 0;
    GC_WIRE_LIST(y, x)
    void ReadFromByteStreamBuff(ByteStreamBuff& b) {
        x = y = 0;  // cleared first
        y = b.Read_Short();
        x = b.Read_Short();
    }
};

class MsgPlayerVerifyPos {
public:
    SPosition vPos, vDir;
    bool bGap = false;
    float fGap = 0.0f;
    bool bChange = false;
    GC_WIRE(vPos, vDir, bGap, fGap, bChange)
};

class MsgAIMovingStatus {
public:
    uint8_t bMoving = 0;
    GC_WIRE(bMoving)
};

class MsgPlayerInstantMove {
public:
    SPosition kTargetPos;
    bool bCameraMove = false;
    GC_WIRE(kTargetPos, bCameraMove)
};

// Also the client's own path command (pets, the exit-sight handler and the path request fill
// one); it then holds at most 32 points.
class MsgNotifyPlayerMoveList {
public:
    static constexpr int eMoveList_Max_Size = 32;
    SPosition vPos;
    uint8_t stSize = 0;  // the count as sent, also above 32
    uint8_t uMoveType = 0;
    uint64_t uMoveTime = 0;  // server ms since 1970 at which the path starts
    std::array<SPosition, eMoveList_Max_Size> kTargetPos;
    // At most 32 points are read; the rest of a longer list is left unread.
    void ReadFromByteStreamBuff(ByteStreamBuff& b);
    void WriteToByteStreamBuff(ByteStreamBuff& b);
    int32_t PointCount() const { return stSize < eMoveList_Max_Size ? stSize : eMoveList_Max_Size; }
};

class MsgStopMove {
public:
    SPosition sRectifyPos;
    GC_WIRE(sRectifyPos)
};

class MsgChangeDir {
public:
    uint32_t uPlayerID = 0;  // the unit; the header id is not used
    int16_t iDirY = 0;
    int16_t iDirX = 0;
    GC_WIRE(uPlayerID, iDirY, iDirX)
};

class MsgPlayerAssaultSyncPos {
public:
    SPosition vPos;
    float fHeight = 0.0f;
    SPosition vDir;
    bool bEnd = false;
    GC_WIRE(vPos, fHeight, vDir, bEnd)
};

class MsgChangeDirLimited {
public:
    enum : int16_t { eState_Begin = 0, eState_End = 1 };
    uint32_t uPlayerID = 0;
    float fRotateSpeed = 0.0f;
    int16_t iDirY = 0;
    int16_t iDirX = 0;
    int16_t iState = 0;
    GC_WIRE(uPlayerID, fRotateSpeed, iDirY, iDirX, iState)
};

// Records that native code does not read.
struct MsgUnPlayerMovingToPos {
    SPosition vPos, vEndPos;
    GC_WIRE(vPos, vEndPos)
};
struct MsgUnPlayerMovingVerifyPos {
    SPosition vPos;
    GC_WIRE(vPos)
};
struct MsgNotifyPlayerStop {
    SPosition vPos;
    GC_WIRE(vPos)
};

// Header-carrying layouts of the movement protocol that native code does not read.
class MsgPlayerStopAck : public Msg {
public:
    MsgPlayerStopAck() {
        header.uType = 27108;  // MSG_S2C_PLAYER_STOP_ACK
        header.uLength = static_cast<uint32_t>(PackedSize());
    }
    SPosition vPos;
    uint32_t uiLockTime = 0;
    GC_WIRE(vPos, uiLockTime)
};

// No fields; its handler uses the header id alone.
class MsgPlayerResetMove : public Msg {
public:
    MsgPlayerResetMove() { header.uType = 27112, header.uLength = MsgHeader::Size; }  // MSG_S2C_PLAYER_RESETMOVE
};
