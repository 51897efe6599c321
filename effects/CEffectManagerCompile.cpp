// The compiler of the effect configuration files: sectioned key=value text read by CCfgFileLoader
// into EFFECT_COMPLIED records.
#include <optional>
#include <string>
#include <tuple>

#include "core/CCfgFileLoader.h"
#include "core/Logger.h"
#include "effects/CEffectManager.h"
#include "lua/LuaObject.h"

namespace {

constexpr float kPi = 3.14159265358979f;
constexpr float kDefaultAngle = 1.5707964f;  // a quarter turn, in radians
// An upper limit only; smaller and negative offsets pass unchanged.
constexpr float kMaxCameraDirOffset = 1.5f;
// The position in this array is also the instance slot: "Instance" fills slot 0 and "Instance3"
// fills slot 3.
constexpr const char* kInstanceSections[4] = {"Instance", "Instance1", "Instance2", "Instance3"};

// Lower-cased value of a key, or the empty text when the key is missing.
std::string Word(const CCfgFileLoader& l, std::string_view key) {
    // A missing key and an empty value look the same in the result, so callers that must tell them
    // apart test HasKey first.
    std::optional<std::string> v = l.GetStringValue(key);
    return v ? std::move(*v) : std::string();
}

// An unknown word falls back to the life mode. No word gives the loop mode, which this file
// assigns only to instances.
int32_t TerminateModeFromWord(const std::string& v) {
    if (v == "life") return eTerminateMode_Life;
    if (v == "waitalldead") return eTerminateMode_WaitAllDead;
    if (v == "waitparent") return eTerminateMode_WaitParent;
    return eTerminateMode_Life;
}

// "pos1" has no test of its own: it is the result for any word not listed, so a misspelt link also
// becomes pos1.
int32_t LinkFromWord(const std::string& v) {
    if (v == "pos2") return eLinkType_Pos2;
    if (v == "pos3") return eLinkType_Pos3;
    if (v == "matrix") return eLinkType_Matrix;
    if (v == "dir") return eLinkType_Dir;
    return eLinkType_Pos1;
}

int32_t ActionFromWord(const std::string& v) {
    struct Entry {
        const char* word;
        ActionTypeEnum action;
    };
    // Words are compared whole, so "follow" does not catch "followpos" and the order of the
    // entries does not matter.
    static constexpr Entry kActions[] = {
        {"follow", eActionFollow},         {"followpos", eActionFollowPos},
        {"trace", eActionTrace},           {"fall", eActionFall},
        {"spray", eActionSpray},           {"followspray", eActionFollowSpray},
        {"ptnpc", eActionPointToNpc},      {"skillbarcollect", eActionSkillBarCollect},
        {"fullscreen", eActionFullScreen}, {"followassault", eActionFollowAssault},
    };
    for (const Entry& e : kActions)
        if (v == e.word) return e.action;
    // An unknown word means standing, while an instance with no "action" key keeps its default,
    // eActionMoveToPos. Adding a misspelt key therefore changes the behaviour.
    return eActionStand;
}

int32_t TrackTypeFromWord(const std::string& v) {
    if (v == "para") return eTrackType_Para;
    if (v == "gravity") return eTrackType_Gravity;
    return eTrackType_Line;
}

// The bone-name test; `handPhrases` admits bone names that merely contain "l hand" or "r hand"
// (source attach slots only: the target's slots are named exactly).
bool SpecialBindType(std::string_view s, bool handPhrases, int& where) {
    where = eEffectBindPart_Body;
    // The body part was stored before the tests, so this one only decides the result, and a name
    // that matches nothing also leaves the body part behind.
    if (s == "body") return true;
    if (s == "head") return (where = eEffectBindPart_Head), true;
    // The comma expression stores the part and then yields true. With hand phrases on, "bip01 l
    // hand" is the left hand; with them off it matches nothing. The left hand is tested first, so
    // a name holding both phrases goes left.
    if (s == "lefthand" || (handPhrases && s.find("l hand") != std::string_view::npos))
        return (where = eEffectBindPart_LeftHand), true;
    if (s == "righthand" || (handPhrases && s.find("r hand") != std::string_view::npos))
        return (where = eEffectBindPart_RightHand), true;
    if (s == "foot") return (where = eEffectBindPart_Foot), true;
    if (s == "spray") return (where = eEffectBindPart_Spray), true;
    if (s == "back") return (where = eEffectBindPart_Back), true;
    if (s == "weapon") return (where = eEffectBindPart_Weapon), true;
    return false;
}

// Turns a bind word into a body part. The fixed words map directly and "bone" defers to the bone
// name; any other word means the body.
int32_t BindFromWord(const std::string& v, const std::string& bone, bool handPhrases) {
    struct Entry {
        const char* word;
        eEffectBindPart part;
    };
    static constexpr Entry kParts[] = {
        {"body", eEffectBindPart_Body},         {"head", eEffectBindPart_Head},
        {"lefthand", eEffectBindPart_LeftHand}, {"righthand", eEffectBindPart_RightHand},
        {"foot", eEffectBindPart_Foot},         {"back", eEffectBindPart_Back},
        {"spray", eEffectBindPart_Spray},       {"weapon", eEffectBindPart_Weapon},
    };
    for (const Entry& e : kParts)
        if (v == e.word) return e.part;
    // With the bind word "bone", a bone named "head" gives the head part, while a bone named
    // "tail" gives eEffectBindPart_Bone, and the name itself stays in the instance's szBindBone.
    if (v == "bone") {
        int where = 0;
        // The source's slots go through the patchable test; the target's have no hand phrases.
        const bool special = handPhrases ? CEffectManager::HasSpecialBindType(bone, where)
                                         : SpecialBindType(bone, false, where);
        return special ? where : eEffectBindPart_Bone;
    }
    return eEffectBindPart_Body;
}

}  // namespace

