/*
 * Turns one compiled effect record into indented JSON, streamed through RapidJSON to a C file.
 * WriteEffectJson walks the record in a fixed order and passes its plain fields to Put, where the
 * field's C++ type picks the overload and with it the JSON form. Sub-records, the parameter list
 * and the instance slots are opened and closed by hand, the slots being filled by WriteInstance.
 * An absent part is written as null rather than left out, so the top-level keys are the same for
 * every record.
 */
#include "tools/effect-compile/EffectJson.h"

#include <rapidjson/filewritestream.h>
#include <rapidjson/prettywriter.h>

#include <charconv>
#include <optional>
#include <string>
#include <string_view>

namespace EffectCompileTool {
namespace {

using W = rapidjson::PrettyWriter<rapidjson::FileWriteStream>;

// Every Put writes a key and exactly one value, so it may only be called while an object is open.
// A field type without an overload of its own may convert silently to another one and change its
// JSON form.
void Put(W& w, const char* k, int32_t v) {
    w.Key(k);
    w.Int(v);
}
void Put(W& w, const char* k, uint32_t v) {
    w.Key(k);
    w.Uint(v);
}
void Put(W& w, const char* k, uint64_t v) {
    w.Key(k);
    w.Uint64(v);
}
// The byte is widened to an unsigned number, so a value of 65 prints as 65 and not as a letter.
void Put(W& w, const char* k, uint8_t v) {
    w.Key(k);
    w.Uint(v);
}
// Without this overload a bool would promote to int and print as 0 or 1 instead of false or true.
void Put(W& w, const char* k, bool v) {
    w.Key(k);
    w.Bool(v);
}
// The shortest text that reads back as the same float (0.05, not 0.05000000074505806).
void Put(W& w, const char* k, float v) {
    w.Key(k);
    // 32 characters are ample: the shortest form of a float needs about 15 at most, as in
    // -1.1754944e-38.
    char text[32];
    auto [end, ec] = std::to_chars(text, text + sizeof(text), v);
    // to_chars adds no terminating zero, so the length comes from its end pointer; a failed
    // conversion gives an empty view and ends as null below.
    std::string_view t(text, ec == std::errc() ? static_cast<size_t>(end - text) : 0);
    // Finite numbers use only digits, signs, a point and "e", while "inf" and "nan" both contain
    // an "n", so one search finds them all.
    if (t.empty() || t.find_first_of("ni") != std::string_view::npos) {
        w.Null();  // the compiler never makes infinities or NaN; keep the JSON valid anyway
        return;
    }
    // RawValue copies the text unquoted and unchecked, which is why the non-finite forms had to be
    // sorted out first. Writing the float as a double would bring back the long digits.
    w.RawValue(t.data(), t.size(), rapidjson::kNumberType);
}
// The length is passed explicitly, so a zero byte inside the text does not cut it short.
void Put(W& w, const char* k, const std::string& v) {
    w.Key(k);
    w.String(v.data(), static_cast<rapidjson::SizeType>(v.size()));
}
// Keeps "no text" apart from "empty text": an unset optional becomes null, a set but empty one
// becomes "".
void Put(W& w, const char* k, const std::optional<std::string>& v) {
    if (v) return Put(w, k, *v);
    w.Key(k);
    w.Null();
}

// Writes a complete object with no key before it, so it fits where an array element is expected.
// The order of the calls is the order of the keys in the output.
void WriteInstance(W& w, const EFFECT_INSTANCE_COMPILED& i) {
    w.StartObject();
    Put(w, "bActiveInstance", i.bActiveInstance);
    Put(w, "nMode", i.nMode);
    Put(w, "nLink", i.nLink);
    Put(w, "nTileU", i.nTileU);
    Put(w, "nTileV", i.nTileV);
    Put(w, "strInstModelPath", i.strInstModelPath);
    Put(w, "szBindBone", i.szBindBone);
    Put(w, "bHasLife", i.bHasLife);
    Put(w, "dwLife", i.dwLife);
    Put(w, "bLoopForever", i.bLoopForever);
    Put(w, "nNumLoop", i.nNumLoop);
    Put(w, "iScaleUpdate", i.iScaleUpdate);
    Put(w, "fScale", i.fScale);
    Put(w, "fScaleS", i.fScaleS);
    Put(w, "fScaleE", i.fScaleE);
    Put(w, "fRotCorrect", i.fRotCorrect);
    Put(w, "dwPlayOverRenderTime", i.dwPlayOverRenderTime);
    Put(w, "nBindWhere", i.nBindWhere);
    Put(w, "nTargetBindWhere", i.nTargetBindWhere);
    Put(w, "nAction", i.nAction);
    Put(w, "bRotateTogether", i.bRotateTogether);
    Put(w, "bHasActionTime", i.bHasActionTime);
    Put(w, "nActionTime", i.nActionTime);
    Put(w, "fPlayRate", i.fPlayRate);
    Put(w, "bDisapearAfterAction", i.bDisapearAfterAction);
    Put(w, "nTrackType", i.nTrackType);
    Put(w, "fAngle", i.fAngle);
    Put(w, "fGravityX", i.fGravityX);
    Put(w, "fGravityZ", i.fGravityZ);
    Put(w, "fGravityScale", i.fGravityScale);
    Put(w, "fFallHeight", i.fFallHeight);
    Put(w, "fKeepAlpha", i.fKeepAlpha);
    Put(w, "szSound", i.szSound);
    Put(w, "hAudioHandle", i.hAudioHandle);
    Put(w, "iDelegateSoundInDead", i.iDelegateSoundInDead);
    Put(w, "bSoundLoop", i.bSoundLoop);
    Put(w, "fMaxRange", i.fMaxRange);
    Put(w, "fVolume", i.fVolume);
    Put(w, "dwFadeTime", i.dwFadeTime);
    Put(w, "dwFadeInTime", i.dwFadeInTime);
    Put(w, "ignoreZ", i.ignoreZ);
    Put(w, "ignoreMaster", i.ignoreMaster);
    Put(w, "bCollectAfterHit", i.bCollectAfterHit);
    Put(w, "bParticleFollow", i.bParticleFollow);
    Put(w, "bUseBindEffectScale", i.bUseBindEffectScale);
    Put(w, "bAlwaysShow", i.bAlwaysShow);
    Put(w, "bDelayRotate", i.bDelayRotate);
    w.EndObject();
}

}  // namespace

void WriteEffectJson(std::FILE* out, const EFFECT_COMPLIED& ec) {
    // The stream collects output here and hands it to `out` when full, so the buffer must outlive
    // both the stream and the writer.
    char buffer[4096];
    rapidjson::FileWriteStream stream(out, buffer, sizeof(buffer));
    W w(stream);
    w.SetIndent(' ', 2);
    w.StartObject();
    Put(w, "nTerminateMode", ec.nTerminateMode);
    Put(w, "iUseSkillScaleY", ec.iUseSkillScaleY);
    Put(w, "iUseTargetScaleY", ec.iUseTargetScaleY);
    Put(w, "strModelPath", ec.strModelPath);
    Put(w, "szSound", ec.szSound);
    Put(w, "nSoundId", ec.nSoundId);
    Put(w, "delegate_sound_in_dead", ec.delegate_sound_in_dead);
    Put(w, "bSoundLoop", ec.bSoundLoop);
    Put(w, "dwLife1", ec.dwLife1);
    Put(w, "nInstNum", ec.nInstNum);
    Put(w, "dwDelay", ec.dwDelay);
    Put(w, "fRadius", ec.fRadius);
    Put(w, "dwStartTime", ec.dwStartTime);
    Put(w, "dwHitedDelayDeadTime", ec.dwHitedDelayDeadTime);
    Put(w, "fCameraDirOffset", ec.fCameraDirOffset);
    Put(w, "fMaxShakeRange", ec.fMaxShakeRange);
    Put(w, "fMinShakeRange", ec.fMinShakeRange);
    Put(w, "dwShakeKeepTime", ec.dwShakeKeepTime);
    Put(w, "dwShakeTimes", ec.dwShakeTimes);
    Put(w, "dwShakeDelayTime", ec.dwShakeDelayTime);
    w.Key("shakeAxis");
    // The key is already out, so both branches must write exactly one value; otherwise the next
    // key would land where a value belongs.
    if (ec.shakeAxis) {
        w.StartObject();
        Put(w, "cX", ec.shakeAxis->cX);
        Put(w, "cY", ec.shakeAxis->cY);
        Put(w, "cZ", ec.shakeAxis->cZ);
        w.EndObject();
    } else {
        w.Null();
    }
    w.Key("rotateShake");
    if (ec.rotateShake) {
        const RotateShake& r = *ec.rotateShake;
        w.StartObject();
        Put(w, "fMaxRotateAngle", r.fMaxRotateAngle);
        Put(w, "fMinRotateAngle", r.fMinRotateAngle);
        Put(w, "fRotateKeepTime", r.fRotateKeepTime);
        Put(w, "fRotateTimes", r.fRotateTimes);
        Put(w, "fRotateDelayTime", r.fRotateDelayTime);
        w.EndObject();
    } else {
        w.Null();
    }
    Put(w, "nRenderAddons", ec.nRenderAddons);
    w.Key("nRenderAddonsParameter");
    // An absent list gives null, a present but empty one gives [].
    if (ec.nRenderAddonsParameter) {
        w.StartArray();
        for (int32_t v : *ec.nRenderAddonsParameter) w.Int(v);
        w.EndArray();
    } else {
        w.Null();
    }
    Put(w, "szRenderAddonsKey", ec.szRenderAddonsKey);
    Put(w, "nRenderAddonsTimes", ec.nRenderAddonsTimes);
    Put(w, "nEffectType", ec.nEffectType);
    Put(w, "fMaxRange", ec.fMaxRange);
    Put(w, "fVol", ec.fVol);
    Put(w, "iFadeTime", ec.iFadeTime);
    Put(w, "iAlwayDisplay", ec.iAlwayDisplay);
    Put(w, "fShowRange", ec.fShowRange);
    Put(w, "fCullRadius", ec.fCullRadius);
    Put(w, "fFixDirAngle", ec.fFixDirAngle);
    Put(w, "bFixDir", ec.bFixDir);
    Put(w, "bFaceToCamera", ec.bFaceToCamera);
    w.Key("sShootRayParam");
    if (ec.sShootRayParam) {
        const ShootRayParam& r = *ec.sShootRayParam;
        w.StartObject();
        Put(w, "m_fHeadSize", r.m_fHeadSize);
        Put(w, "m_fTailStartSize", r.m_fTailStartSize);
        Put(w, "m_fTailEndSize", r.m_fTailEndSize);
        Put(w, "m_fInterval", r.m_fInterval);
        Put(w, "m_nNumTail", r.m_nNumTail);
        Put(w, "m_dwFlyTime", r.m_dwFlyTime);
        Put(w, "m_dwFadeOutTime", r.m_dwFadeOutTime);
        w.EndObject();
    } else {
        w.Null();
    }
    w.Key("instance");
    w.StartArray();
    // The array has four elements whatever nInstNum says. An empty slot becomes null, so the
    // position in the array stays the slot number.
    for (int i = 0; i < 4; ++i) {
        if (const EFFECT_INSTANCE_COMPILED* inst = ec.Instance(i))
            WriteInstance(w, *inst);
        else
            w.Null();
    }
    w.EndArray();
    Put(w, "uLayerNum", ec.uLayerNum);
    Put(w, "uScreenType", ec.uScreenType);
    w.EndObject();
    stream.Put('\n');
    // The stream does not flush itself when destroyed, so without this the buffered rest, at least
    // the newline, would be lost. It only hands the bytes to `out`; flushing the C file is left to
    // the caller.
    stream.Flush();
}

}  // namespace EffectCompileTool
