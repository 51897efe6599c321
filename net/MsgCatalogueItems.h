/*
 * Lays out item, bag, lock, equipment, shop, bank and exchange messages as passive records, often
 * in pairs of request and answer. Some answers repeat fields of their request, while those of the
 * exchanges carry just nSN or unSN and a success flag, so the requester has to keep that number to
 * match the two. Paired records do not always list their shared fields in the same order, so no
 * offset may be assumed from the other half. Indexes, counts and amounts are stored as given,
 * without a check of range, stock or balance.
 */
#pragma once
// Catalogue records of items, bags and equipment, and of the shop, money, bank and exchange. No
// native code builds or reads them; the scripts handle these messages by buffer id. Each creation
// sets the message type and the packed size. The item change list and the recharge history, which
// have list builders, are in net/MsgCatalogueLists.h.
#include <array>
#include <cstdint>
#include <string>

#include "net/Msg.h"
#include "net/RecordWire.h"
#include "net/enumProtocalCommand.h"

// Items, bags and equipment.
class MsgReqMoveItem : public Msg {
public:
    GC_HEADER_RECORD(MsgReqMoveItem, MSG_REQ_MOVEITEM)
    uint32_t uiNpcID = 0;
    uint8_t ustKey = 0, ustSrcType = 0, ustSrcIndex = 0, ustDstType = 0;
    // Signed, unlike ustSrcIndex: it can carry a negative value, but a slot above 127 does not
    // fit, while the source index goes up to 255.
    int8_t ustDstIndex = 0;
    int16_t nCount = 0;
    GC_WIRE(uiNpcID, ustKey, ustSrcType, ustSrcIndex, ustDstType, ustDstIndex, nCount)
};

class MsgReqDropItemToFloor : public Msg {
public:
    GC_HEADER_RECORD(MsgReqDropItemToFloor, MSG_REQ_DROPITEMTOFLOOR)
    uint8_t ustKey = 0, ustBagType = 0, ustIndex = 0;
    // Three single bytes come first, so the floats start at offset 3 of the packed body and have
    // to be copied out, not read through a float pointer.
    float fx = 0.0f, fy = 0.0f;
    GC_WIRE(ustKey, ustBagType, ustIndex, fx, fy)
};

class MsgPackCountChange : public Msg {
public:
    GC_HEADER_RECORD(MsgPackCountChange, MSG_SMC_PACK_COUNT_CHANGE)
    uint8_t cPackType = 0, cCount = 0;
    GC_WIRE(cPackType, cCount)
};

class MsgTimeBagBuy : public Msg {
public:
    GC_HEADER_RECORD(MsgTimeBagBuy, MSG_CMS_TIMEBAG_BUY)
    uint8_t cPackType = 0;
    uint16_t usBuyType = 0;
    uint32_t uEndUseTime = 0;
    // usBuyType puts uEndUseTime at offset 3 of the body; in MsgTimeBagChange it follows the bag
    // type directly, at offset 1.
    GC_WIRE(cPackType, usBuyType, uEndUseTime)
};

class MsgTimeBagChange : public Msg {
public:
    GC_HEADER_RECORD(MsgTimeBagChange, MSG_SMC_TIMEBAG_CHANGE)
    uint8_t cPackType = 0;
    uint32_t uEndUseTime = 0;
    bool bEnableFlag = false;
    GC_WIRE(cPackType, uEndUseTime, bEnableFlag)
};

class MsgTimeBagUnDredge : public Msg {
public:
    GC_HEADER_RECORD(MsgTimeBagUnDredge, MSG_CMS_TIMEBAG_UNDREDGE)
    uint8_t cPackType = 0;
    GC_WIRE(cPackType)
};

// Its creation sets the header type 0.
class MsgReqUseItem : public Msg {
public:
    // btUseType starts as EUSETYPE_NORMAL, so only use through a shortcut has to set it.
    enum : uint8_t { EUSETYPE_NORMAL = 0, EUSETYPE_SHORTCUT = 1 };
    GC_HEADER_RECORD(MsgReqUseItem, 0)
    uint8_t btBagType = 0, btIndex = 0;
    uint32_t stDstChar = 0;
    uint8_t btUseType = 0;
    GC_WIRE(btBagType, btIndex, stDstChar, btUseType)
};