// Expects a newly constructed record, as CompileCache passes. Fields not assigned here, such as
// fVol and fCullRadius, keep whatever the record already holds.
void CEffectManager::SetDefaultEffectCompiled(EFFECT_COMPLIED& ec) {
    if (s_patch.IsPatched(kSetDefaultEffectCompiled)) [[unlikely]]
        return s_patch.Call(kSetDefaultEffectCompiled, &ec);
    ec.nSoundId = -1;
    ec.delegate_sound_in_dead = 1;
    ec.szSound = std::string();
    ec.nRenderAddonsParameter = std::make_shared<std::array<int32_t, 4>>();
    // Every slot gets its own instance, whether or not the file has a section for it.
    // CompileEffect relies on this when it dereferences a slot without a null test;
    // bActiveInstance marks the slots a section has filled.
    ec.instance = std::make_shared<EffectInstanceSlots>();
    for (auto& slot : *ec.instance) {
        slot = std::make_shared<EFFECT_INSTANCE_COMPILED>();
        SetDefaultEffectInstanceCompiled(*slot);
    }
    ec.dwLife1 = 0;
    ec.nInstNum = 0;
    ec.fRadius = 0;
    ec.dwStartTime = 0;
    ec.dwDelay = 0;
    // Only a starting value: "Mode" is a required key, so a successful CompileEffect run
    // overwrites it.
    ec.nTerminateMode = 0;
    ec.iAlwayDisplay = 0;
    ec.dwHitedDelayDeadTime = 0;
    ec.fCameraDirOffset = 0;
    ec.iUseSkillScaleY = 0;
    ec.iUseTargetScaleY = 0;
    ec.fMaxShakeRange = 0;
    ec.fMinShakeRange = 0;
    ec.dwShakeKeepTime = 0;
    ec.dwShakeTimes = 0;
    ec.dwShakeDelayTime = 0;
    ec.nEffectType = 0;
    ec.nRenderAddons = 0;
    ec.nRenderAddonsTimes = 0;
    ec.uLayerNum = 0;
    ec.uScreenType = 0;
}

