/*
 * Defines the game-data records as structs whose JsonFields lists describe them to the JSON code
 * and to the script binding. Each list entry pairs a member pointer with its name, so a member has
 * to be both declared and listed to take part. Smaller records come first because the larger ones
 * hold them by value, in vectors or in optionals. Copies and moves do not go through the declared
 * constructor, so the slot test runs only for records created from nothing.
 */
#pragma once
// Records of the game-data tables the scripts hand over as JSON. Field names are the JSON keys;
// a missing key leaves the creation value below. Each creation begins with its replacement-slot
// test: a filled slot gets the new record after its fields took their creation values.
#include <cstdint>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "core/JsonCodec.h"
#include "lua/LuaPatch.h"
#include "units/ActionInfo.h"

struct BaseABInt {
    // Defined in the .cpp file through DATA_RECORD_CTOR; a new record type needs a line there too,
    // or linking fails.
    BaseABInt();
    // The constructor asks for slot 0, which is the position of ".ctor" in this list, so further
    // names would have to follow it. Being static inline, there is one table for the type in the
    // whole program.
    static inline LuaPatchTableOf s_patch{"BaseABInt", ".ctor"};

    int32_t a = 0;
    int32_t b = 0;
    // Renaming a member also renames its JSON key and its script field, so data and scripts would
    // have to change with it.
    static constexpr auto JsonFields() {
        return std::make_tuple(JSON_FIELD(BaseABInt, a), JSON_FIELD(BaseABInt, b));
    }
};

struct SkillExchangeData {
    SkillExchangeData();
    static inline LuaPatchTableOf s_patch{"SkillExchangeData", ".ctor"};

    std::vector<BaseABInt> sPArrs;
    static constexpr auto JsonFields() { return std::make_tuple(JSON_FIELD(SkillExchangeData, sPArrs)); }
};

// Nothing here ties skinindex to the position of the entry within ModelScalesData::datas; the two
// may differ.
struct ScaleDataBase {
    ScaleDataBase();
    static inline LuaPatchTableOf s_patch{"ScaleDataBase", ".ctor"};

    int32_t skinindex = 0;
    float scale = 0;
    static constexpr auto JsonFields() {
        return std::make_tuple(JSON_FIELD(ScaleDataBase, skinindex), JSON_FIELD(ScaleDataBase, scale));
    }
};

struct ModelScalesData {
    ModelScalesData();
    static inline LuaPatchTableOf s_patch{"ModelScalesData", ".ctor"};

    std::vector<ScaleDataBase> datas;
    static constexpr auto JsonFields() { return std::make_tuple(JSON_FIELD(ModelScalesData, datas)); }
};

// One value-change slot of a status as a record.
struct STValueChange {
    STValueChange();
    static inline LuaPatchTableOf s_patch{"STValueChange", ".ctor"};

    // StatusData does not use this type as a member: it keeps its groups in numbered fields of its
    // own, nIndex1, nPercent1, nTransformValue1 and so on.
    int32_t usIndex = 0;
    int32_t stPercent = 0;
    int32_t iTransform = 0;
    static constexpr auto JsonFields() {
        return std::make_tuple(JSON_FIELD(STValueChange, usIndex), JSON_FIELD(STValueChange, stPercent),
                               JSON_FIELD(STValueChange, iTransform));
    }
};

// Creating one first creates its three SkillExchangeData members, so a filled slot of that type
// runs three times before the slot of StatusData does.
struct StatusData {
    StatusData();
    static inline LuaPatchTableOf s_patch{"StatusData", ".ctor"};

