#pragma once
// Battle records of sight, bullets, deaths, virtual viewers, map masks, the end of a game, the
// battle information board, summoner skills and decorations.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "net/MaskInfo.h"
#include "net/Msg.h"
#include "net/RecordWire.h"

class MsgViewRangeChanged {
public:
    float fViewRange = 0.0f;  // world units
    GC_WIRE(fViewRange)
};

class MsgViewIgnoreShelterChanged {
public:
    bool bViewIgnoreShelter = false;
    GC_WIRE(bViewIgnoreShelter)
};

class MsgBulletSyncPos {
public:
    float fPosY = 0.0f;
    float fPosX = 0.0f;
    GC_WIRE(fPosY, fPosX)
};

class MsgBulletSyncDir {
public:
    float fDirY = 0.0f;
    float fDirX = 0.0f;
    GC_WIRE(fDirY, fDirX)
};

class MsgSawSomeoneDead {
public:
    bool bHaveDieAni = false;
    GC_WIRE(bHaveDieAni)
};

class MsgDisplayPlayerView {
public:
    uint32_t uPlayerIndex = 0;
    bool bDisplay = false;
    GC_WIRE(uPlayerIndex, bDisplay)
};

enum eCollectTarIDType : uint8_t {
    eCollectTarID_Add = 2,
    eCollectTarID_Sub = 4,
    eCollectTarID_Set = 8,
    eBulletCollideBlockStatus = 16,
};

class MsgBulletNotifyCollideCollectTarID {
public:
    static constexpr int eCollect_Max_Size = 32;
    uint8_t stType = 0;
    // The ids actually read: at most 32 and no more than the body holds, so a consumer that
    // hands on the first stSize ids stays inside the array.
    uint8_t stSize = 0;
    std::array<uint32_t, eCollect_Max_Size> uCollectTarID{};
    void ReadFromByteStreamBuff(ByteStreamBuff& b);
};

class MsgStageAddVVObj {
public:
    uint32_t uID = 0;
    float fPosX = 0.0f;  // the ground y, as everywhere
    float fPosY = 0.0f;
    float fRange = 0.0f;
    bool bIgnoreShleter = false;
    GC_WIRE(uID, fPosX, fPosY, fRange, bIgnoreShleter)
};

class MsgStageUpdateVVObj {
public:
    uint32_t uID = 0;
    float fPosX = 0.0f;
    float fPosY = 0.0f;
    GC_WIRE(uID, fPosX, fPosY)
};

// Derives from Msg; its header is not used and its creation sets no type.
class MsgStageDeleteVVObj : public Msg {
public:
    uint32_t uID = 0;
    GC_WIRE(uID)
};

enum eMsgSetMaskType : uint8_t { eType_Add_Mask = 0, eType_Sub_Mask = 1 };

class MsgSetMask {
public:
    MaskInfo info;
    GC_WIRE(info)
};

class MsgSetMaskEx {
public:
    uint16_t m_mask_num = 0;  // the count as sent
    // The cells read: as many as the count says, but none past the end of the body (a cell read
    // from nothing would block cell (0, 0)).
    std::vector<MaskInfo> m_mask_array;
    void ReadFromByteStreamBuff(ByteStreamBuff& b);
};

class MsgAthGameOver {
public:
    uint32_t uSide = 0;
    uint32_t uMonsterID = 0;  // configuration id of the unit the camera flies to
    uint32_t uClonePlayerID = 0;
    GC_WIRE(uSide, uMonsterID, uClonePlayerID)
};

// One entry of the battle information board: 78 bytes plus its two texts.
class sBattleInfo {
public:
    virtual ~sBattleInfo() = default;
    std::string _szName = std::string(15, '\0');
    std::string _szGuildName = std::string(15, '\0');
    uint32_t _uPlayerID = 0;  // 0: empty entry
    uint16_t _HeroID = 0;
    uint16_t _SkinID = 0;
    uint16_t _HeroLevel = 0;
    uint32_t _uKillCount = 0;
    uint32_t _uKilledCount = 0;
    uint32_t _uAssist = 0;
    uint32_t _uKillUnitCount = 0;
    uint32_t _uMoney = 0;
    uint32_t _uTakedPoint = 0;
    std::array<uint16_t, 2> _uSummonSkillID{};
    std::array<uint16_t, 8> _EquipID{};
    std::array<uint16_t, 8> _EquipRaiseLv{};
    uint16_t _uGS = 0;
    uint16_t _uELO = 0;
    uint32_t _uBattleScore = 0;
    GC_WIRE_VIRTUAL(_szName, _szGuildName, _uPlayerID, _HeroID, _SkinID, _HeroLevel, _uKillCount,
                    _uKilledCount, _uAssist, _uKillUnitCount, _uMoney, _uTakedPoint, _uSummonSkillID,
                    _EquipID, _EquipRaiseLv, _uGS, _uELO, _uBattleScore)
};

class MsgS2CNotifyAthBattleInfo {
public:
    static constexpr int eTeamMemberCountMax = 8;
    virtual ~MsgS2CNotifyAthBattleInfo() = default;
    std::array<std::array<sBattleInfo, eTeamMemberCountMax>, eTeamMemberCountMax> m_info;  // row by row
    std::array<uint16_t, eTeamMemberCountMax> m_sideKill{};
    std::array<uint32_t, eTeamMemberCountMax> m_battlesocer{};
    GC_WIRE_VIRTUAL(m_info, m_sideKill, m_battlesocer)
};

class MsgS2CChoiceSummonerSkill {
public:
    virtual ~MsgS2CChoiceSummonerSkill() = default;
    uint32_t unPlayerID = 0;
    std::array<uint16_t, 2> arraySummonerSkillID{};
    GC_WIRE_VIRTUAL(unPlayerID, arraySummonerSkillID)
};

class MsgChangeDecorationView {
public:
    uint32_t uPlayerIndex = 0;  // the unit; the header id is not used
    uint8_t uDecorationIndex = 0;
    bool bShow = false;
    GC_WIRE(uPlayerIndex, uDecorationIndex, bShow)
};

// Derives from Msg without setting a type (packed size 16).
class MsgStageUpdateMask : public Msg {
public:
    MsgStageUpdateMask() { header.uLength = static_cast<uint32_t>(PackedSize()); }
    uint16_t uX = 0;
    uint16_t uY = 0;
    uint8_t uVal = 0;
    GC_WIRE(uX, uY, uVal)
};