class MsgAckUseItem : public Msg {
public:
    GC_HEADER_RECORD(MsgAckUseItem, MSG_ACK_USE_ITEM)
    uint8_t btBagType = 0;
    uint16_t ustItemID = 0;
    uint8_t btIndex = 0;
    uint32_t stDstChar = 0, unItemResult = 0;
    // The item id sits between bag type and index, so btIndex is at offset 3 here and at offset 1
    // in MsgReqUseItem.
    GC_WIRE(btBagType, ustItemID, btIndex, stDstChar, unItemResult)
};

class MsgChangeBagSize : public Msg {
public:
    GC_HEADER_RECORD(MsgChangeBagSize, MSG_CHANGE_BAGSIZE)
    uint16_t ustCurSize = 0;
    // Holds 16 bits and names no bag, while MsgPackCountChange gives a bag type and a count of at
    // most 255.
    GC_WIRE(ustCurSize)
};

class MsgEquip : public Msg {
public:
    // Both indexes start at -1, which is no slot index, so an unset field stands out from slot 0.
    GC_HEADER_RECORD(MsgEquip, MSG_CMS_EQUIP)
    int16_t nPackIndex = -1, nWhere = -1;
    uint8_t uKey = 0;
    GC_WIRE(nPackIndex, nWhere, uKey)
};

class MsgEquipAck : public Msg {
public:
    GC_HEADER_RECORD(MsgEquipAck, MSG_SMC_EQUIP_ACK)
    uint16_t uWhere = 0;
    int16_t nPackIndex = -1;
    uint8_t uKey = 0;
    // The order is the reverse of MsgEquip, which sends nPackIndex before nWhere. Both are 16 bits
    // wide, so reading one record with the layout of the other swaps the two values without a size
    // error.
    GC_WIRE(uWhere, nPackIndex, uKey)
};

class MsgUnEquip : public Msg {
public:
    // Has the same body as MsgEquipAck; only the message type tells them apart.
    GC_HEADER_RECORD(MsgUnEquip, MSG_CMS_UNEQUIP)
    uint16_t uWhere = 0;
    int16_t nPackIndex = -1;
    uint8_t uKey = 0;
    GC_WIRE(uWhere, nPackIndex, uKey)
};

class MsgUnEquipAck : public Msg {
public:
    GC_HEADER_RECORD(MsgUnEquipAck, MSG_SMC_UNEQUIP_ACK)
    uint16_t uWhere = 0;
    GC_WIRE(uWhere)
};

class MsgLockItem : public Msg {
public:
    // Also used by MsgSendPwdOfItemOnLoaded, so changing it alters the layout of both messages.
    static constexpr int32_t ePWD_OF_ITEM = 20;
    GC_HEADER_RECORD(MsgLockItem, MSG_LOCK_ITEM)
    std::string szItem_PWD;
    uint16_t ustDstIndex = 0;
    int32_t nOperateWho = 0;
    GC_WIRE(Text(szItem_PWD, ePWD_OF_ITEM), ustDstIndex, nOperateWho)
};

class MsgUnLockItem : public Msg {
public:
    GC_HEADER_RECORD(MsgUnLockItem, MSG_UNLOCK_ITEM)
    uint16_t ustDstIndex = 0;
    int32_t nOperateWho = 0;
    GC_WIRE(ustDstIndex, nOperateWho)
};

GC_EMPTY_RECORD(MsgApplyClearPwd, MSG_APPLY_CLEARITEMPWD)

class MsgAckApplyClearPwd : public Msg {
public:
    GC_HEADER_RECORD(MsgAckApplyClearPwd, MSG_ACK_APPLY_CLEARITEMPWD)
    int32_t nLeftedDays = 0;
    GC_WIRE(nLeftedDays)
};

class MsgSendPwdOfItemOnLoaded : public Msg {
public:
    GC_HEADER_RECORD(MsgSendPwdOfItemOnLoaded, MSG_ONMAPLOADEDSENDITEMOFPWD)
    std::string szItem_PWD;
    GC_WIRE(Text(szItem_PWD, MsgLockItem::ePWD_OF_ITEM))
};

class MsgTellCLockNum : public Msg {
public:
    GC_HEADER_RECORD(MsgTellCLockNum, MSG_TELLC_LOCKNUM)
    int32_t nLockNum = 0, nLockNumMax = 0;
    bool bIsShow = false;
    GC_WIRE(nLockNum, nLockNumMax, bIsShow)
};