    int32_t nStatusID = 0;
    int32_t nLevel = 0;
    bool bCanOverlap = false;
    std::vector<int32_t> strEffectType;
    std::string strStatusEffect;
    int32_t dwStatusKeepTime = 0;
    int32_t nCounts = 0;
    int32_t nEffectParent = 0;
    int32_t nStatusAnimOneShot = 0;
    // An integer despite the prefix, unlike bCanOverlap. In Lua the number 0 counts as true, so a
    // script has to compare it with 0.
    int32_t bPlayEffectAndAnimEachUpdate = 0;
    int32_t nIsHoldOn = 0;
    std::vector<int32_t> nClientEffect;
    std::string strStatusAnim;
    std::vector<float> effectParam;
    // Five groups of three are written out as single fields, each with a JSON key of its own.
    // Another group needs three members here and three entries in JsonFields.
    int32_t nIndex1 = 0, nPercent1 = 0, nTransformValue1 = 0;
    int32_t nIndex2 = 0, nPercent2 = 0, nTransformValue2 = 0;
    int32_t nIndex3 = 0, nPercent3 = 0, nTransformValue3 = 0;
    int32_t nIndex4 = 0, nPercent4 = 0, nTransformValue4 = 0;
    int32_t nIndex5 = 0, nPercent5 = 0, nTransformValue5 = 0;
    std::string strStatusEffectEnd;
    // Held by value, so it is there even when the key is missing; the sPArrs list inside is then
    // empty.
    SkillExchangeData strSkillChangeCut;
    int32_t bShowIcon = 0;
    int32_t nIfStatusAdvantageous = 0;
    SkillExchangeData strSkillChangeStart;
    int32_t nNeedtoSave = 0;
    SkillExchangeData strSkillChangeEnd;
    std::string strAnimChange;
    float nChangeRunStep = 0;
    bool bForceRefrash = false;
    // No code in this record links the list to strAnimChange, so assigning that text later leaves
    // the list as it was.
    std::vector<ActionInfo> actionsInfo;  // computed at load from strAnimChange, not from the JSON

    static constexpr auto JsonFields() {
        using S = StatusData;
        return std::make_tuple(
            JSON_FIELD(S, nStatusID), JSON_FIELD(S, nLevel), JSON_FIELD(S, bCanOverlap),
            JSON_FIELD(S, strEffectType), JSON_FIELD(S, strStatusEffect), JSON_FIELD(S, dwStatusKeepTime),
            JSON_FIELD(S, nCounts), JSON_FIELD(S, nEffectParent), JSON_FIELD(S, nStatusAnimOneShot),
            JSON_FIELD(S, bPlayEffectAndAnimEachUpdate), JSON_FIELD(S, nIsHoldOn),
            JSON_FIELD(S, nClientEffect), JSON_FIELD(S, strStatusAnim), JSON_FIELD(S, effectParam),
            JSON_FIELD(S, nIndex1), JSON_FIELD(S, nPercent1), JSON_FIELD(S, nTransformValue1),
            JSON_FIELD(S, nIndex2), JSON_FIELD(S, nPercent2), JSON_FIELD(S, nTransformValue2),
            JSON_FIELD(S, nIndex3), JSON_FIELD(S, nPercent3), JSON_FIELD(S, nTransformValue3),
            JSON_FIELD(S, nIndex4), JSON_FIELD(S, nPercent4), JSON_FIELD(S, nTransformValue4),
            JSON_FIELD(S, nIndex5), JSON_FIELD(S, nPercent5), JSON_FIELD(S, nTransformValue5),
            JSON_FIELD(S, strStatusEffectEnd), JSON_FIELD(S, strSkillChangeCut), JSON_FIELD(S, bShowIcon),
            JSON_FIELD(S, nIfStatusAdvantageous), JSON_FIELD(S, strSkillChangeStart),
            JSON_FIELD(S, nNeedtoSave), JSON_FIELD(S, strSkillChangeEnd), JSON_FIELD(S, strAnimChange),
            JSON_FIELD(S, nChangeRunStep), JSON_FIELD(S, bForceRefrash));
    }
};

struct SkillLevelData {
    SkillLevelData();
    static inline LuaPatchTableOf s_patch{"SkillLevelData", ".ctor"};

    int32_t nSkillID = 0;
    int32_t nSkillActPlaySpd_Male = 0;
    // Unsigned here but signed in StatusData. Comparing the two converts the signed one, so -1
    // would count as 4294967295.
    uint32_t nLevel = 0;
    int32_t nDamageType = 0;
    int32_t nSkillTypeForUI = 0;
    int32_t nSkillUIIndex = 0;
    float nSkillShakeTime = 0;
    std::vector<std::string> strSkillAct;
    int32_t nSkillModeforUI = 0;
    std::string strTargetEffect_Male;
    std::string strAttackerEffect_Male;
    std::string strSkillEffect_Male;
    std::string strSelPointEffect;
    // This spelling is the JSON key as well, so changing it in C++ alone would leave the field at
    // 0 for existing data.
    int32_t nSpeicalSkillFlag = 0;
    float fSpeed = 0;
    float nFlyTime = 0;
    int32_t nExDataB = 0;
    int32_t nExDataC = 0;
    int32_t nExDataD = 0;
    float fJumpHeight = 0;
    int32_t nSkillDuration = 0;
    uint32_t nSkillActBuffer = 0;
    int32_t nAssaultSpeed = 0;
    int32_t nJumpAccer = 0;
    float fRange = 0;
    std::vector<int32_t> nSkillActCutWays;

