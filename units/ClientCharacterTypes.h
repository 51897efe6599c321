#pragma once
// The value types of a battle unit: property bits, value-report codes, attribute ids, the
// common-attack rule and the monster kinds.
#include <cstdint>

// Property bits of a unit (`_PlayerProperty`).
enum ePlayerProperty : uint32_t {
    PROPERTY_NONE = 0,
    PROPERTY_NEED_CHANGEMODEL = 0x1,
    PROPERTY_CLONE_PLAYER = 0x2,
    PROPERTY_CLONE_PLAYER_SHOW = 0x4,
    PROPERTY_ERROR_PLAYER = 0x8,
    PROPERTY_DEAD = 0x10,
    PROPERTY_DUPLICATE = 0x20,
    PROPERTY_MOVING = 0x40,
    PROPERTY_ISVIEWIGNORESHELTER = 0x80,
    PROPERTY_INGRASS = 0x100,
    PROPERTY_HIDE = 0x200,
    PROPERTY_ADDSIDEMARKER = 0x400,
    PROPERTY_NEEDUPDATESCALE = 0x800,
    PROPERTY_NEEDUPDATEDIR = 0x1000,
    PROPERTY_SELECTED = 0x2000,
    PROPERTY_CANBECOMETARGET = 0x4000,
    PROPERTY_CLIENTADJUST = 0x8000,
    PROPERTY_BEATTACKING = 0x10000,
    PROPERTY_SHADOWMASK = 0x20000,
    PROPERTY_DEAL_SINK = 0x40000,
    PROPERTY_BORN = 0x80000,
    PROPERTY_ENABLE_SHADOW = 0x100000,
    PROPERTY_ENABLE_CHANGDIR = 0x200000,
    PROPERTY_FROST = 0x400000,
    PROPERTY_DISABLEMODEL = 0x40000000,
    PROPERTY_DEFAULT = 0x345800,
};

// Value codes of the per-frame report to the scripts.
enum class ePlayerValuetType : int32_t {
    SetName = 1,
    SetProfession = 2,
    SetAppearance = 3,
    SetPosition = 4,
    SetDir = 5,
    SetSide = 6,
    SetAttribute = 7,
    SetModelSize = 8,
    SetInView = 9,
    SetMonsterType = 10,
    SetHeroLevel = 11,
    SetDead = 12,
    SetMasterID = 13,
    SetPlayerProperty = 14,
    SetModelScale = 15,
    SetSpeed = 16,
};

// Attribute ids the unit itself reads (the map holds any id the server sends).
enum ePlayerAttrType : int32_t {
    CharAttr_HP = 1,
    CharAttr_MP = 2,
    CharAttr_RESERVE_3 = 3,
    CharAttr_Level = 4,
    CharAttr_Exp = 5,
    CharAttr_AttributePoint = 6,
    CharAttr_Relive = 7,
    CharAttr_MaxHP = 8,
    CharAttr_MaxMP = 9,
    // The hero snapshot's attack and defence values. No table gives their numbers; they take free
    // ids after the maxima (1 to 9 are all spoken for).
    CharAttr_PhysicsAttackMax = 10,
    CharAttr_MagicAttack = 11,
    CharAttr_PhysicsDef = 12,
    CharAttr_MagicDef = 13,
    CharAttr_AttackSpeed = 15,
    CharAttr_MoveSpeed = 17,
    CharAttr_Constitution = 20,
    CharAttr_Agility = 21,
    CharAttr_Point = 52,
    CharAttr_Side = 94,
    CharAttr_SkillEnergy = 102,
    CharAttr_SkillDander = 103,
    CharAttr_SkillEnergyMax = 104,
    CharAttr_SkillDanderMax = 105,
    CharAttr_BaseMoveSpeed = 129,
    CharAttr_BaseAttackSpeed = 130,
    CharAttr_ExploitValue = 131,
    CharAttr_ExploitKillPlayer = 132,
    CharAttr_Spirit = 137,
    CharAttr_SpiritMax = 138,
    CharAttr_Elo = 139,
    CharAttr_PlayerDecorationView = 145,
    CharAttr_SkillDanderEx = 146,
    CharAttr_SkillDanderExMax = 147,
};

// How the scripts pick common-attack actions; the unit only stores it.
enum class AttComAnimRule : uint32_t {
    None = 0,
    AttComAnimRule_Random12 = 1,
    AttComAnimRule_Random123 = 2,
    AttComAnimRule_Loop23 = 3,
    AttComAnimRule_Random1 = 4,
};

enum MonsterType : uint8_t {
    eMonsterType_Tower = 0,
    eMonsterType_Wild = 1,
    eMonsterType_God = 2,
    eMonsterType_Boss = 3,
    eMonsterType_Eye = 4,
    eMonsterType_SummonMonster = 5,
    eMonsterType_Soldier = 6,
    eMonsterType_Bullet = 8,
};