// These values last only in slots without a section, or for keys that CompileInstance leaves alone
// when absent. For example, fMaxRange is 0 here but becomes 15 once a section without "MaxRange"
// is compiled.
void CEffectManager::SetDefaultEffectInstanceCompiled(EFFECT_INSTANCE_COMPILED& inst) {
    if (s_patch.IsPatched(kSetDefaultEffectInstanceCompiled)) [[unlikely]]
        return s_patch.Call(kSetDefaultEffectInstanceCompiled, &inst);
    inst.nMode = eTerminateMode_Loop;
    inst.nNumLoop = 1;
    inst.fScale = 1;
    inst.fScaleS = 1;
    inst.fScaleE = 1;
    // No action word produces this value, so it means that the section had no "action" key.
    inst.nAction = eActionMoveToPos;
    inst.fGravityScale = 1;
    inst.fVolume = 1;
    inst.iDelegateSoundInDead = 1;
    inst.szBindBone.clear();
    inst.szSound.clear();
    inst.strInstModelPath.clear();
    inst.nLink = 0;
    inst.nTileU = 0;
    inst.nTileV = 0;
    inst.dwLife = 0;
    inst.bLoopForever = false;
    inst.fRotCorrect = 0;
    inst.dwPlayOverRenderTime = 0;
    inst.nBindWhere = 0;
    inst.nTargetBindWhere = 0;
    inst.nActionTime = 0;
    inst.bRotateTogether = false;
    inst.bDisapearAfterAction = false;
    inst.fFallHeight = 0;
    inst.dwFadeInTime = 0;
    inst.dwFadeTime = 0;
    inst.fMaxRange = 0;
    inst.bHasLife = false;
    inst.bHasActionTime = false;
    inst.ignoreZ = 0;
    inst.ignoreMaster = 0;
    inst.bUseBindEffectScale = false;
    inst.bAlwaysShow = false;
    inst.iScaleUpdate = 0;
    inst.bCollectAfterHit = false;
    inst.bParticleFollow = false;
}

bool CEffectManager::HasSpecialBindType(std::string_view strValue, int& nBindWhere) {
    if (s_patch.IsPatched(kHasSpecialBindType)) [[unlikely]] {
        bool result = false;
        int32_t where = 0;
        // The replacement answers with two values, the result and the part, which are unpacked
        // into the tied locals.
        s_patch.Query(kHasSpecialBindType, std::tie(result, where), strValue);
        nBindWhere = where;
        return result;
    }
    // This entry point admits hand phrases. Target binds call SpecialBindType directly, so a
    // replacement of this slot changes source binds only.
    return SpecialBindType(strValue, true, nBindWhere);
}

bool CEffectManager::Compile(std::string_view pszFilename, const std::string* bytes, EFFECT_COMPLIED& ec) {
    // The replacement receives its own copy of the bytes, and null bytes arrive as an empty
    // optional rather than as an empty string.
    if (s_patch.IsPatched(kCompile)) [[unlikely]]
        return s_patch.Invoke<bool>(kCompile, pszFilename,
                                    bytes ? std::optional<std::string>(*bytes) : std::nullopt, &ec);
    if (!bytes) return false;
    CCfgFileLoader l;
    l.LoadFileFromMemory(*bytes, pszFilename);
    // Neither defaults nor logging happen here. An empty file is no special case as it is in
    // CompileCache; it fails for want of a "Mode" key.
    return CompileEffect(pszFilename, l, ec);
}

