/*
 * Describes the byte layout of messages that put texts, broadcasts and kill notices on the screen,
 * along with a few small interface messages. A sender creates a record, which fills the header,
 * and then sets the fields; GC_WIRE packs them in its own order. Strings and arrays travel at full
 * width, so the length does not depend on how much of them is used.
 */
#pragma once
// Catalogue records of the broadcast texts and screens. No native code builds or reads them; the
// scripts handle these messages by buffer id. Each creation sets the message type and the packed
// size.
#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "net/Msg.h"
#include "net/RecordWire.h"
#include "net/enumProtocalCommand.h"

// The width of the broadcast texts.
inline constexpr int32_t eStringLength = 256;

class MsgShowMessageBox : public Msg {
public:
    enum : uint8_t { eTypeMessageBox = 0, eTypeDialogBox = 1 };
    GC_HEADER_RECORD(MsgShowMessageBox, MSG_SHOW_MESSAGEBOX)
    uint8_t uUIType = 0;
    std::string szText;
    GC_WIRE(uUIType, Text(szText, eStringLength))
};

class MsgShowText : public Msg {
public:
    // Numbers a 3 x 3 grid row by row from the left top, so a value is row x 3 + column:
    // eAlignRight is 1 x 3 + 2 = 5. eAlignMax is the number of positions, not a position.
    enum : uint8_t {
        eAlignLeftTop = 0,
        eAlignTop = 1,
        eAlignRightTop = 2,
        eAlignLeft = 3,
        eAlignMiddle = 4,
        eAlignRight = 5,
        eAlignLeftBottom = 6,
        eAlignBottom = 7,
        eAlignRightBottom = 8,
        eAlignMax = 9,
    };
    GC_HEADER_RECORD(MsgShowText, MSG_SHOWTEXT)
    bool bTile = false;
    uint32_t dwTime = 0, dwColor = 0;
    uint8_t byAlign = 0;
    int32_t iSize = -1;
    std::string szText;
    // iSize starts at -1 and is signed on the wire, so a reader must not take it as an unsigned
    // size.
    GC_WIRE(bTile, dwTime, dwColor, byAlign, iSize, Text(szText, eStringLength))
};

// The kill types of the broadcasts.
enum eKillType : uint8_t { eKillType_IsPlayer = 0, eKillType_IsMonster = 1 };

class MsgShowBroadCast : public Msg {
public:
    GC_HEADER_RECORD(MsgShowBroadCast, MSG_SHOWBROADCAST)
    std::array<uint32_t, 2> uPlayerIndex{};
    uint8_t uKillerType = 0;  // eKillType
    uint8_t uKillerSide = 0;
    uint8_t uMessageType = 0;
    // The killer type is one byte here but four in MsgShowBroadCastSide, which makes this record
    // 11 + 8 + 1 + 1 + 1 = 22 bytes.
    GC_WIRE(uPlayerIndex, uKillerType, uKillerSide, uMessageType)
};

class PlayerInfoForShowBroad {
public:
    bool bIsValid = false;
    uint32_t uSide = 0;
    uint16_t uProfID = 0;
    std::string szName;
    GC_WIRE(bIsValid, uSide, uProfID, Text(szName, 15))
};

class MsgShowBroadCastExt : public Msg {
public:
    GC_HEADER_RECORD(MsgShowBroadCastExt, MSG_SHOWBROADCAST_EXT)
    std::array<PlayerInfoForShowBroad, 2> info;
    std::string szText;
    // Both entries travel whatever their bIsValid says, so the text has a fixed offset.
    GC_WIRE(info, Text(szText, eStringLength))
};

class MsgShowKillInfo : public Msg {
public:
    GC_HEADER_RECORD(MsgShowKillInfo, MSG_SHOWKILLINFO)
    uint32_t uTargetIndex = 0, uKillerIndex = 0;
    std::array<uint32_t, 6> uHelperIndex{};
    uint32_t uActionIndex = 0;
    // All six helper slots travel and no count goes with them; unused ones stay 0. Size: 11 + 4 +
    // 4 + 6 x 4 + 4 = 47.
    GC_WIRE(uTargetIndex, uKillerIndex, uHelperIndex, uActionIndex)
};

class MsgShowHelpInfo : public Msg {
public:
    GC_HEADER_RECORD(MsgShowHelpInfo, MSG_SHOWHELPINFO)
    std::string szMsgText, szScriptText;
    GC_WIRE(Text(szMsgText, eStringLength), Text(szScriptText, eStringLength))
};

class MsgAckFirstTip : public Msg {
public:
    GC_HEADER_RECORD(MsgAckFirstTip, MSG_ACK_FIRSTTIP)
    uint16_t usFirstInfo = 0;
    GC_WIRE(usFirstInfo)
};

class MsgReqFirstTip : public Msg {
public:
    GC_HEADER_RECORD(MsgReqFirstTip, MSG_REQ_FIRSTTIP)
    uint16_t usFirstInfo = 0;
    GC_WIRE(usFirstInfo)
};

class MsgS2CSendSoftKeyboard : public Msg {
public:
    // Sets both the starting block of 100 zero bytes and the width on the wire. The list is
    // optional, so test it before reading.
    static constexpr int32_t kListSize = 100;
    GC_HEADER_RECORD(MsgS2CSendSoftKeyboard, MSG_S2CSENDSOFTKEYBOARD)
    std::optional<Bytes> btList = Bytes(kListSize, 0);
    GC_WIRE(Block(btList, kListSize))
};

class MsgOpenUI : public Msg {
public:
    GC_HEADER_RECORD(MsgOpenUI, MSG_OPEN_UI)
    int32_t uiFlag = 0;
    GC_WIRE(uiFlag)
};

class MsgShowBroadCastSide : public Msg {
public:
    GC_HEADER_RECORD(MsgShowBroadCastSide, MSG_SHOWBROADCASTSIDE)
    std::array<uint32_t, 2> uPlayerIndex{};
    uint32_t uKillerType = 0;  // eKillType
    uint8_t uMessageType = 0;
    uint16_t uSide = 0;
    uint32_t uType = 0;
    // Packed size is 11 + 8 + 4 + 1 + 2 + 4 = 30; uSide follows the single type byte without
    // padding.
    GC_WIRE(uPlayerIndex, uKillerType, uMessageType, uSide, uType)
};

class MsgS2CSyncPVar : public Msg {
public:
    GC_HEADER_RECORD(MsgS2CSyncPVar, MSG_S2C_PVAR_SYNC)
    uint16_t uIndex = 0;
    int32_t nValue = 0;
    GC_WIRE(uIndex, nValue)
};

class MsgShowBroadCastSpec : public Msg {
public:
    GC_HEADER_RECORD(MsgShowBroadCastSpec, MSG_SHOWBROADCAST_SPEC)
    uint32_t side = 0, type = 0, content_num = 0;
    GC_WIRE(side, type, content_num)
};
