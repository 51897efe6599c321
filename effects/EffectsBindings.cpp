/*
 * Registers the effect classes with a script environment, so that Lua code can build and compile
 * effect records, drive the manager and steer live effects. Bind is the way in: it hands one
 * LuaEnv to a row of helpers, and each ties script names to data members or small lambdas. New
 * records are held by shared pointers, while sequences and name lists are built anew on each read.
 * A cached record is handed out without copying, so a script that writes to it changes what the
 * manager holds.
 */
#include "effects/EffectsBindings.h"

#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <unordered_set>
#include <utility>
#include <vector>

#include "core/CCfgFileLoader.h"
#include "effects/BattleTrainSoundPlayAndStop.h"
#include "effects/CEffectManager.h"
#include "effects/EffectBase.h"
#include "effects/EffectInstance.h"
#include "effects/LineEffect.h"
#include "effects/SceneModelChangeTexture.h"
#include "effects/SkillBulletEffect.h"
#include "lua/LuaClass.h"
#include "lua/LuaEnv.h"
#include "model_runtime/CVornManager.h"
#include "units/ClientCharacter.h"

namespace {

// The compiled records by configuration name, as a script table name -> Cache.
struct CacheTable {
    // The Cache pointers are borrowed. BindManager takes them from the manager's own map, so they
    // are good only as long as the entries they point to.
    std::vector<std::pair<std::string, Cache*>> entries;
};

}  // namespace

// A full specialisation has to be declared in a namespace that encloses the primary template and
// before the first use that would instantiate it. It therefore stands out here, ahead of
// BindManager, which returns a CacheTable.
template <>
struct LuaStack<CacheTable> {
    // Builds the table on top of the Lua stack and leaves it there as the single result.
    static void Push(lua_State* L, const CacheTable& t) {
        // No array part and one hash slot per entry, so filling the table needs no rehashing.
        lua_createtable(L, 0, static_cast<int>(t.entries.size()));
        for (const auto& [name, cache] : t.entries) {
            // The form with a length copies the name as it is, even if it holds zero bytes.
            lua_pushlstring(L, name.data(), name.size());
            LuaStack<Cache*>::Push(L, cache);
            // With key and value pushed, the table lies at -3. The call pops both, so each round
            // ends with the table on top again. The raw form stores the entry without calling
            // metamethods.
            lua_rawset(L, -3);
        }
    }
    // Conversion goes one way only. A table handed back by a script is not read, and an empty
    // result stands in for it.
    static CacheTable Get(lua_State*, int) { return {}; }
};