// Reads the main section first and the instance sections last. Most keys are written only when
// present, so the record keeps its default for an absent one, which is why the defaults must be
// set beforehand.
bool CEffectManager::CompileEffect(std::string_view pszFilename, CCfgFileLoader& l, EFFECT_COMPLIED& ec) {
    if (s_patch.IsPatched(kCompileEffect)) [[unlikely]]
        return s_patch.Invoke<bool>(kCompileEffect, pszFilename, &l, &ec);
    // A loader fresh from a load is in "main" already; one moved elsewhere is brought back, and a
    // file without a main section has no "Mode".
    if (!l.OpenSession("main") || !l.HasKey("Mode")) return false;
    ec.nTerminateMode = TerminateModeFromWord(Word(l, "Mode"));
    // The cast keeps the low eight bits: 257 is stored as 1. The same holds for "LayerNum" and the
    // shake axes.
    if (l.HasKey("ScreenType")) ec.uScreenType = static_cast<uint8_t>(l.GetIntValue("ScreenType"));
    if (l.HasKey("LayerNum")) ec.uLayerNum = static_cast<uint8_t>(l.GetIntValue("LayerNum"));
    if (l.HasKey("UseSkillScaleY")) ec.iUseSkillScaleY = l.GetIntValue("UseSkillScaleY");
    if (l.HasKey("UseTargetScaleY")) ec.iUseTargetScaleY = l.GetIntValue("UseTargetScaleY");

    // A failure here leaves the fields above already written, so a caller has to drop the record
    // on false, as CompileCache does.
    if (!l.HasKey("Model")) return false;
    ec.strModelPath = Word(l, "Model");
    // Assigned without a presence test: a missing key replaces the default empty string with an
    // empty optional.
    ec.szSound = l.GetStringValue("Sound");
    if (l.HasKey("DelegateSound")) ec.delegate_sound_in_dead = l.GetIntValue("DelegateSound");
    if (l.HasKey("SoundLoop")) ec.bSoundLoop = l.GetIntValue("SoundLoop") != 0;
    if (l.HasKey("Life")) ec.dwLife1 = l.GetUIntValue("Life");
    // "Num" is stored as given and does not steer the loop below, which fills slots by the
    // sections it finds. A file with "Num" 3 and one instance section has one active slot.
    ec.nInstNum = 0;
    if (l.HasKey("Num")) ec.nInstNum = l.GetIntValue("Num");
    if (l.HasKey("Delay")) ec.dwDelay = l.GetUIntValue("Delay");
    if (l.HasKey("StartTime")) ec.dwStartTime = l.GetUIntValue("StartTime");
    if (l.HasKey("HitedDelay")) ec.dwHitedDelayDeadTime = l.GetUIntValue("HitedDelay");
    if (l.HasKey("CameraDirOffset")) {
        const float v = l.GetFloatValue("CameraDirOffset");
        // An offset of 2 is stored as 1.5, while 1.2 and -3 stay as they are.
        ec.fCameraDirOffset = v < kMaxCameraDirOffset ? v : kMaxCameraDirOffset;
    }
    if (l.HasKey("FaceToCamera")) ec.bFaceToCamera = l.GetIntValue("FaceToCamera") != 0;
    if (l.HasKey("MaxShakeRange")) ec.fMaxShakeRange = l.GetFloatValue("MaxShakeRange");
    if (l.HasKey("MinShakeRange")) ec.fMinShakeRange = l.GetFloatValue("MinShakeRange");
    if (l.HasKey("ShakeKeepTime")) ec.dwShakeKeepTime = l.GetUIntValue("ShakeKeepTime");
    if (l.HasKey("ShakeTimes")) ec.dwShakeTimes = l.GetUIntValue("ShakeTimes");
    if (l.HasKey("ShakeDelayTime")) ec.dwShakeDelayTime = l.GetUIntValue("ShakeDelayTime");

    // The axis, rotation and ray blocks are made for every record that reaches this point. Their
    // presence does not show that the file has such keys; ShakeCamera therefore looks at the
    // counts.
    ec.shakeAxis = std::make_shared<ShakeAxis>();
    ec.shakeAxis->cX = static_cast<uint8_t>(l.GetIntValue("ShakeAxisX"));
    ec.shakeAxis->cY = static_cast<uint8_t>(l.GetIntValue("ShakeAxisY"));
    ec.shakeAxis->cZ = static_cast<uint8_t>(l.GetIntValue("ShakeAxisZ"));

    // Rotate-shake values are whole numbers kept as floats: "2.5" does not parse and reads 0.
    ec.rotateShake = std::make_shared<RotateShake>();
    ec.rotateShake->fMaxRotateAngle = static_cast<float>(l.GetIntValue("MaxRotateAngle"));
    ec.rotateShake->fMinRotateAngle = static_cast<float>(l.GetIntValue("MinRotateAngle"));
    ec.rotateShake->fRotateKeepTime = static_cast<float>(l.GetIntValue("RotateKeepTime"));
    // A count of 3 is kept as 3.0, and ShakeCamera turns it back into an integer before passing it
    // to the script.
    ec.rotateShake->fRotateTimes = static_cast<float>(l.GetIntValue("RotateTimes"));
    ec.rotateShake->fRotateDelayTime = static_cast<float>(l.GetIntValue("RotateDelayTime"));

    ec.sShootRayParam = std::make_shared<ShootRayParam>();
    ShootRayParam& ray = *ec.sShootRayParam;
    ray.m_fHeadSize = l.GetFloatValue("HeadSize");
    ray.m_fTailStartSize = l.GetFloatValue("TailStartSize");
    ray.m_fTailEndSize = l.GetFloatValue("TailEndSize");
    ray.m_fInterval = l.GetFloatValue("Interval");
    ray.m_nNumTail = l.GetIntValue("NumTail");
    ray.m_dwFlyTime = l.GetUIntValue("FlyTime");
    ray.m_dwFadeOutTime = l.GetUIntValue("FadeOutTime");

    if (l.HasKey("RenderAddons")) ec.nRenderAddons = l.GetIntValue("RenderAddons");
    // Needed only for a record passed in without the defaults. The new array starts as zeros, and
    // since only entries 0 and 1 have keys, entries 2 and 3 are not touched here.
    if (!ec.nRenderAddonsParameter) ec.nRenderAddonsParameter = std::make_shared<std::array<int32_t, 4>>();
    if (l.HasKey("RenderAddonsParameter0"))
        (*ec.nRenderAddonsParameter)[0] = l.GetIntValue("RenderAddonsParameter0");
    if (l.HasKey("RenderAddonsParameter1"))
        (*ec.nRenderAddonsParameter)[1] = l.GetIntValue("RenderAddonsParameter1");
    if (l.HasKey("RenderAddonsKey")) ec.szRenderAddonsKey = l.GetStringValue("RenderAddonsKey");
    if (l.HasKey("RenderAddonsTimes")) ec.nRenderAddonsTimes = l.GetIntValue("RenderAddonsTimes");
    if (l.HasKey("EffectType")) ec.nEffectType = l.GetIntValue("EffectType");
    if (l.HasKey("MaxRange")) ec.fMaxRange = l.GetFloatValue("MaxRange");
    if (l.HasKey("Volume")) ec.fVol = l.GetFloatValue("Volume");
    if (l.HasKey("FadeTime")) ec.iFadeTime = l.GetIntValue("FadeTime");
    if (l.HasKey("AlwayDisplay")) ec.iAlwayDisplay = l.GetIntValue("AlwayDisplay");
    if (l.HasKey("ShowRange")) ec.fShowRange = l.GetFloatValue("ShowRange");
    if (l.HasKey("FixDir")) ec.bFixDir = l.GetIntValue("FixDir") != 0;
    if (l.HasKey("FixDirAngle")) ec.fFixDirAngle = l.GetFloatValue("FixDirAngle");
    if (l.HasKey("CullRadius")) ec.fCullRadius = l.GetFloatValue("CullRadius");

    // The same fallback for the instance slots: without it, a record that skipped the defaults
    // would be dereferenced through a null pointer in the loop below.
    if (!ec.instance) {
        ec.instance = std::make_shared<EffectInstanceSlots>();
        for (auto& slot : *ec.instance) {
            slot = std::make_shared<EFFECT_INSTANCE_COMPILED>();
            SetDefaultEffectInstanceCompiled(*slot);
        }
    }
    // Opening an instance section moves the loader away from "main", so every main key has to be
    // read before this loop.
    for (size_t k = 0; k < 4; ++k) {
        // Gaps are allowed: a file with "Instance" and "Instance2" fills slots 0 and 2, and slots
        // 1 and 3 keep their defaults without being marked active.
        if (!l.OpenSession(kInstanceSections[k])) continue;
        EFFECT_INSTANCE_COMPILED& inst = *(*ec.instance)[k];
        CompileInstance(pszFilename, l, inst);
        inst.bActiveInstance = true;
    }
    return true;
}

