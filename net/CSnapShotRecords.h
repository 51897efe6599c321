#pragma once
// Sight snapshot records: the sequence of records in the body of a unit entering sight (1050,
// 1052) or of a bullet's changed flight (1051). The unit's server id is the header id.
#include <cstdint>
#include <map>
#include <string>

#include "net/RecordWire.h"
#include "net/SItemRecords.h"

// Unit-kind bits of CSnapShotBaseData::m_uType.
enum ServerCharType : uint32_t {
    eCharType_Character = 1,
    eCharType_Npc = 2,
    eCharType_Fighter = 4,
    eCharType_Bullet = 8,
    eCharType_Monster = 16,
    eCharType_Boss = 32,
    eCharType_Player = 64,
    eCharType_Pet = 128,
    eCharType_Observer = 256,
    eCharType_SummonMonster = 512,
    eCharType_SummonItem = 1024,
    eCharType_DynamicObject = 2048,
    eCharType_AIHero = 4096,
    eCharType_Tower = 8192,
    eCharType_YellowPoint = 16384,
};

class CSnapShotBaseData {
public:
    uint16_t m_uType = 0;
    std::string m_strName;
    uint16_t m_uPosX = 0;
    uint16_t m_uPosY = 0;
    int8_t m_nDirX = 0;
    int8_t m_nDirY = 0;
    uint16_t m_uMoveSpeed = 0;
    uint16_t m_uMoveSpeedDebuff = 0;
    bool m_bOnBorn = false;
    GC_WIRE(m_uType, m_strName, m_uPosY, m_uPosX, m_nDirY, m_nDirX, m_uMoveSpeed, m_uMoveSpeedDebuff,
            m_bOnBorn)

    float PosX() const { return m_uPosX * 0.01f; }
    float PosY() const { return m_uPosY * 0.01f; }
    float MoveSpeed() const { return m_uMoveSpeed * 0.1f; }
    float MoveSpeedDebuff() const { return m_uMoveSpeedDebuff * 0.1f; }
    bool CheckType(uint32_t bits) const { return (m_uType & bits) != 0; }
};

class CSnapShotFighterData {
public:
    virtual ~CSnapShotFighterData() = default;
    uint8_t m_ucLevel = 0;
    uint8_t m_uCharStatus = 0;  // 3 on a monster: dead
    uint32_t m_unHP = 0;
    uint32_t m_unHPMax = 0;
    uint16_t m_uBaseMoveSpeed = 0;  // hundredths per second
    uint32_t m_uDamageAbsorb = 0;
    GC_WIRE_VIRTUAL(m_ucLevel, m_unHP, m_unHPMax, m_uCharStatus, m_uBaseMoveSpeed, m_uDamageAbsorb)
};

class CSnapShotMonsterData : public CSnapShotFighterData {
public:
    uint32_t m_unMonsterID = 0;
    uint8_t m_uMonsterType = 0;
    uint32_t m_unMasterID = 0;
    uint8_t m_uSide = 0;
    uint16_t m_uAttackSpeed = 0;
    uint8_t m_uViewSight = 0;
    GC_WIRE_OVERRIDE(Base<CSnapShotFighterData>(*this), m_unMonsterID, m_uMonsterType, m_uSide, m_unMasterID,
                     m_uViewSight, m_uAttackSpeed)
};

enum ESkillValueType : uint8_t {
    eSkillValueTypeMP = 0,
    eSkillValueTypeEnergy = 1,
    eSkillValueTypeDander = 2,
    eSkillValueTypeDanderEx = 3,
};

class CSnapShotPlayerData : public CSnapShotFighterData {
public:
    uint16_t m_uAppearanceIndex = 0;
    uint16_t m_uProfession = 0;
    bool m_bShowTitle = false;  // not on the wire
    uint16_t m_uSide = 0;
    uint8_t m_uFogViewRange = 0;
    uint16_t m_uAttackSpeed = 0;
    uint16_t m_uiPhysicsAttack = 0;
    uint16_t m_uiMagicAttack = 0;
    int16_t m_iPhysicsDef = 0;
    int16_t m_iMagicDef = 0;
    uint8_t m_uiState = 0;
    uint8_t m_uSkillValueType = 0;
    uint16_t m_uSkillValue = 0;
    uint16_t m_uSkillValueMax = 0;
    bool m_bDisplay = false;
    uint16_t m_uDecorationShow = 0;
    GC_WIRE_OVERRIDE(Base<CSnapShotFighterData>(*this), m_uAppearanceIndex, m_uProfession, m_uAttackSpeed,
                     m_uSide, m_uiPhysicsAttack, m_uiMagicAttack, m_iPhysicsDef, m_iMagicDef, m_uFogViewRange,
                     m_uiState, m_uSkillValueType, m_uSkillValue, m_uSkillValueMax, m_bDisplay,
                     m_uDecorationShow)

