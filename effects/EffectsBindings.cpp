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
#include "effects/LineEffect.h"
#include "effects/SceneModelChangeTexture.h"
#include "lua/LuaClass.h"
#include "lua/LuaEnv.h"

namespace {

// The compiled records by configuration name, as a script table name -> Cache.
struct CacheTable {
    std::vector<std::pair<std::string, Cache*>> entries;
};

}  // namespace

template <>
struct LuaStack<CacheTable> {
    static void Push(lua_State* L, const CacheTable& t) {
        lua_createtable(L, 0, static_cast<int>(t.entries.size()));
        for (const auto& [name, cache] : t.entries) {
            lua_pushlstring(L, name.data(), name.size());
            LuaStack<Cache*>::Push(L, cache);
            lua_rawset(L, -3);
        }
    }
    static CacheTable Get(lua_State*, int) { return {}; }
};

namespace EffectsBindings {

namespace {

std::vector<std::string> SortedNames(const std::unordered_set<std::string>& names) {
    std::vector<std::string> out(names.begin(), names.end());
    std::sort(out.begin(), out.end());
    return out;
}

void BindSubRecords(LuaEnv& env) {
    LuaClass<ShakeAxis>(env, "ShakeAxis")
        .Static("New", [] { return std::make_shared<ShakeAxis>(); })
        .Field("cX", &ShakeAxis::cX)
        .Field("cY", &ShakeAxis::cY)
        .Field("cZ", &ShakeAxis::cZ);
    LuaClass<RotateShake>(env, "RotateShake")
        .Static("New", [] { return std::make_shared<RotateShake>(); })
        .Field("fMaxRotateAngle", &RotateShake::fMaxRotateAngle)
        .Field("fMinRotateAngle", &RotateShake::fMinRotateAngle)
        .Field("fRotateKeepTime", &RotateShake::fRotateKeepTime)
        .Field("fRotateTimes", &RotateShake::fRotateTimes)
        .Field("fRotateDelayTime", &RotateShake::fRotateDelayTime);
    using R = ShootRayParam;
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

void BindInstance(LuaEnv& env) {
    using I = EFFECT_INSTANCE_COMPILED;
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

void BindEffect(LuaEnv& env) {
    using E = EFFECT_COMPLIED;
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
                return e.nRenderAddonsParameter ? std::vector<int32_t>(e.nRenderAddonsParameter->begin(),
                                                                       e.nRenderAddonsParameter->end())
                                                : std::vector<int32_t>();
            },
            [](E& e, const std::vector<int32_t>& v) {
                auto a = std::make_shared<std::array<int32_t, 4>>();
                for (size_t i = 0; i < v.size() && i < 4; ++i) (*a)[i] = v[i];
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
                      std::vector<std::shared_ptr<EFFECT_INSTANCE_COMPILED>> out;
                      if (e.instance) out.assign(e.instance->begin(), e.instance->end());
                      return out;
                  })
        .Field("uLayerNum", &E::uLayerNum)
        .Field("uScreenType", &E::uScreenType);

    LuaClass<Cache>(env, "Cache").Property("ec", [](Cache& c) { return std::const_pointer_cast<E>(c.ec); });
}

void BindReaderAndCompiler(LuaEnv& env) {
    using L = CCfgFileLoader;
    LuaClass<L>(env, "CCfgFileLoader")
        .Static("New", [] { return std::make_unique<L>(); })
        .Method("LoadFileFromMemory",
                [](L& l, const std::string& bytes, const std::string& path) {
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
    LuaClass<M>(env, "CEffectManager")
        .Static("Compile",
                [](const std::string& name, std::optional<std::string> bytes, EFFECT_COMPLIED* ec) {
                    return ec && M::Compile(name, bytes ? &*bytes : nullptr, *ec);
                })
        .Static("CompileEffect",
                [](const std::string& name, CCfgFileLoader* l, EFFECT_COMPLIED* ec) {
                    return l && ec && M::CompileEffect(name, *l, *ec);
                })
        .Static("CompileInstance",
                [](const std::string& name, CCfgFileLoader* l, EFFECT_INSTANCE_COMPILED* inst) {
                    if (l && inst) M::CompileInstance(name, *l, *inst);
                })
        // Answers the result and the slot.
        .Static("HasSpecialBindType",
                [](const std::string& s, int32_t& where) {
                    int w = 0;
                    const bool r = M::HasSpecialBindType(s, w);
                    where = w;
                    return r;
                })
        .Static("SetDefaultEffectCompiled",
                [](EFFECT_COMPLIED* ec) {
                    if (ec) M::SetDefaultEffectCompiled(*ec);
                })
        .Static("SetDefaultEffectInstanceCompiled", [](EFFECT_INSTANCE_COMPILED* inst) {
            if (inst) M::SetDefaultEffectInstanceCompiled(*inst);
        });
}

void BindManager(LuaEnv& env) {
    using M = CEffectManager;
    LuaClass<M>(env, "CEffectManager")
        .Static("Instance", [] { return M::Instance(); })
        .Field("g_bOpenTheEffect", &M::g_bOpenTheEffect)
        .Property("m_EffectSettingFinder",
                  [](M& m) {
                      CacheTable t;
                      for (auto& [name, cache] : m.m_EffectSettingFinder)
                          t.entries.emplace_back(name, &cache);
                      return t;
                  })
        .Property("m_configDatas", [](M& m) { return SortedNames(m.m_configDatas); })
        .Property("effectConfigLists", [](M& m) { return SortedNames(m.effectConfigLists); })
        .Method("LoadAllConfigs", [](M& m) { m.LoadAllConfigs(); })
        // Answers the result and the record.
        .Method("CompileImmediate",
                [](M& m, const std::string& name, std::shared_ptr<EFFECT_COMPLIED>& out) {
                    std::shared_ptr<const EFFECT_COMPLIED> ec;
                    const bool r = m.CompileImmediate(name, ec);
                    out = std::const_pointer_cast<EFFECT_COMPLIED>(ec);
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
        .Method("GetEffectRoot", [](M& m) { return m.GetEffectRoot(); });
}

// What the scripts reach of a live effect so far (the rest comes with the live effect).
void BindLiveEffect(LuaEnv& env) {
    using E = EffectBase;
    LuaClass<E>(env, "EffectBase")
        .Property("ID", [](E& e) { return e.ID(); })
        .Property(
            "enabled", [](E& e) { return e.enabled(); }, [](E& e, bool on) { e.setEnabled(on); })
        .Property("effectData", [](E& e) { return std::const_pointer_cast<EFFECT_COMPLIED>(e.effectData); })
        .Field("fFixDirAngle", &E::fFixDirAngle)
        .Field("isLuaEffect", &E::isLuaEffect)
        .Field("m_isDead", &E::m_isDead)
        .Field("m_bIsInView", &E::m_bIsInView)
        .Method("GetSrcID", [](E& e) { return e.GetSrcID(); })
        .Method("GetDrtID", [](E& e) { return e.GetDrtID(); })
        .Method("SetLuaEffect", [](E& e) { e.SetLuaEffect(); });
}

// The scene components' operations the scripts call.
void BindSceneComponents(LuaEnv& env) {
    using T = BattleTrainSoundPlayAndStop;
    LuaClass<T>(env, "BattleTrainSoundPlayAndStop")
        .Method("PlayTrainSound", [](T& t, int32_t num) { t.PlayTrainSound(num); })
        .Method("StopTrainSound", [](T& t, int32_t num) { t.StopTrainSound(num); });
    LuaClass<SceneModelChangeTexture>(env, "SceneModelChangeTexture")
        .Static("ChangeModelTexture", [](int32_t type, const std::string& url) {
            SceneModelChangeTexture::ChangeModelTexture(type, url);
        });
}

}  // namespace

void Bind(LuaEnv& env) {
    BindSubRecords(env);
    BindInstance(env);
    BindEffect(env);
    BindReaderAndCompiler(env);
    BindManager(env);
    BindLiveEffect(env);
    BindSceneComponents(env);
}

}  // namespace EffectsBindings