void CEffectManager::CompileInstance(std::string_view pszFilename, const CCfgFileLoader& l,
                                     EFFECT_INSTANCE_COMPILED& inst) {
    // The const is cast away because the script call is given a plain loader pointer.
    if (s_patch.IsPatched(kCompileInstance)) [[unlikely]]
        return s_patch.Call(kCompileInstance, pszFilename, const_cast<CCfgFileLoader*>(&l), &inst);
    // "mode" before "life": a life "forever" overrides the mode. "bone" before the binds.
    if (l.HasKey("mode")) inst.nMode = Word(l, "mode") == "life" ? eTerminateMode_Life : eTerminateMode_Loop;
    if (l.HasKey("link")) inst.nLink = LinkFromWord(Word(l, "link"));
    // Only the exact text "1" turns tiling on; "2" or "true" gives 0.
    if (l.HasKey("tileu")) inst.nTileU = Word(l, "tileu") == "1" ? 1 : 0;
    if (l.HasKey("tilev")) inst.nTileV = Word(l, "tilev") == "1" ? 1 : 0;
    if (l.HasKey("model")) inst.strInstModelPath = Word(l, "model");
    if (l.HasKey("bone")) inst.szBindBone = l.GetStringValueF("bone");
    if (l.HasKey("life")) {
        inst.bHasLife = true;
        // A section with "mode" set to "life" and "life" set to "forever" ends up as a loop:
        // dwLife is 0, bLoopForever is set, and bHasLife is still true because the key was
        // present.
        if (Word(l, "life") == "forever") {
            inst.dwLife = 0;
            inst.nMode = eTerminateMode_Loop;
            inst.bLoopForever = true;
        } else {
            inst.dwLife = l.GetUIntValue("life");
        }
    }
    // Either "life" or "loop" can set bLoopForever, and a numeric "loop" does not clear it. With
    // "life" as "forever" and "loop" as 3, nNumLoop is 3 and bLoopForever stays true.
    if (!l.HasKey("loop")) {
        inst.nNumLoop = 1;
    } else if (Word(l, "loop") == "forever") {
        inst.bLoopForever = true;
    } else {
        inst.nNumLoop = l.GetIntValue("loop");
    }
    // A fixed "scale" wins, and "scales" and "scalee" are then not read. Without it the scale runs
    // from fScaleS to fScaleE, marked by iScaleUpdate 1 and fScale 0: "scales" 2 alone gives 2 to
    // 2, "scalee" 3 alone gives 1 to 3.
    if (l.HasKey("scale")) {
        inst.fScale = l.GetFloatValue("scale");
        inst.iScaleUpdate = 0;
    } else {
        inst.iScaleUpdate = 1;
        inst.fScale = 0;
        inst.fScaleS = l.HasKey("scales") ? l.GetFloatValue("scales") : 1.0f;
        inst.fScaleE = l.HasKey("scalee") ? l.GetFloatValue("scalee") : inst.fScaleS;
    }
    // Degrees in the file become radians: 90 / 180 * kPi is about 1.5708.
    if (l.HasKey("rotcorrect")) inst.fRotCorrect = l.GetFloatValue("rotcorrect") / 180.0f * kPi;
    if (l.HasKey("deadrendertime")) inst.dwPlayOverRenderTime = l.GetUIntValue("deadrendertime");
    // This flag is on for any non-zero number, so -1 counts as true. Flags tested with "> 0", such
    // as "rotatetogether", treat -1 as false.
    if (l.HasKey("CollectAfterHit")) inst.bCollectAfterHit = l.GetIntValue("CollectAfterHit") != 0;
    if (l.HasKey("ParticleFollow")) inst.bParticleFollow = l.GetIntValue("ParticleFollow") != 0;
    // Both binds use the one bone name of the section. With "bone" as "bip01 l hand" and both bind
    // words "bone", the source gets the left hand and the target gets eEffectBindPart_Bone.
    if (l.HasKey("bind")) inst.nBindWhere = BindFromWord(Word(l, "bind"), inst.szBindBone, true);
    if (l.HasKey("targetbind"))
        inst.nTargetBindWhere = BindFromWord(Word(l, "targetbind"), inst.szBindBone, false);
    if (l.HasKey("action")) inst.nAction = ActionFromWord(Word(l, "action"));
    if (l.HasKey("rotatetogether")) inst.bRotateTogether = l.GetIntValue("rotatetogether") > 0;
    if (l.HasKey("delayrotate")) inst.bDelayRotate = l.GetIntValue("delayrotate") > 0;
    if (l.HasKey("actiontime")) {
        inst.nActionTime = l.GetIntValue("actiontime");
        // Tells an action time written as 0 from an absent key, since nActionTime is 0 by default
        // in both cases.
        inst.bHasActionTime = true;
    }
    if (l.HasKey("disapearafteraction")) inst.bDisapearAfterAction = l.GetIntValue("disapearafteraction") > 0;
    if (l.HasKey("tracktype")) inst.nTrackType = TrackTypeFromWord(Word(l, "tracktype"));
    // Unlike "rotcorrect", the angle is stored as written, with no conversion, while its default
    // is in radians.
    inst.fAngle = l.HasKey("angle") ? l.GetFloatValue("angle") : kDefaultAngle;
    inst.fGravityX = l.HasKey("gravityx") ? l.GetFloatValue("gravityx") : 1.0f;
    inst.fGravityZ = l.HasKey("gravityz") ? l.GetFloatValue("gravityz") : 1.0f;
    inst.fGravityScale = l.HasKey("gravityscale") ? l.GetFloatValue("gravityscale") : 1.0f;
    if (l.HasKey("fallheight")) inst.fFallHeight = l.GetFloatValue("fallheight");
    if (l.HasKey("fadeintime")) inst.dwFadeInTime = l.GetUIntValue("fadeintime");
    if (l.HasKey("keepalpha")) inst.fKeepAlpha = l.GetFloatValue("keepalpha");
    if (l.HasKey("Sound")) inst.szSound = Word(l, "Sound");
    if (l.HasKey("DelegateSound")) inst.iDelegateSoundInDead = l.GetIntValue("DelegateSound");
    if (l.HasKey("SoundLoop")) inst.bSoundLoop = l.GetIntValue("SoundLoop") != 0;
    // Written whether or not the key exists, so the 15 replaces the 0 from the defaults.
    inst.fMaxRange = l.HasKey("MaxRange") ? l.GetFloatValue("MaxRange") : 15.0f;
    inst.fVolume = l.HasKey("Volume") ? l.GetFloatValue("Volume") : 1.0f;
    if (l.HasKey("FadeTime")) inst.dwFadeTime = l.GetUIntValue("FadeTime");
    if (l.HasKey("IgnoreZ")) inst.ignoreZ = l.GetIntValue("IgnoreZ");
    if (l.HasKey("IgnoreMaster")) inst.ignoreMaster = l.GetIntValue("IgnoreMaster");
    if (l.HasKey("UseBindEffectScale")) inst.bUseBindEffectScale = l.GetIntValue("UseBindEffectScale") > 0;
    if (l.HasKey("AlwaysShow")) inst.bAlwaysShow = l.GetIntValue("AlwaysShow") > 0;
    inst.fPlayRate = l.HasKey("PlayRate") ? l.GetFloatValue("PlayRate") : 1.0f;
}