namespace EffectsBindings {

namespace {

// Takes a copy of the set, so whatever a script does to the list leaves the manager's names
// untouched.
std::vector<std::string> SortedNames(const std::unordered_set<std::string>& names) {
    std::vector<std::string> out(names.begin(), names.end());
    // An unordered set gives no dependable order; sorting makes the result the same for the same
    // names. The comparison is by character code, so "B" comes before "a".
    std::sort(out.begin(), out.end());
    return out;
}

// Registers the small records that an effect record refers to through shakeAxis, rotateShake and
// sShootRayParam.
void BindSubRecords(LuaEnv& env) {
    // The quoted names are what scripts use, while the member pointers are checked by the
    // compiler. Renaming a member shows up here at build time, but changing a string breaks
    // scripts only when they run.
    LuaClass<ShakeAxis>(env, "ShakeAxis")
        .Static("New", [] { return std::make_shared<ShakeAxis>(); })
        .Field("cX", &ShakeAxis::cX)
        .Field("cY", &ShakeAxis::cY)
        .Field("cZ", &ShakeAxis::cZ);
    // New takes no arguments, so a script gets the default values and then sets the fields it
    // needs.
    LuaClass<RotateShake>(env, "RotateShake")
        .Static("New", [] { return std::make_shared<RotateShake>(); })
        .Field("fMaxRotateAngle", &RotateShake::fMaxRotateAngle)
        .Field("fMinRotateAngle", &RotateShake::fMinRotateAngle)
        .Field("fRotateKeepTime", &RotateShake::fRotateKeepTime)
        .Field("fRotateTimes", &RotateShake::fRotateTimes)
        .Field("fRotateDelayTime", &RotateShake::fRotateDelayTime);
    using R = ShootRayParam;
    // Built with make_shared like the other records, so the object is under shared ownership from
    // its first moment and can be referred to from more than one place.
    LuaClass<R>(env, "ShootRayParam")
        .Static("New", [] { return std::make_shared<R>(); })
        .Field("m_fHeadSize", &R::m_fHeadSize)
        .Field("m_fTailStartSize", &R::m_fTailStartSize)
        .Field("m_fTailEndSize", &R::m_fTailEndSize)
        .Field("m_fInterval", &R::m_fInterval)
        .Field("m_nNumTail", &R::m_nNumTail)
        .Field("m_dwFlyTime", &R::m_dwFlyTime)
        .Field("m_dwFadeOutTime", &R::m_dwFadeOutTime);
}

// Registers the record that describes one instance of an effect; an effect record carries four of
// these in its instance sequence.
void BindInstance(LuaEnv& env) {
    using I = EFFECT_INSTANCE_COMPILED;
    // The script names repeat the members' spelling exactly, irregular ones such as
    // bDisapearAfterAction included, and scripts must write them the same way. Fields are set
    // directly: no check or recalculation runs when a script assigns one.
    LuaClass<I>(env, "EFFECT_INSTANCE_COMPILED")
        .Static("New", [] { return std::make_shared<I>(); })
        .Method("clone", [](I& i) { return i.clone(); })
        .Field("bActiveInstance", &I::bActiveInstance)
        .Field("nMode", &I::nMode)
        .Field("nLink", &I::nLink)
        .Field("nTileU", &I::nTileU)
        .Field("nTileV", &I::nTileV)
        .Field("strInstModelPath", &I::strInstModelPath)
        .Field("szBindBone", &I::szBindBone)
        .Field("bHasLife", &I::bHasLife)
        .Field("dwLife", &I::dwLife)
        .Field("bLoopForever", &I::bLoopForever)
        .Field("nNumLoop", &I::nNumLoop)
        .Field("iScaleUpdate", &I::iScaleUpdate)
        .Field("fScale", &I::fScale)
        .Field("fScaleS", &I::fScaleS)
        .Field("fScaleE", &I::fScaleE)
        .Field("fRotCorrect", &I::fRotCorrect)
        .Field("dwPlayOverRenderTime", &I::dwPlayOverRenderTime)
        .Field("nBindWhere", &I::nBindWhere)
        .Field("nTargetBindWhere", &I::nTargetBindWhere)
        .Field("nAction", &I::nAction)
        .Field("bRotateTogether", &I::bRotateTogether)
        .Field("bHasActionTime", &I::bHasActionTime)
        .Field("nActionTime", &I::nActionTime)
        .Field("fPlayRate", &I::fPlayRate)
        .Field("bDisapearAfterAction", &I::bDisapearAfterAction)
        .Field("nTrackType", &I::nTrackType)
        .Field("fAngle", &I::fAngle)
        .Field("fGravityX", &I::fGravityX)
        .Field("fGravityZ", &I::fGravityZ)
        .Field("fGravityScale", &I::fGravityScale)
        .Field("fFallHeight", &I::fFallHeight)
        .Field("fKeepAlpha", &I::fKeepAlpha)
        .Field("szSound", &I::szSound)
        .Field("hAudioHandle", &I::hAudioHandle)
        .Field("iDelegateSoundInDead", &I::iDelegateSoundInDead)
        .Field("bSoundLoop", &I::bSoundLoop)
        .Field("fMaxRange", &I::fMaxRange)
        .Field("fVolume", &I::fVolume)
        .Field("dwFadeTime", &I::dwFadeTime)
        .Field("dwFadeInTime", &I::dwFadeInTime)
        .Field("ignoreZ", &I::ignoreZ)
        .Field("ignoreMaster", &I::ignoreMaster)
        .Field("bCollectAfterHit", &I::bCollectAfterHit)
        .Field("bParticleFollow", &I::bParticleFollow)
        .Field("bUseBindEffectScale", &I::bUseBindEffectScale)
        .Field("bAlwaysShow", &I::bAlwaysShow)
        .Field("bDelayRotate", &I::bDelayRotate);
}

// Registers the effect record and the Cache entry that holds one. Most members are plain fields;
// the two array members need properties, because they are kept as fixed arrays behind pointers and
// shown to scripts as sequences.
void BindEffect(LuaEnv& env) {
    using E = EFFECT_COMPLIED;
    // A field that refers to another record, such as shakeAxis, takes objects of the classes
    // registered in BindSubRecords.
    LuaClass<E>(env, "EFFECT_COMPLIED")
        .Static("New", [] { return std::make_shared<E>(); })
        .Method("clone", [](E& e) { return e.clone(); })
        .Field("nTerminateMode", &E::nTerminateMode)
        .Field("iUseSkillScaleY", &E::iUseSkillScaleY)
        .Field("iUseTargetScaleY", &E::iUseTargetScaleY)
        .Field("strModelPath", &E::strModelPath)
        .Field("szSound", &E::szSound)
        .Field("nSoundId", &E::nSoundId)
        .Field("delegate_sound_in_dead", &E::delegate_sound_in_dead)
        .Field("bSoundLoop", &E::bSoundLoop)
        .Field("dwLife1", &E::dwLife1)
        .Field("nInstNum", &E::nInstNum)
        .Field("dwDelay", &E::dwDelay)
        .Field("fRadius", &E::fRadius)
        .Field("dwStartTime", &E::dwStartTime)
        .Field("dwHitedDelayDeadTime", &E::dwHitedDelayDeadTime)
        .Field("fCameraDirOffset", &E::fCameraDirOffset)
        .Field("fMaxShakeRange", &E::fMaxShakeRange)
        .Field("fMinShakeRange", &E::fMinShakeRange)
        .Field("dwShakeKeepTime", &E::dwShakeKeepTime)
        .Field("dwShakeTimes", &E::dwShakeTimes)
        .Field("dwShakeDelayTime", &E::dwShakeDelayTime)
        .Field("shakeAxis", &E::shakeAxis)
        .Field("rotateShake", &E::rotateShake)
        .Field("nRenderAddons", &E::nRenderAddons)
        // A sequence 1..4 in the scripts; setting it copies the first four values.
        .Property(
            "nRenderAddonsParameter",
            [](E& e) {
                // An unset array reads as an empty sequence, not as four zeros. The result is a
                // copy: changing one element in a script has no effect on the record until the
                // whole sequence is assigned back.
                return e.nRenderAddonsParameter ? std::vector<int32_t>(e.nRenderAddonsParameter->begin(),
                                                                       e.nRenderAddonsParameter->end())
                                                : std::vector<int32_t>();
            },
            [](E& e, const std::vector<int32_t>& v) {
                // A fresh array starts with four zeros, so a short sequence is filled up: {7, 9}
                // is stored as 7, 9, 0, 0.
                auto a = std::make_shared<std::array<int32_t, 4>>();
                // Both bounds are needed: the first stops at the end of a short sequence, the
                // second keeps a long one from writing past the array. Six values leave the last
                // two unused.
                for (size_t i = 0; i < v.size() && i < 4; ++i) (*a)[i] = v[i];
                // The pointer is replaced and the old array is not written to, so another record
                // that shares the old array keeps its values.
                e.nRenderAddonsParameter = std::move(a);
            })
        .Field("szRenderAddonsKey", &E::szRenderAddonsKey)
        .Field("nRenderAddonsTimes", &E::nRenderAddonsTimes)
        .Field("nEffectType", &E::nEffectType)
        .Field("fMaxRange", &E::fMaxRange)
        .Field("fVol", &E::fVol)
        .Field("iFadeTime", &E::iFadeTime)
        .Field("iAlwayDisplay", &E::iAlwayDisplay)
        .Field("fShowRange", &E::fShowRange)
        .Field("fCullRadius", &E::fCullRadius)
        .Field("fFixDirAngle", &E::fFixDirAngle)
        .Field("bFixDir", &E::bFixDir)
        .Field("bFaceToCamera", &E::bFaceToCamera)
        .Field("sShootRayParam", &E::sShootRayParam)
        // The four instance records, a sequence 1..4 (empty before the defaults are set).
        .Property("instance",
                  [](E& e) {
                      // The list is a copy but its elements are the shared records themselves.
                      // Setting a field of an element therefore reaches the effect, while
                      // replacing an element changes only the list the script got.
                      std::vector<std::shared_ptr<EFFECT_INSTANCE_COMPILED>> out;
                      if (e.instance) out.assign(e.instance->begin(), e.instance->end());
                      return out;
                  })
        .Field("uLayerNum", &E::uLayerNum)
        .Field("uScreenType", &E::uScreenType);

    // Casts away const without copying: the script shares the cached record, and what it writes is
    // seen by every other holder. An entry without a record gives an empty pointer. There is no
    // setter, so a script cannot swap the record for another.
    LuaClass<Cache>(env, "Cache").Property("ec", [](Cache& c) { return std::const_pointer_cast<E>(c.ec); });
}

// Registers the configuration reader together with the static compile functions that take it, so a
// script can run the steps from text to record one by one.
void BindReaderAndCompiler(LuaEnv& env) {
    using L = CCfgFileLoader;
    // Created with make_unique, so a reader has a single owner, unlike the records, which are
    // shared.
    LuaClass<L>(env, "CCfgFileLoader")
        .Static("New", [] { return std::make_unique<L>(); })
        .Method("LoadFileFromMemory",
                [](L& l, const std::string& bytes, const std::string& path) {
                    // A std::string carries its length, so the file's content may hold zero bytes.
                    // The path is passed along beside it as a second argument.
                    return l.LoadFileFromMemory(bytes, path);
                })
        .Method("OpenSession", [](L& l, const std::string& n) { return l.OpenSession(n); })
        .Method("HasKey", [](L& l, const std::string& n) { return l.HasKey(n); })
        .Method("GetStringValue", [](L& l, const std::string& n) { return l.GetStringValue(n); })
        .Method("GetStringValueF", [](L& l, const std::string& n) { return l.GetStringValueF(n); })
        .Method("GetIntValue", [](L& l, const std::string& n) { return l.GetIntValue(n); })
        .Method("GetUIntValue", [](L& l, const std::string& n) { return l.GetUIntValue(n); })
        .Method("GetFloatValue", [](L& l, const std::string& n) { return l.GetFloatValue(n); })
        .Method("GetBoolValue", [](L& l, const std::string& n) { return l.GetBoolValue(n); });

    using M = CEffectManager;
    // Holds only static functions, which need no manager object. BindManager registers under the
    // same script name and adds Instance and the members, so a new script function must not reuse
    // a name from either list.
    LuaClass<M>(env, "CEffectManager")
        .Static("Compile",
                [](const std::string& name, std::optional<std::string> bytes, EFFECT_COMPLIED* ec) {
                    // The optional keeps absent content apart from empty content: without bytes
                    // Compile receives a null pointer. The pointer refers to this call's own
                    // argument and must not be kept after the call. With no record to fill the
                    // answer is false and Compile does not run.
                    return ec && M::Compile(name, bytes ? &*bytes : nullptr, *ec);
                })
        .Static("CompileEffect",
                [](const std::string& name, CCfgFileLoader* l, EFFECT_COMPLIED* ec) {
                    // Both objects are needed, as they are passed on by reference; if either is
                    // missing the answer is false.
                    return l && ec && M::CompileEffect(name, *l, *ec);
                })
        .Static("CompileInstance",
                [](const std::string& name, CCfgFileLoader* l, EFFECT_INSTANCE_COMPILED* inst) {
                    // There is no result to report through, so a missing reader or record makes
                    // the call do nothing without a sign to the script.
                    if (l && inst) M::CompileInstance(name, *l, *inst);
                })
        // Answers the result and the slot.
        .Static("HasSpecialBindType",
                [](const std::string& s, int32_t& where) {
                    // Starts at 0, so the script receives a defined slot number even if the call
                    // leaves the variable unwritten.
                    int w = 0;
                    // The call must run before where is assigned, since it is what fills w.
                    const bool r = M::HasSpecialBindType(s, w);
                    where = w;
                    // The slot is handed over whatever the result is, so a script should look at
                    // the result before it uses the slot.
                    return r;
                })
        .Static("SetDefaultEffectCompiled",
                [](EFFECT_COMPLIED* ec) {
                    // Fills an existing record in place, so the script passes one made with New
                    // and goes on using that object.
                    if (ec) M::SetDefaultEffectCompiled(*ec);
                })
        .Static("SetDefaultEffectInstanceCompiled", [](EFFECT_INSTANCE_COMPILED* inst) {
            // Works in place like the effect version, but on one instance record.
            if (inst) M::SetDefaultEffectInstanceCompiled(*inst);
        });
}

// Registers the manager's members. Each call is wrapped in a lambda that spells out the
// parameters, so a script has to give the full list even where the C++ method might be called with
// less.
void BindManager(LuaEnv& env) {
    using M = CEffectManager;
    // Instance hands out the one manager; the methods below are then called on that object.
    LuaClass<M>(env, "CEffectManager")
        .Static("Instance", [] { return M::Instance(); })
        .Field("g_bOpenTheEffect", &M::g_bOpenTheEffect)
        .Property("m_EffectSettingFinder",
                  [](M& m) {
                      // Built anew on each read, so a script that goes through the entries more
                      // than once should keep the table in a local variable.
                      CacheTable t;
                      // The loop must bind by reference. The address of cache is stored, and with
                      // a copy it would point to a loop variable that is gone after each round.
                      for (auto& [name, cache] : m.m_EffectSettingFinder)
                          t.entries.emplace_back(name, &cache);
                      // Returned by value and turned into a script table by the Push
                      // specialisation above.
                      return t;
                  })
        .Property("m_configDatas", [](M& m) { return SortedNames(m.m_configDatas); })
        .Property("effectConfigLists", [](M& m) { return SortedNames(m.effectConfigLists); })
        .Method("LoadAllConfigs", [](M& m) { m.LoadAllConfigs(); })
        // Answers the result and the record.
        .Method("CompileImmediate",
                [](M& m, const std::string& name, std::shared_ptr<EFFECT_COMPLIED>& out) {
                    // CompileImmediate fills a shared pointer to a const record. A pointer to a
                    // non-const record cannot be bound to that parameter, so a local of the right
                    // type stands in between.
                    std::shared_ptr<const EFFECT_COMPLIED> ec;
                    const bool r = m.CompileImmediate(name, ec);
                    // Shares the same record with the script, without a copy. If the local stayed
                    // empty, the script receives an empty pointer.
                    out = std::const_pointer_cast<EFFECT_COMPLIED>(ec);
                    // The result is read before the record is converted, and both go back to the
                    // script, so a failed compile can be told apart by the first value.
                    return r;
                })
        .Method("GetOrCreateEffectConfig",
                [](M& m, const std::string& n) { return const_cast<Cache*>(m.GetOrCreateEffectConfig(n)); })
        .Method("GetEffectSetting",
                [](M& m, const std::string& n) { return const_cast<Cache*>(m.GetEffectSetting(n)); })
        .Method("ReloadEffect", [](M& m, const std::string& n) { m.ReloadEffect(n); })
        .Method("OpenEffectConfig", [](M& m, const std::string& p) { m.OpenEffectConfig(p); })
        .Method("PlayScreenEffect", [](M& m, uint32_t id) { m.PlayScreenEffect(id); })
        .Method("RegisterEffect", [](M& m, EffectBase* e) { return m.RegisterEffect(e); })
        .Method("UnRegisterEffect", [](M& m, uint32_t id) { m.UnRegisterEffect(id); })
        .Method("GetEffectBase", [](M& m, uint32_t id) { return m.GetEffectBase(id); })
        .Method("DeleteEffect", [](M& m, uint32_t id) { m.DeleteEffect(id); })
        .Method("ClearAllEffect", [](M& m) { m.ClearAllEffect(); })
        .Method("ShakeCamera", [](M& m, EffectBase* e, uint32_t role) { m.ShakeCamera(e, role); })
        .Method("GetEffectFixDirAngle", [](M& m, EffectBase* e) { return m.GetEffectFixDirAngle(e); })
        .Method("SetRotateCamView", [](M& m, bool v) { m.SetRotateCamView(v); })
        .Method("GetRotateCamView", [](M& m) { return m.GetRotateCamView(); })
        .Method("GetEffectRoot", [](M& m) { return m.GetEffectRoot(); })
        .Method("CreateEffectModel",
                [](M& m, const std::string& f, const Vector3& a, const Vector3& b, uint32_t src, uint32_t tar,
                   float speed, float scale, uint32_t dur, uint32_t skill, uint32_t lv, bool skip, bool sound,
                   uint8_t flag, float action) {
                    // Fourteen arguments go on in the order received. Neighbours such as src and
                    // tar, speed and scale, or skip and sound have the same type, so swapping two
                    // of them would still compile. Source and target are numbers here, not unit
                    // objects.
                    return m.CreateEffectModel(f, a, b, src, tar, speed, scale, dur, skill, lv, skip, sound,
                                               flag, action);
                })
        .Method("CreateEffect",
                [](M& m, const std::string& p, float scale, ClientCharacter* s, ClientCharacter* d, float sx,
                   float sy, float ex, float ey, bool g, float speed, uint32_t skill, uint32_t lv, bool pet,
                   bool skip, float action) {
                    // Unlike CreateEffectModel this takes the two units as objects, and the start
                    // and end as two pairs of floats, sx, sy and ex, ey, not as vectors. The scale
                    // comes second, ahead of the units.
                    return m.CreateEffect(p, scale, s, d, sx, sy, ex, ey, g, speed, skill, lv, pet, skip,
                                          action);
                })
        .Method("CreateSingleEffectModel",
                [](M& m, const std::string& f, bool start) { return m.CreateSingleEffectModel(f, start); })
        .Method(
            "CreateSkillModelEffect",
            [](M& m, const std::string& n, ClientCharacter* s, float scale, uint32_t fly, ClientCharacter* d,
               int32_t prep, float speed, bool sound, float up, uint32_t passed, bool status) {
                // The second unit comes fifth, after scale and fly, so the two units are not next
                // to each other. PlayEffect below takes the same first five arguments and then
                // goes straight to status.
                return m.CreateSkillModelEffect(n, s, scale, fly, d, prep, speed, sound, up, passed, status);
            })
        .Method("PlayEffect",
                [](M& m, const std::string& n, ClientCharacter* s, float scale, uint32_t fly,
                   ClientCharacter* d, bool status) { return m.PlayEffect(n, s, scale, fly, d, status); })
        .Method("CreateBulletEffect",
                [](M& m, uint32_t src, uint32_t skill, uint32_t lv, uint32_t reply, float speed, float down,
                   float scale, uint32_t td, uint32_t tdd, uint32_t fly, float px, float py, float tx,
                   float ty, const std::string& e, const std::string& born, const std::string& dead) {
                    // Seventeen arguments, the longest list here. The positions are pairs, px, py
                    // and then tx, ty, and the three strings come last in the order e, born, dead.
                    // As the strings share one type, only their order tells them apart.
                    return m.CreateBulletEffect(src, skill, lv, reply, speed, down, scale, td, tdd, fly, px,
                                                py, tx, ty, e, born, dead);
                })
        .Method("CreateScreenEffect",
                [](M& m, const std::string& n, Transform* parent) { return m.CreateScreenEffect(n, parent); })
        .Method("CastModelEffect", [](M& m, ClientCharacter* s, EffectBase* e,
                                      ClientCharacter* t) { m.CastModelEffect(s, e, t); })
        .Method("SetEffectInstancePlayDead", [](M& m, uint32_t id) { m.SetEffectInstancePlayDead(id); })
        .Method("RestartEffect", [](M& m, uint32_t id) { m.RestartEffect(id); })
        .Method("SetEffectRenderMaskRange", [](M& m, uint32_t id, float a, float b, float c,
                                               float d) { m.SetEffectRenderMaskRange(id, a, b, c, d); })
        .Method("SetAnyPlayerEffectLayerByID",
                [](M& m, uint32_t id, bool show) { m.SetAnyPlayerEffectLayerByID(id, show); })
        .Method("GetEffectResourceType",
                [](M& m, uint32_t id, int32_t i) { return m.GetEffectResourceType(id, i); });
}

// A live effect: its fields and operations.
void BindLiveEffect(LuaEnv& env) {
    using E = EffectBase;
    // There is no New, so scripts get a live effect from elsewhere, for example from the manager's
    // GetEffectBase. A property with one function can only be read; enabled, StartTime and FlyTime
    // have a second one for writing. A plain field such as m_Scale is set directly, whereas
    // SetScale runs the method's code, so the two ways are not interchangeable. The record behind
    // effectData is shared and not copied, so changing it there affects each effect that uses the
    // same record.
    LuaClass<E>(env, "EffectBase")
        .Property("ID", [](E& e) { return e.ID(); })
        .Property("gameObject", [](E& e) { return e.gameObject(); })
        .Property("transform", [](E& e) { return e.transform(); })
        .Property("name", [](E& e) { return e.name(); })
        .Property(
            "enabled", [](E& e) { return e.enabled(); }, [](E& e, bool on) { e.setEnabled(on); })
        .Property(
            "StartTime", [](E& e) { return e.StartTime(); }, [](E& e, uint32_t t) { e.StartTime(t); })
        .Property(
            "FlyTime", [](E& e) { return e.FlyTime(); }, [](E& e, int32_t t) { e.FlyTime(t); })
        .Property("ScreenType", [](E& e) { return e.ScreenType(); })
        .Property("effectData", [](E& e) { return std::const_pointer_cast<EFFECT_COMPLIED>(e.effectData); })
        .Field("fFixDirAngle", &E::fFixDirAngle)
        .Field("isLuaEffect", &E::isLuaEffect)
        .Field("m_isDead", &E::m_isDead)
        .Field("m_bIsInView", &E::m_bIsInView)
        .Field("m_Scale", &E::m_Scale)
        .Field("m_dwBornTime", &E::m_dwBornTime)
        .Field("m_dwDelay", &E::m_dwDelay)
        .Field("m_bIsActive", &E::m_bIsActive)
        .Field("m_nOneLoopTime", &E::m_nOneLoopTime)
        .Field("m_dwVirtualDeadStartTime", &E::m_dwVirtualDeadStartTime)
        .Field("m_dwHitedDelayDeadTime", &E::m_dwHitedDelayDeadTime)
        .Field("_filename", &E::_filename)
        .Field("m_bMySide", &E::m_bMySide)
        .Method("GetInstance", [](E& e, int32_t i) { return e.Instance(i); })
        .Method("GetSrcID", [](E& e) { return e.GetSrcID(); })
        .Method("GetDrtID", [](E& e) { return e.GetDrtID(); })
        .Method("SetLuaEffect", [](E& e) { e.SetLuaEffect(); })
        .Method("SetScale", [](E& e, float s) { e.SetScale(s); })
        .Method("GetScale", [](E& e) { return e.GetScale(); })
        .Method("setSkillID", [](E& e, uint32_t v) { e.setSkillID(v); })
        .Method("getSkillID", [](E& e) { return e.getSkillID(); })
        .Method("setSkillLevel", [](E& e, uint32_t v) { e.setSkillLevel(v); })
        .Method("SetFlySpeed", [](E& e, float v) { e.SetFlySpeed(v); })
        .Method("GetFlySpeed", [](E& e) { return e.GetFlySpeed(); })
        .Method("SetMySide", [](E& e, bool v) { e.SetMySide(v); })
        .Method("TryStart", [](E& e, bool s) { e.TryStart(s); })
        .Method("SetModelEffectLife", [](E& e, int32_t t) { e.SetModelEffectLife(t); })
        .Method("Restart", [](E& e) { e.Restart(); })
        .Method("HasArrive", [](E& e) { return e.HasArrive(); })
        .Method("GetReplayID", [](E& e) { return e.GetReplayID(); })
        .Method("IsHit", [](E& e) { return e.IsHit(); })
        .Method("GetSoundPosition", [](E& e) { return e.GetSoundPosition(); })
        .Method("HasInstProperty", [](E& e, uint32_t t) { return e.HasInstProperty(t); })
        .Method("CheckIsDead", [](E& e, uint32_t t) { return e.CheckIsDead(t); })
        .Method("SetColor", [](E& e, const Color& c, bool f) { e.SetColor(c, f); })
        .Method("SetEffectInstanceRotation", [](E& e, float a) { e.SetEffectInstanceRotation(a); })
        .Method("SetSortingOrder", [](E& e, int32_t o) { e.SetSortingOrder(o); })
        .Method("RefreshSortingOrder", [](E& e) { e.RefreshSortingOrder(); })
        .Method("SetCameraDirOffset", [](E& e, float v) { e.SetCameraDirOffset(v); })
        .Method("SetEffectInstancSpecificColor", [](E& e, uint32_t c) { e.SetEffectInstancSpecificColor(c); })
        .Method("SetEffectInstanceTransparent", [](E& e, float a) { e.SetEffectInstanceTransparent(a); })
        .Method("SetChildLayer", [](E& e, bool v) { e.SetChildLayer(v); })
        .Method("SetForceChildLayer", [](E& e, bool v) { e.SetForceChildLayer(v); })
        .Method("SetEffectDynamicTillingValue",
                [](E& e, bool bx, bool by, float fx, float fy) {
                    // Two switches come first and the two values after them, x before y in both
                    // pairs.
                    e.SetEffectDynamicTillingValue(bx, by, fx, fy);
                })
        .Method("SetOffSetXYZ", [](E& e, float x, float y, float z) { e.SetOffSetXYZ(x, y, z); })
        .Method("SetEffectRenderMaskRange",
                [](E& e, float a, float b, float c, float d) { e.SetEffectRenderMaskRange(a, b, c, d); })
        .Method("SetInstanceMaterialTiling",
                [](E& e, float x, float y) { e.SetInstanceMaterialTiling(x, y); })
        .Method("SetActionSpeed", [](E& e, float s, bool z) { e.SetActionSpeed(s, z); })
        .Method("SetInstanceLocalScale",
                [](E& e, float x, float y, float z) { e.SetInstanceLocalScale(x, y, z); })
        .Method("SetInstanceLocalPosition",
                [](E& e, float x, float y, float z) { e.SetInstanceLocalPosition(x, y, z); })
        .Method("SetInstanceLocalEulerAngles",
                [](E& e, float x, float y, float z) { e.SetInstanceLocalEulerAngles(x, y, z); })
        .Method("ChangeTargetPositionTIsPoint",
                [](E& e, const Vector3& p) { e.ChangeTargetPositionTIsPoint(p); })
        .Method("ChangeSourcePositionSIsPoint",
                [](E& e, const Vector3& p) { e.ChangeSourcePositionSIsPoint(p); })
        .Method("SetLocalPosition", [](E& e, float x, float y, float z) { e.SetLocalPosition(x, y, z); })
        .Method("SetLocalScale", [](E& e, float x, float y, float z) { e.SetLocalScale(x, y, z); })
        .Method("SetLocalRotation", [](E& e, float x, float y, float z) { e.SetLocalRotation(x, y, z); })
        .Method("ShowEffect", [](E& e, bool v) { e.ShowEffect(v); })
        .Method("SetInstanceRotation",
                [](E& e, int32_t i, float x, float y, float z) { e.SetInstanceRotation(i, x, y, z); })
        .Method("GetEffectWordPosition", [](E& e, int32_t i) { return e.GetEffectWordPosition(i); })
        .Method("GetInstancePosition", [](E& e, int32_t i) { return e.GetInstancePosition(i); })
        .Method("ChangeTargetPosition",
                [](E& e, const Vector3& p, uint32_t id) { e.ChangeTargetPosition(p, id); })
        .Method("ChangeSourcePosition",
                [](E& e, const Vector3& p, uint32_t id) { e.ChangeSourcePosition(p, id); })
        .Method("RenderInUI", [](E& e, Transform* parent, int32_t order) { e.RenderInUI(parent, order); })
        .Method("UpdateBoneDye", [](E& e) { e.UpdateBoneDye(); });

    using I = EffectInstance;
    // Lambdas also pick the overload here: SetPosition is bound with three floats and SetRotation
    // with one angle, though both have other forms in C++. Writing m_BornPosition or
    // m_TargetPosition shows only while the getters fall back to them, that is when the unit is
    // gone or bUpdateBind is off, and the first step of a trace overwrites both. UpdatePlacement
    // adds the three offsets to the attach point only for camera-facing effects.
    LuaClass<I>(env, "EffectInstance")
        .Property("gameObject", [](I& i) { return i.gameObject(); })
        .Property("m_vornManager", [](I& i) { return i.vorn(); })
        .Field("fXOffset", &I::fXOffset)
        .Field("fYOffset", &I::fYOffset)
        .Field("fZOffset", &I::fZOffset)
        .Field("fFallHeight", &I::fFallHeight)
        .Field("m_BornPosition", &I::m_BornPosition)
        .Field("m_TargetPosition", &I::m_TargetPosition)
        .Field("m_fFlySpeedScale", &I::m_fFlySpeedScale)
        .Field("m_MinX", &I::m_MinX)
        .Field("m_MinY", &I::m_MinY)
        .Field("m_MaxX", &I::m_MaxX)
        .Field("m_MaxY", &I::m_MaxY)
        .Field("InstProperty", &I::InstProperty)
        .Field("bPlayIsDestory", &I::bPlayIsDestory)
        .Field("strAnimationSign", &I::strAnimationSign)
        .Method("GetPos", [](I& i) { return i.GetPos(); })
        .Method("GetBindPosition", [](I& i) { return i.GetBindPosition(); })
        .Method("GetTargetPosition", [](I& i) { return i.GetTargetPosition(); })
        .Method("SetPosition", [](I& i, float x, float y, float z) { i.SetPosition(x, y, z); })
        .Method("SetRotation", [](I& i, float a) { i.SetRotation(a); })
        .Method("SetRotationX", [](I& i, float a) { i.SetRotationX(a); })
        .Method("SetScale", [](I& i, float s) { i.SetScale(s); })
        .Method("SetColor", [](I& i, const Color& c, bool f) { i.SetColor(c, f); })
        .Method("SetTransparent", [](I& i, float t) { i.SetTransparent(t); })
        .Method("GetTransparent", [](I& i) { return i.GetTransparent(); })
        .Method("SetBoneDyeColor", [](I& i, uint32_t c) { i.SetBoneDyeColor(c); })
        .Method("GetBoneDyeColor", [](I& i) { return i.GetBoneDyeColor(); })
        .Method("SetSortingOrder", [](I& i, int32_t o) { i.SetSortingOrder(o); })
        .Method("RenderInUI", [](I& i, int32_t o) { i.RenderInUI(o); })
        .Method(
            "PlayAnimate",
            [](I& i, const std::string& n, bool loop, int32_t mode, float speed, bool clear, float start) {
                // Scripts give the mode as a plain number. The cast does not check its range, so
                // the caller has to pass a value that PlayStateEnum defines.
                i.PlayAnimate(n, loop, static_cast<PlayStateEnum>(mode), speed, clear, start);
            })
        .Method("PlayDeadAnim", [](I& i) { i.PlayDeadAnim(); })
        .Method("HasDeadAnimation", [](I& i) { return i.HasDeadAnimation(); })
        .Method("CheckIsPlayOver", [](I& i, uint32_t t) { return i.CheckIsPlayOver(t); })
        .Method("CheckIsDead", [](I& i, uint32_t t) { return i.CheckIsDead(t); })
        .Method("setIsDead", [](I& i, bool d) { i.setIsDead(d); })
        .Method("getIsDead", [](I& i) { return i.getIsDead(); })
        .Method("SetModelRender", [](I& i, bool v) { i.SetModelRender(v); })
        .Method("SetModelLayer", [](I& i, bool v) { i.SetModelLayer(v); });

    using B = SkillBulletEffect;
    // Only methods are bound and no fields, so a script reads a bullet through the getters and
    // changes it through calls such as SetBulletID. There is no New either; a script works on a
    // bullet it has been given.
    LuaClass<B>(env, "SkillBulletEffect")
        .Method("GetBulletID", [](B& b) { return b.GetBulletID(); })
        .Method("SetBulletID", [](B& b, uint32_t v) { b.SetBulletID(v); })
        .Method("GetReplayID", [](B& b) { return b.GetReplayID(); })
        .Method("GetEffectID", [](B& b) { return b.GetEffectID(); })
        .Method("GetBornEffectID", [](B& b) { return b.GetBornEffectID(); })
        .Method("GetDeadEffectID", [](B& b) { return b.GetDeadEffectID(); })
        .Method("GetSpeed", [](B& b) { return b.GetSpeed(); })
        .Method("GetG", [](B& b) { return b.GetG(); })
        .Method("GetLife", [](B& b) { return b.GetLife(); })
        .Method("GetStartPos", [](B& b) { return b.GetStartPos(); })
        .Method("GetTargetPos", [](B& b) { return b.GetTargetPos(); })
        .Method("GetCurPos", [](B& b) { return b.GetCurPos(); })
        .Method("IsHit", [](B& b) { return b.IsHit(); })
        .Method("CanRelease", [](B& b) { return b.CanRelease(); })
        .Method("SetBulletEffectBoneDyeColor", [](B& b, uint32_t c) { b.SetBulletEffectBoneDyeColor(c); })
        .Method("PlayerEffect", [](B& b) { b.PlayerEffect(); })
        .Method("getSoundChannelIndex", [](B& b) { return b.getSoundChannelIndex(); });
}

// The scene components' operations the scripts call.
void BindSceneComponents(LuaEnv& env) {
    using T = BattleTrainSoundPlayAndStop;
    // Both are called on a component object and pass num on unchanged, so a sound is stopped with
    // the same kind of number it was started with.
    LuaClass<T>(env, "BattleTrainSoundPlayAndStop")
        .Method("PlayTrainSound", [](T& t, int32_t num) { t.PlayTrainSound(num); })
        .Method("StopTrainSound", [](T& t, int32_t num) { t.StopTrainSound(num); });
    // Bound as a static function, so a script calls it on the class and needs no object of it.
    LuaClass<SceneModelChangeTexture>(env, "SceneModelChangeTexture")
        .Static("ChangeModelTexture", [](int32_t type, const std::string& url) {
            // Whatever the function might return is dropped; the script gets no value back.
            SceneModelChangeTexture::ChangeModelTexture(type, url);
        });
}

}  // namespace

// Adds all the effect classes to the environment it is given. Nothing is remembered between calls,
// so each further LuaEnv needs a call of its own.
void Bind(LuaEnv& env) {
    // The record classes are registered first, followed by the code that compiles and manages them
    // and then the live objects. A new helper has to be added to this list, or its classes stay
    // unknown to scripts.
    BindSubRecords(env);
    BindInstance(env);
    BindEffect(env);
    BindReaderAndCompiler(env);
    BindManager(env);
    BindLiveEffect(env);
    BindSceneComponents(env);
}

}  // namespace EffectsBindings
