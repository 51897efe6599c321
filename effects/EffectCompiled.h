#pragma once
// Compiled effect configuration records: what an effect configuration file says, read once by the
// compiler (CEffectManager::Compile) and then shared, read-only, by every effect and instance made
// from it. Field names and order follow the stored files' vocabulary, misspellings included.
#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "core/eEffectBindPart.h"

// How an effect (main "Mode") or an instance ("mode") ends.
enum eTerminateModeEnum : int32_t {
    eTerminateMode_Life = 0,
    eTerminateMode_WaitAllDead = 1,
    eTerminateMode_WaitParent = 2,
    eTerminateMode_Loop = 3,
};

// How an instance links two points ("link").
enum eLinkType : int32_t {
    eLinkType_Pos1 = 0,
    eLinkType_Pos2 = 1,
    eLinkType_Pos3 = 2,
    eLinkType_Matrix = 3,
    eLinkType_Dir = 4,
};

// What an instance does once placed ("action").
enum ActionTypeEnum : int32_t {
    eActionStand = 0,
    eActionFollow = 1,
    eActionFollowPos = 2,
    eActionTrace = 3,
    eActionFall = 4,
    eActionSpray = 5,
    eActionFollowSpray = 6,
    eActionPointToNpc = 7,
    eActionSkillBarCollect = 8,
    eActionFullScreen = 9,
    eActionMoveToPos = 10,
    eActionMoveInParabola = 11,
    eActionFollowAssault = 12,
};

// Flight track of an instance ("tracktype").
enum TrackTypeEnum : int32_t {
    eTrackType_Line = 0,
    eTrackType_Para = 1,
    eTrackType_Gravity = 2,
};

enum eEffectType : int32_t {
    EF_TYPE_TYPEMODELEFFECT = 0,
    EF_TYPE_SHOOTRAY = 1,
};

struct ShakeAxis {
    using LuaHeldStrongly = void;
    uint8_t cX = 0;
    uint8_t cY = 0;
    uint8_t cZ = 0;
};

struct RotateShake {
    using LuaHeldStrongly = void;
    float fMaxRotateAngle = 0;
    float fMinRotateAngle = 0;
    float fRotateKeepTime = 0;
    float fRotateTimes = 0;
    float fRotateDelayTime = 0;
};

struct ShootRayParam {
    using LuaHeldStrongly = void;
    float m_fHeadSize = 0;
    float m_fTailStartSize = 0;
    float m_fTailEndSize = 0;
    float m_fInterval = 0;
    int32_t m_nNumTail = 0;
    uint32_t m_dwFlyTime = 0;
    uint32_t m_dwFadeOutTime = 0;
};

// One instance slot. A constructed record is all zero except `nNumLoop` = 1; the compiler gives
// it the instance defaults (SetDefaultEffectInstanceCompiled) before reading a section.
// A script holding a record shares its ownership (records a script makes have no other owner).
struct EFFECT_INSTANCE_COMPILED : std::enable_shared_from_this<EFFECT_INSTANCE_COMPILED> {
    using LuaHeldStrongly = void;
    bool bActiveInstance = false;
    int32_t nMode = 0;
    int32_t nLink = 0;
    int32_t nTileU = 0;
    int32_t nTileV = 0;
    std::string strInstModelPath;
    std::string szBindBone;
    bool bHasLife = false;
    uint32_t dwLife = 0;
    bool bLoopForever = false;
    int32_t nNumLoop = 1;
    int32_t iScaleUpdate = 0;
    float fScale = 0;
    float fScaleS = 0;
    float fScaleE = 0;
    float fRotCorrect = 0;
    uint32_t dwPlayOverRenderTime = 0;
    int32_t nBindWhere = 0;
    int32_t nTargetBindWhere = 0;
    int32_t nAction = 0;
    bool bRotateTogether = false;
    bool bHasActionTime = false;
    int32_t nActionTime = 0;
    float fPlayRate = 0;
    bool bDisapearAfterAction = false;
    int32_t nTrackType = 0;
    float fAngle = 0;
    float fGravityX = 0;
    float fGravityZ = 0;
    float fGravityScale = 0;
    float fFallHeight = 0;
    float fKeepAlpha = 0;
    std::string szSound;
    uint64_t hAudioHandle = 0;
    int32_t iDelegateSoundInDead = 0;
    bool bSoundLoop = false;
    float fMaxRange = 0;
    float fVolume = 0;
    uint32_t dwFadeTime = 0;
    uint32_t dwFadeInTime = 0;
    int32_t ignoreZ = 0;
    int32_t ignoreMaster = 0;
    bool bCollectAfterHit = false;
    bool bParticleFollow = false;
    bool bUseBindEffectScale = false;
    bool bAlwaysShow = false;
    bool bDelayRotate = false;