class MsgMoveLockIntensify : public Msg {
public:
    // Gives the direction of the move, icon to pack by default; eMax is a bound and not a third
    // direction.
    enum : int8_t { eIconToPack = 0, ePackToIcon = 1, eMax = 2 };
    GC_HEADER_RECORD(MsgMoveLockIntensify, MSG_MOVE_LOCKINTENSIFY)
    int8_t stMoveType = 0;
    uint16_t stSrcIndex = 0, stDstIndex = 0, stCount = 0;
    GC_WIRE(stMoveType, stSrcIndex, stDstIndex, stCount)
};

class MsgMoveUnSoulBound : public Msg {
public:
    enum : int8_t { eIconToPack = 0, ePackToIcon = 1, eMax = 2 };
    // The body equals that of MsgMoveLockIntensify, seven bytes in all (1 + 3 * 2), so a reader
    // has to go by the message type.
    GC_HEADER_RECORD(MsgMoveUnSoulBound, MSG_MOVE_UNSOULBOUND)
    int8_t stMoveType = 0;
    uint16_t stSrcIndex = 0, stDstIndex = 0, stCount = 0;
    GC_WIRE(stMoveType, stSrcIndex, stDstIndex, stCount)
};

class MsgLockIntensify : public Msg {
public:
    // stRec starts as eSuc, so a refusal has to be set explicitly.
    enum : int8_t { eSuc = 0, eNotEnoughMoney = 1, eMax = 2 };
    GC_HEADER_RECORD(MsgLockIntensify, MSG_LOCKINTENSIFY)
    int8_t stRec = 0;
    GC_WIRE(stRec)
};

GC_EMPTY_RECORD(MsgCallLockIntensifyUI, MSG_CALLLOCKINTENSIFYUI)
GC_EMPTY_RECORD(MsgCallLockIntensify, MSG_CALLLOCKINTENSIFY)

class MsgUnSoulBound : public Msg {
public:
    // The codes differ from those of MsgLockIntensify: 1 means eNotBound here and eNotEnoughMoney
    // there, so the two results need separate handling.
    enum : int8_t { eSuc = 0, eNotBound = 1, eNotEnoughMoney = 2, eMax = 3 };
    GC_HEADER_RECORD(MsgUnSoulBound, MSG_UNSOULBOUND)
    int8_t stRec = 0;
    GC_WIRE(stRec)
};

GC_EMPTY_RECORD(MsgCallUnSoulBound, MSG_CALLUNSOULBOUND)

// Shop, money, bank and exchange.
class MsgBuyOrSellGoods : public Msg {
public:
    GC_HEADER_RECORD(MsgBuyOrSellGoods, MSG_BUYORSELLGOODS)
    uint16_t ustItemId = 0, ustPackIndex = 0, ustCount = 0;
    bool bIsBuy = false;
    GC_WIRE(ustItemId, ustPackIndex, ustCount, bIsBuy)
};

class MsgAckBuyOrSellGoods : public Msg {
public:
    // Zero is success and also the default of ustResult, so each refusal has to set its own code.
    enum : uint16_t {
        error_sucess = 0,
        error_shop_no_this_item = 1,
        error_you_no_this_item = 2,
        error_game_no_this_item = 3,
        error_no_stock_item = 4,
        error_money_not_enough = 5,
    };
    GC_HEADER_RECORD(MsgAckBuyOrSellGoods, MSG_ACKBUYORSELLGOODS)
    uint16_t ustItemId = 0, ustPackIndex = 0, ustCount = 0;
    bool bIsBuy = false;
    uint16_t ustResult = 0;
    bool bCanUse = true;
    // Starts at -1, so that an unset time differs from a time of 0.
    int64_t n64UseTime = -1;
    uint32_t dwCurMoney = 0;
    GC_WIRE(ustItemId, ustPackIndex, ustCount, bIsBuy, ustResult, bCanUse, n64UseTime, dwCurMoney)
};