Cache CEffectManager::CompileCache(std::string_view name, const std::string* bytes, std::string* reason) {
    Cache cache;
    std::string why;
    // Missing and empty files are caught before the loader is involved, so that the log names the
    // real cause instead of an absent key.
    if (!bytes) {
        why = "the file is missing";
    } else if (bytes->empty()) {
        why = "the file is empty";
    } else {
        CCfgFileLoader l;
        l.LoadFileFromMemory(*bytes, name);
        auto ec = std::make_shared<EFFECT_COMPLIED>();
        // The defaults must come before the compile, which leaves the fields of most absent keys
        // untouched.
        SetDefaultEffectCompiled(*ec);
        if (CompileEffect(name, l, *ec)) {
            // The record enters the cache only on success. Otherwise the local pointer releases it
            // at the end of the block and cache.ec stays null.
            cache.ec = std::move(ec);
        } else {
            // Works out which of the two required keys was absent. CompileEffect tests "Mode"
            // first, so when that key is present the failure came from "Model".
            l.OpenSession("main");
            why = l.HasKey("Mode") ? "no \"Model\" key in its main section"
                                   : "no \"Mode\" key in its main section";
        }
    }
    // Logging comes before the move below, which takes the text out of why. On success why is
    // empty, so nothing is logged and the caller's reason is cleared of any earlier text.
    if (!why.empty()) Logger::LogError("effect config " + std::string(name) + " not compiled: " + why);
    if (reason) *reason = std::move(why);
    return cache;
}
