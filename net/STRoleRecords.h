#pragma once
// Role and player records nested in the login messages: the player part of the enter-world
// acknowledgement, the creation data of a role, the stored role of a create-role result and one
// entry of the role list.
#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "net/RecordWire.h"

// In this record x comes before y. 12 bytes.
class STPosition {
public:
    uint32_t _mapid = 0;
    float _posx = 0.0f;
    float _posy = 0.0f;
    GC_WIRE(_mapid, _posx, _posy)
};

class STCreateInfo {
public:
    std::optional<Bytes> _name = Bytes(15, 0);  // GB2312 name up to the first 00
    uint16_t _profession = 0;
    uint32_t m_uiHeadPic = 0;
    uint8_t m_btBirthPos = 0;
    uint16_t m_uiWorldGUID = 0;
    STPosition m_stPosition;
    GC_WIRE(Block(_name, 15), _profession, m_uiHeadPic, m_btBirthPos, m_uiWorldGUID, m_stPosition)
};

class STBaseInfo {
public:
    static constexpr int32_t kNameSize = 15;
    static constexpr int32_t kExtraDataSize = 100;
    std::optional<Bytes> m_szPlayerName = Bytes(kNameSize, 0);
    uint16_t m_btProfession = 0;
    uint32_t m_uiHeadPic = 0;  // high 16 bits the head picture, low 16 bits the frame
    uint16_t m_usPlayerLevel = 0;
    uint32_t m_uiRank = 0;
    uint32_t m_uiHP = 0;
    uint32_t m_uiMP = 0;
    uint32_t m_uiExp = 0;
    uint32_t m_uiMoney = 0;
    int32_t m_iGold = 0;
    uint32_t m_uiPoint = 0;
    uint32_t m_uiKMValues = 0;
    uint32_t m_uiRegistTime = 0;
    uint32_t m_uiGuild = 0;
    uint32_t m_uiSide = 0;
    uint16_t m_uiWorldGUID = 0;
    std::optional<Bytes> m_szExtraData = Bytes(kExtraDataSize, 0);
    uint16_t m_uExtraDataSize = 0;
    GC_WIRE(Block(m_szPlayerName, kNameSize), m_btProfession, m_uiHeadPic, m_usPlayerLevel, m_uiRank, m_uiHP,
            m_uiMP, m_uiExp, m_uiMoney, m_iGold, m_uiPoint, m_uiKMValues, m_uiRegistTime, m_uiGuild, m_uiSide,
            m_uiWorldGUID, Block(m_szExtraData, kExtraDataSize), m_uExtraDataSize)

    // The bytes of the extra-data block in use: the first m_uExtraDataSize, never more than the
    // block holds (a size above 100 has no bytes behind it); none when the block is absent.
    std::optional<Bytes> ExtraDataInUse() const;
};

class STOtherInfo {
public:
    uint8_t m_uGoldDoubleFlag = 0;
    uint16_t m_uMonthCardLeftDay = 0;
    GC_WIRE(m_uGoldDoubleFlag, m_uMonthCardLeftDay)
};

class STPlayerInfo {
public:
    STBaseInfo m_BaseInfo;
    STOtherInfo m_OtherInfo;
    uint32_t elo = 0;
    uint32_t level = 0;
    uint32_t exp = 0;
    GC_WIRE(m_BaseInfo, m_OtherInfo, elo, level, exp)
};

class STDBRoleInfo {
public:
    static constexpr int32_t kEquipDataSize = 3600;
    uint32_t m_uiRoleID = 0;
    uint8_t m_btWhichSlot = 0;
    STCreateInfo m_stCreateInfo;
    uint16_t m_uLevel = 0;
    uint16_t m_uEquipSize = 0;
    std::optional<Bytes> m_szEquipData;  // read whole; absent until read
    uint8_t m_btIsDel = 0;
    uint32_t m_uiLeftTime = 0;
    GC_WIRE(m_uiRoleID, m_btWhichSlot, m_stCreateInfo, m_uLevel, m_uEquipSize,
            Block(m_szEquipData, kEquipDataSize), m_btIsDel, m_uiLeftTime)
};

class STRoleInfo {
public:
    uint32_t _roleid = 0;
    uint16_t _level = 0;
    uint32_t _lefttime = 0;
    STCreateInfo _createinfo;
    std::array<uint16_t, 22> _equipid{};
    GC_WIRE(_roleid, _level, _lefttime, _createinfo, _equipid)
};