class MsgReqExchangeCash : public Msg {
public:
    GC_HEADER_RECORD(MsgReqExchangeCash, MSG_G2M_REQ_EXCHANGECASH)
    uint32_t nAccountID = 0, nWorldGUID = 0, nSN = 0;
    // A float holds whole numbers exactly only up to 16,777,216, and a fraction such as 0.1 is
    // rounded, so amounts should not be compared for equality.
    float fCash = 0.0f;
    uint32_t nType = 0, nItemID = 0, nItmeCount = 0, nCurrency = 0, nPlatform = 0;
    std::string itemInfo;
    GC_WIRE(nAccountID, nWorldGUID, nSN, fCash, nType, nItemID, nItmeCount, nCurrency, nPlatform,
            Text(itemInfo, 15))
};

class MsgAckExchangeCash : public Msg {
public:
    GC_HEADER_RECORD(MsgAckExchangeCash, MSG_M2G_ACK_EXCHANGECASH)
    uint32_t nSN = 0;
    // Starts as true, while the other exchange answers start as false; a failed cash exchange
    // therefore has to clear it explicitly.
    bool bSuccess = true;
    GC_WIRE(nSN, bSuccess)
};

// The mail texts of the exchange requests.
inline constexpr int32_t kMailTitleSize = 129, kMailContentSize = 513;

class MsgReqExchangeItem : public Msg {
public:
    GC_HEADER_RECORD(MsgReqExchangeItem, MSG_G2M_REQ_EXCHANGEITEM)
    uint32_t unAccountID = 0, unWorldGUID = 0, unSN = 0;
    // The arrays run in parallel: unItemID[i] belongs with ucItemCount[i]. On the wire the six ids
    // (24 bytes) come first and the six counts follow, not pair by pair. There is no entry count,
    // and unused slots stay zero.
    std::array<uint32_t, 6> unItemID{}, ucItemCount{};
    uint32_t unExp = 0, unMoney = 0;
    // Packed with the two mail sizes above, which the attribute item and hero requests share;
    // changing either constant alters all three layouts.
    std::string szMailTitle, szMailContent;
    uint8_t uType = 0;
    bool bIsGlobal = false;
    GC_WIRE(unAccountID, unWorldGUID, unSN, unItemID, ucItemCount, unExp, unMoney,
            Text(szMailTitle, kMailTitleSize), Text(szMailContent, kMailContentSize), uType, bIsGlobal)
};

class MsgAckExchangeItem : public Msg {
public:
    GC_HEADER_RECORD(MsgAckExchangeItem, MSG_M2G_ACK_EXCHANGEITEM)
    uint32_t unSN = 0;
    bool bSuccess = false;
    GC_WIRE(unSN, bSuccess)
};

class MsgReqExchangeAttrItem : public Msg {
public:
    GC_HEADER_RECORD(MsgReqExchangeAttrItem, MSG_G2M_REQ_EXCHANGEATTRITEM)
    uint32_t unAccountID = 0, unWorldGUID = 0, unSN = 0, unItemID = 0;
    // One byte, so at most 255 pieces, whereas the field of the same name in MsgReqExchangeItem is
    // an array of 32-bit counts.
    uint8_t ucItemCount = 0, ucItemSkillLevel = 0, ucItemAttrLevel = 0;
    // All six T values go out before the six V values, so entry i of one array lies 24 bytes from
    // entry i of the other.
    std::array<uint32_t, 6> unItemRandAttrT{}, unItemRandAttrV{};
    std::array<uint32_t, 3> unItemGemID{};
    uint32_t unItemTimes = 0;
    std::string szMailTitle, szMailContent;
    GC_WIRE(unAccountID, unWorldGUID, unSN, unItemID, ucItemCount, ucItemSkillLevel, ucItemAttrLevel,
            unItemRandAttrT, unItemRandAttrV, unItemGemID, unItemTimes, Text(szMailTitle, kMailTitleSize),
            Text(szMailContent, kMailContentSize))
};

class MsgAckExchangeAttrItem : public Msg {
public:
    GC_HEADER_RECORD(MsgAckExchangeAttrItem, MSG_M2G_ACK_EXCHANGEATTRITEM)
    uint32_t unSN = 0;
    bool bSuccess = false;
    GC_WIRE(unSN, bSuccess)
};

class MsgReqExchangeHero : public Msg {
public:
    GC_HEADER_RECORD(MsgReqExchangeHero, MSG_G2M_REQ_EXCHANGEHERO)
    uint32_t unAccountID = 0, unWorldGUID = 0, unSN = 0, unHeroID = 0, unTimes = 0;
    std::string szMailTitle, szMailContent;
    GC_WIRE(unAccountID, unWorldGUID, unSN, unHeroID, unTimes, Text(szMailTitle, kMailTitleSize),
            Text(szMailContent, kMailContentSize))
};