    // Each entry has a type of its own, because the member pointer is a template argument of
    // Json::Field; hence a tuple and not an array.
    static constexpr auto JsonFields() {
        using S = SkillLevelData;
        return std::make_tuple(
            JSON_FIELD(S, nSkillID), JSON_FIELD(S, nSkillActPlaySpd_Male), JSON_FIELD(S, nLevel),
            JSON_FIELD(S, nDamageType), JSON_FIELD(S, nSkillTypeForUI), JSON_FIELD(S, nSkillUIIndex),
            JSON_FIELD(S, nSkillShakeTime), JSON_FIELD(S, strSkillAct), JSON_FIELD(S, nSkillModeforUI),
            JSON_FIELD(S, strTargetEffect_Male), JSON_FIELD(S, strAttackerEffect_Male),
            JSON_FIELD(S, strSkillEffect_Male), JSON_FIELD(S, strSelPointEffect),
            JSON_FIELD(S, nSpeicalSkillFlag), JSON_FIELD(S, fSpeed), JSON_FIELD(S, nFlyTime),
            JSON_FIELD(S, nExDataB), JSON_FIELD(S, nExDataC), JSON_FIELD(S, nExDataD),
            JSON_FIELD(S, fJumpHeight), JSON_FIELD(S, nSkillDuration), JSON_FIELD(S, nSkillActBuffer),
            JSON_FIELD(S, nAssaultSpeed), JSON_FIELD(S, nJumpAccer), JSON_FIELD(S, fRange),
            JSON_FIELD(S, nSkillActCutWays));
    }
};

// Shares nSkillID with SkillLevelData but has no level: its lookup in the manager takes just the
// id, whereas the one for SkillLevelData takes id and level.
struct SkillBaseData {
    SkillBaseData();
    static inline LuaPatchTableOf s_patch{"SkillBaseData", ".ctor"};

    int32_t nSkillID = 0;
    int32_t nCommonAttack = 0;
    int32_t nSkillType = 0;
    int32_t nProfession = 0;
    static constexpr auto JsonFields() {
        using S = SkillBaseData;
        return std::make_tuple(JSON_FIELD(S, nSkillID), JSON_FIELD(S, nCommonAttack),
                               JSON_FIELD(S, nSkillType), JSON_FIELD(S, nProfession));
    }
};

struct HeroData {
    HeroData();
    static inline LuaPatchTableOf s_patch{"HeroData", ".ctor"};

    // Spelled nHeroId here but nHeroID in HeroSkinInfoData. Lua names are case-sensitive, so a
    // script cannot use one for the other.
    int32_t nHeroId = 0;
    int32_t nCommonAttackSkillID = 0;
    float fRunStep = 0;
    float fBaseAttack = 0;
    std::vector<int32_t> strStatusRunAnimate;
    bool bHasPet = false;
    std::vector<std::string> lstPetModelPath;
    // Test it before use: dereferencing an empty optional is undefined, and BindField answers a
    // null pointer for it.
    std::optional<ModelScalesData> fScale;  // none unless the JSON holds it
    int32_t nBindEffectScale = 0;
    std::vector<std::string> strDecoractionModelEffect;
    static constexpr auto JsonFields() {
        using S = HeroData;
        return std::make_tuple(JSON_FIELD(S, nHeroId), JSON_FIELD(S, nCommonAttackSkillID),
                               JSON_FIELD(S, fRunStep), JSON_FIELD(S, fBaseAttack),
                               JSON_FIELD(S, strStatusRunAnimate), JSON_FIELD(S, bHasPet),
                               JSON_FIELD(S, lstPetModelPath), JSON_FIELD(S, fScale),
                               JSON_FIELD(S, nBindEffectScale), JSON_FIELD(S, strDecoractionModelEffect));
    }
};