    bool GetDecorationShow(int index) const {
        return index >= 0 && index < 16 && ((m_uDecorationShow >> index) & 1) != 0;
    }
};

class CSnapShotBulletData {
public:
    uint16_t m_unBulletID = 0;
    uint16_t m_uMoveTarPosX = 0;
    uint16_t m_uMoveTarPosY = 0;
    uint8_t m_uSide = 0;
    uint8_t m_uViewRange = 0;  // tenths
    uint16_t m_uBulletStatuID = 0;
    uint32_t m_uMasterID = 0;
    bool m_bInitFrame = false;  // not on the wire
    GC_WIRE(m_unBulletID, m_uMoveTarPosY, m_uMoveTarPosX, m_uSide, m_uViewRange, m_uBulletStatuID,
            m_uMasterID)

    float MoveTarPosX() const { return m_uMoveTarPosX * 0.01f; }
    float MoveTarPosY() const { return m_uMoveTarPosY * 0.01f; }
    float ViewRange() const { return m_uViewRange * 0.1f; }
};

class CSnapShotNpcData {
public:
    uint32_t _id = 0;
    GC_WIRE(_id)
};

class CSnapShotEquipData {
public:
    SCharVisual m_cEquip;
    void SetEquipSet(uint8_t set) { m_uEquipSet = set; }
    uint8_t GetEquipSet() const { return m_uEquipSet; }
    void ReadFromByteStreamBuff(ByteStreamBuff& b) { ReadFromByteStreamBuff(b, false); }
    void ReadFromByteStreamBuff(ByteStreamBuff& b, bool onlyVisual) {
        m_cEquip.ReadFromByteStreamBuff(b, onlyVisual, m_uEquipSet);
    }

private:
    uint8_t m_uEquipSet = 0;  // not on the wire
};

class CSnapShotSingleBuf {
public:
    uint8_t ucLevel = 0;
    uint32_t uSrcID = 0;
    uint32_t uProfession = 0;
    uint32_t uLastTime = 0;  // remaining milliseconds
    uint8_t uUiOverlap = 0;
    GC_WIRE(ucLevel, uSrcID, uProfession, uLastTime, uUiOverlap)

    uint8_t GetLevel() const { return ucLevel; }
    uint32_t GetSrcID() const { return uSrcID; }
    uint32_t GetProfession() const { return uProfession; }
    uint32_t GetLastTime() const { return uLastTime; }
    uint8_t GetUiOverlap() const { return uUiOverlap; }
};

// Running statuses by status id; id 0 is read and dropped, a repeated id keeps the last entry.
class CSnapShotBufferData {
public:
    std::map<uint32_t, CSnapShotSingleBuf> m_mapBuffer;
    void ReadFromByteStreamBuff(ByteStreamBuff& b);
};

class CSnapShotPlayerSkillData {
public:
    uint8_t m_uiDoSkillStep = 0;
    uint8_t m_uiSkillType = 0;
    uint16_t m_uiSkillID = 0;
    uint8_t m_uiSkillLevel = 0;
    uint32_t m_uiDoSkillLeftTime = 0;
    uint16_t m_uTargetPointX = 0;  // x first in this record
    uint16_t m_uTargetPointY = 0;
    // Only steps 3 and 5 carry the skill; with any other step the record is one byte.
    void ReadFromByteStreamBuff(ByteStreamBuff& b);
};

// The whole record sequence of one sight message body (1050, 1051, 1052), read in the order the
// message type and the unit-kind bits give. The monster bit is tested before the bullet bit.
class SightSnapshot {
public:
    CSnapShotBaseData base;
    bool hasMonster = false, hasBullet = false, hasPlayer = false;
    CSnapShotMonsterData monster;
    CSnapShotBulletData bullet;
    CSnapShotPlayerData player;
    CSnapShotEquipData equip;
    CSnapShotBufferData buffers;
    CSnapShotPlayerSkillData skill;
    // False for a type that is not a sight message (nothing is read).
    bool ReadFromByteStreamBuff(int32_t type, ByteStreamBuff& b);
};