class MsgAckExchangeHero : public Msg {
public:
    // unSN is the only link to the request: the hero and account ids are not repeated. The success
    // flag starts as false, so an answer left unset reads as a failure.
    GC_HEADER_RECORD(MsgAckExchangeHero, MSG_M2G_ACK_EXCHANGEHERO)
    uint32_t unSN = 0;
    bool bSuccess = false;
    GC_WIRE(unSN, bSuccess)
};

class MsgUpdateBank : public Msg {
public:
    GC_HEADER_RECORD(MsgUpdateBank, MSG_UPDATEBANK)
    uint32_t dwCurMoney = 0, dwMaxMoney = 0, dwUpgrade = 0, dwPlayerMoney = 0;
    GC_WIRE(dwCurMoney, dwMaxMoney, dwUpgrade, dwPlayerMoney)
};

class MsgReqBankTrade : public Msg {
public:
    // dwMoney is unsigned, so the direction comes from byOperate and not from a sign. The amount
    // stays in the body for eUpgradeBank too, because the wire list is fixed.
    enum : uint8_t { ePushMoney = 0, ePopMoney = 1, eUpgradeBank = 2 };
    GC_HEADER_RECORD(MsgReqBankTrade, MSG_REQ_BANKTRADE)
    uint8_t byOperate = 0;
    uint32_t dwMoney = 0;
    GC_WIRE(byOperate, dwMoney)
};

class MsgAckBankTrade : public Msg {
public:
    GC_HEADER_RECORD(MsgAckBankTrade, MSG_ACK_BANKTRADE)
    uint8_t byResult = 0;
    GC_WIRE(byResult)
};

class MsgShopCenterBuy : public Msg {
public:
    GC_HEADER_RECORD(MsgShopCenterBuy, MSG_SHOPCENTERBUY)
    uint16_t ustItemId = 0, ustCount = 0;
    GC_WIRE(ustItemId, ustCount)
};

class MsgRetShopCenterItemCnt : public Msg {
public:
    GC_HEADER_RECORD(MsgRetShopCenterItemCnt, MSG_RETSHOPCENTERCNT)
    uint16_t ustItemId = 0, ustCount = 0;
    // The body matches MsgShopCenterBuy, an item id and a count of 16 bits each; the message type
    // alone separates purchase and reply.
    GC_WIRE(ustItemId, ustCount)
};

class MsgGlodCovSilver : public Msg {
public:
    GC_HEADER_RECORD(MsgGlodCovSilver, MSG_GLODCOVSILVER)
    uint16_t ustCount = 0;
    GC_WIRE(ustCount)
};

class MsgAckGlodCovSilver : public Msg {
public:
    GC_HEADER_RECORD(MsgAckGlodCovSilver, MSG_ACKGLODCOVSILVER)
    uint16_t ustCount = 0, ustSilver = 0;
    // ustSilver has 16 bits and wraps above 65,535, so 70,000 would arrive as 4,464.
    GC_WIRE(ustCount, ustSilver)
};

class MsgReliveNeedSilver : public Msg {
public:
    GC_HEADER_RECORD(MsgReliveNeedSilver, MSG_RELIVENEEDSILVER)
    int8_t stSilver = 0, stSilverAllMpHp = 0;
    // Both amounts are signed bytes and stop at 127, while nSilver in MsgRepairCostRmb has 32
    // bits.
    GC_WIRE(stSilver, stSilverAllMpHp)
};

class MsgRepairCostRmb : public Msg {
public:
    GC_HEADER_RECORD(MsgRepairCostRmb, MSG_FARREPAIRCOSTRMB)
    int32_t nSilver = 0;
    GC_WIRE(nSilver)
};

class MsgAckSendHistoryCash : public Msg {
public:
    GC_HEADER_RECORD(MsgAckSendHistoryCash, MSG_M2G_ACK_SEND_HISTORY_CASH)
    uint32_t unSN = 0;
    // Starts as false, so success has to be set explicitly.
    bool bSuccess = false;
    GC_WIRE(unSN, bSuccess)
};