    // Member-wise copy (the record holds no shared parts).
    std::shared_ptr<EFFECT_INSTANCE_COMPILED> clone() const {
        return std::make_shared<EFFECT_INSTANCE_COMPILED>(*this);
    }
};

using EffectInstanceSlots = std::array<std::shared_ptr<EFFECT_INSTANCE_COMPILED>, 4>;

// The compiled effect. Sub-records and the instance array are shared handles, so a clone shares
// them with its source; the compiler makes new ones for every record it fills, so records compiled
// separately never share anything. A constructed record has no sub-records and no instances
// until SetDefaultEffectCompiled (instances) and a compile (sub-records) make them.
struct EFFECT_COMPLIED : std::enable_shared_from_this<EFFECT_COMPLIED> {
    using LuaHeldStrongly = void;
    int32_t nTerminateMode = 0;
    int32_t iUseSkillScaleY = 0;
    int32_t iUseTargetScaleY = 0;
    std::string strModelPath;
    std::optional<std::string> szSound;  // none when the file has no "Sound"
    int32_t nSoundId = 0;
    int32_t delegate_sound_in_dead = 0;
    bool bSoundLoop = false;
    uint32_t dwLife1 = 0;
    int32_t nInstNum = 0;
    uint32_t dwDelay = 0;
    float fRadius = 0;
    uint32_t dwStartTime = 0;
    uint32_t dwHitedDelayDeadTime = 0;
    float fCameraDirOffset = 0;
    float fMaxShakeRange = 0;
    float fMinShakeRange = 0;
    uint32_t dwShakeKeepTime = 0;
    uint32_t dwShakeTimes = 0;
    uint32_t dwShakeDelayTime = 0;
    std::shared_ptr<ShakeAxis> shakeAxis;
    std::shared_ptr<RotateShake> rotateShake;
    int32_t nRenderAddons = 0;
    std::shared_ptr<std::array<int32_t, 4>> nRenderAddonsParameter;
    std::optional<std::string> szRenderAddonsKey;
    int32_t nRenderAddonsTimes = 0;
    int32_t nEffectType = 0;
    float fMaxRange = 0;
    float fVol = 0;
    int32_t iFadeTime = 0;
    int32_t iAlwayDisplay = 0;
    float fShowRange = 0;
    float fCullRadius = 0;
    float fFixDirAngle = 0;
    bool bFixDir = false;
    bool bFaceToCamera = false;
    std::shared_ptr<ShootRayParam> sShootRayParam;
    std::shared_ptr<EffectInstanceSlots> instance;
    uint8_t uLayerNum = 0;
    uint8_t uScreenType = 0;

    // Shallow member-wise copy: the copy shares the instance array and the sub-records.
    std::shared_ptr<EFFECT_COMPLIED> clone() const { return std::make_shared<EFFECT_COMPLIED>(*this); }

    // Instance record of slot i (0..3), or null for a record without instances or i out of range.
    const EFFECT_INSTANCE_COMPILED* Instance(int i) const {
        if (!instance || i < 0 || i >= 4) return nullptr;
        return (*instance)[static_cast<size_t>(i)].get();
    }
};

// What the effect manager keeps per configuration name: the compiled record, or none when the file
// was missing, empty or did not compile.
struct Cache {
    std::shared_ptr<const EFFECT_COMPLIED> ec;
};