// Looked up with a hero id and a skin id together, so one hero can have several of these records.
struct HeroSkinInfoData {
    HeroSkinInfoData();
    static inline LuaPatchTableOf s_patch{"HeroSkinInfoData", ".ctor"};

    int32_t nHeroID = 0;
    int32_t nSkinID = 0;
    bool bDissolveEffect = false;
    std::vector<int32_t> sChangeStatusEffectId;
    std::vector<int32_t> sChangeMonsterID;
    // A missing key leaves 0, not 1, and a reader of the field cannot tell that from a stored 0.
    float fRunStepScale = 0;
    static constexpr auto JsonFields() {
        using S = HeroSkinInfoData;
        return std::make_tuple(JSON_FIELD(S, nHeroID), JSON_FIELD(S, nSkinID), JSON_FIELD(S, bDissolveEffect),
                               JSON_FIELD(S, sChangeStatusEffectId), JSON_FIELD(S, sChangeMonsterID),
                               JSON_FIELD(S, fRunStepScale));
    }
};

// Holds no other record, so creating one runs a single slot test.
struct MonsterCfgData {
    MonsterCfgData();
    static inline LuaPatchTableOf s_patch{"MonsterCfgData", ".ctor"};

    int32_t nMonsterID = 0;
    float fRunStep = 0;
    std::string strMonsterType;
    int32_t nUseSkill1 = 0;
    float fAttackDistance = 0;
    std::string strModelPrefabPath;
    bool bDissolveEffect = false;
    float fBodyModify = 0;
    float fEffectModify = 0;
    int32_t nBindEffectScale = 0;
    int32_t nTurnStart = 0;
    static constexpr auto JsonFields() {
        using S = MonsterCfgData;
        return std::make_tuple(
            JSON_FIELD(S, nMonsterID), JSON_FIELD(S, fRunStep), JSON_FIELD(S, strMonsterType),
            JSON_FIELD(S, nUseSkill1), JSON_FIELD(S, fAttackDistance), JSON_FIELD(S, strModelPrefabPath),
            JSON_FIELD(S, bDissolveEffect), JSON_FIELD(S, fBodyModify), JSON_FIELD(S, fEffectModify),
            JSON_FIELD(S, nBindEffectScale), JSON_FIELD(S, nTurnStart));
    }
};

struct BulletData {
    BulletData();
    static inline LuaPatchTableOf s_patch{"BulletData", ".ctor"};

    int32_t nBulletID = 0;
    std::string strModelFile;
    int32_t nDeadTimes = 0;
    std::string strDeadAction;
    // Empty at first, so creating a BulletData does not create a ModelScalesData and leaves that
    // type's slot alone.
    std::optional<ModelScalesData> fModelSize;  // none unless the JSON holds it
    int32_t nIgnoreShelter = 0;
    float nApertureSide = 0;
    int32_t nCanBecomeTar = 0;
    static constexpr auto JsonFields() {
        using S = BulletData;
        return std::make_tuple(JSON_FIELD(S, nBulletID), JSON_FIELD(S, strModelFile),
                               JSON_FIELD(S, nDeadTimes), JSON_FIELD(S, strDeadAction),
                               JSON_FIELD(S, fModelSize), JSON_FIELD(S, nIgnoreShelter),
                               JSON_FIELD(S, nApertureSide), JSON_FIELD(S, nCanBecomeTar));
    }
};

// Has only plain values and one list of integers, so BindField exposes its members directly by
// member pointer.
struct BulletStatuData {
    BulletStatuData();
    static inline LuaPatchTableOf s_patch{"BulletStatuData", ".ctor"};

    int32_t nBulletStatuID = 0;
    int32_t nPathType = 0;
    std::string strStatusAction;
    std::vector<int32_t> lstCollideTarType;
    float fCollideRange = 0;
    static constexpr auto JsonFields() {
        using S = BulletStatuData;
        return std::make_tuple(JSON_FIELD(S, nBulletStatuID), JSON_FIELD(S, nPathType),
                               JSON_FIELD(S, strStatusAction), JSON_FIELD(S, lstCollideTarType),
                               JSON_FIELD(S, fCollideRange));
    }
};
