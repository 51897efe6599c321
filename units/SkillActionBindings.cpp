#include "units/SkillActionBindings.h"

#include <memory>
#include <string>

#include "core/DataConfigData.h"
#include "lua/LuaClass.h"
#include "lua/LuaEnv.h"
#include "net/proto/SkillMsg.pb.h"
#include "platform/HeroVoice.h"
#include "units/CSkillPreFireCtrl.h"
#include "units/ClientCharacter.h"
#include "units/SAction.h"
#include "units/SkillSerializer.h"

namespace {

void BindPreFire(LuaEnv& env) {
    using P = CSkillPreFireCtrl;
    LuaClass<P>(env, "CSkillPreFireCtrl")
        .Method("BeginPreFire", &P::BeginPreFire)
        .Method("SetTargetID", &P::SetTargetID)
        .Method("GetTargetID", &P::GetTargetID)
        .Method("CheckPreFireTimeout", &P::CheckPreFireTimeout)
        .Method("RecodePreFireTime", &P::RecodePreFireTime)
        .Method("BreakPreFire", &P::BreakPreFire)
        .Method("setIsAttacking", &P::setIsAttacking)
        .Method("getIsAttacking", &P::getIsAttacking)
        .Method("GetCurSkillID", &P::GetCurSkillID)
        .Method("GetCurSkillLevel", &P::GetCurSkillLevel)
        .Method("IsInPreFire", &P::IsInPreFire)
        .Method("SetPreFireEffectID", &P::SetPreFireEffectID)
        .Method("GetPreFireEffectID", &P::GetPreFireEffectID)
        .Method("GetGameFrameTime", &P::GetGameFrameTime)
        .Method("SkillHit", &P::SkillHit)
        .Method("FinishPreFire", &P::FinishPreFire)
        .Method("PreFireOnHitPoint", &P::PreFireOnHitPoint)
        .Method("PlayTraceEffect", &P::PlayTraceEffect)
        .Method("ResetPreFireEffectID", &P::ResetPreFireEffectID)
        .Method("ClientBreak", &P::ClientBreak)
        .Method("Clear", &P::Clear)
        .Property("m_pPlayer", [](P& p) { return p.m_pPlayer; })
        .Field("m_uSkillID", &P::m_uSkillID)
        .Field("m_uSkillLevel", &P::m_uSkillLevel)
        .Field("m_iPreFireEffectID", &P::m_iPreFireEffectID)
        .Field("m_iTraceEffectID", &P::m_iTraceEffectID)
        .Field("m_uPreFireStartTime", &P::m_uPreFireStartTime)
        .Field("m_uPreFireTime", &P::m_uPreFireTime)
        .Field("m_uAnimTime", &P::m_uAnimTime)
        .Field("m_strActionName", &P::m_strActionName)
        .Field("m_uTargetID", &P::m_uTargetID)
        .Field("m_bWaitForPlay", &P::m_bWaitForPlay)
        .Field("m_bEffectPlayed", &P::m_bEffectPlayed)
        .Field("m_bHit", &P::m_bHit)
        .Field("m_bBreak", &P::m_bBreak)
        .Field("m_bIsAttacking", &P::m_bIsAttacking)
        .Field("uPreFireTimes", &P::uPreFireTimes)
        .Field("bCommonAttack", &P::bCommonAttack)
        .Field("fSnakeTime", &P::fSnakeTime);
}

void BindSerializer(LuaEnv& env) {
    using S = SkillSerializer;
    LuaClass<S>(env, "SkillSerializer")
        .Static("Instance", [] { return S::Instance(); })
        .Method("SerializerSkillMsg",
                [](S& s, std::shared_ptr<SkillMsg::SSkillReply> r) { return s.SerializerSkillMsg(r); })
        .Method("SkillPreFire", &S::SkillPreFire)
        .Method("SkillPreFireSimulate", &S::SkillPreFireSimulate)
        .Method("BreakSkillPreFire", &S::BreakSkillPreFire)
        .Method("GetSkillAction", &S::GetSkillAction)
        .Method("SetTargetEffect", &S::SetTargetEffect)
        .Method("GetTargetEffect", &S::GetTargetEffect)
        .Field("globalEffect", &S::globalEffect);
}

void BindVoice(LuaEnv& env) {
    using V = HeroVoice;
    LuaClass<V>(env, "HeroVoice")
        .Method("PlayVoice", &V::PlayVoice)
        .Static("GetGameFrameTime", &V::GetGameFrameTime)
        .Method("Clear", &V::Clear)
        // The line map by name: the time a line was last allowed, 0 for a line not tracked.
        .Method("GetLineTime",
                [](V& v, const std::string& name) {
                    auto it = v.m_mapVoice.find(name);
                    return it == v.m_mapVoice.end() ? 0u : it->second.uLastPlayTime;
                })
        .Field("m_uLastPlayTime", &V::m_uLastPlayTime)
        .Field("m_nPlayingLevel", &V::m_nPlayingLevel)
        .Field("m_pPlayingIns", &V::m_pPlayingIns);
}

void BindUnit(LuaEnv& env) {
    using C = ClientCharacter;
    LuaClass<C>(env, "ClientCharacter")
        .Method("GetPreFire", [](C& c) { return c.GetPreFire(); })
        .Property("skillPreFireCtrl", [](C& c) { return c.skillPreFireCtrl.get(); })
        .Method("UpdateActionQueue", &C::UpdateActionQueue)
        .Method("TryAction", &C::TryAction)
        .Method("DoSkillAction", &C::DoSkillAction)
        .Method("BeAttack_Action", &C::BeAttack_Action)
        .Method("DoSkillTargetPhysics",
                [](C& c, SkillLevelData* level, SBeAttacked* hit) { c.DoSkillTargetPhysics(level, hit); })
        .Method("DoSelfPhysics", &C::DoSelfPhysics)
        .Method("UpdateSimulationActionQueue", &C::UpdateSimulationActionQueue)
        .Method("TrySimulateAction", &C::TrySimulateAction)
        .Method("setUseSkillID", &C::setUseSkillID)
        .Method("getUseSkillID", &C::getUseSkillID)
        .Method("setUseSkillLevel", &C::setUseSkillLevel)
        .Method("getUseSkillLevel", &C::getUseSkillLevel)
        .Method("setNormalActCutTime", &C::setNormalActCutTime)
        .Method("getNormalActCutTime", &C::getNormalActCutTime)
        .Method("setSkillActAfterShankingTime", &C::setSkillActAfterShankingTime)
        .Method("getSkillActAfterShankingTime", &C::getSkillActAfterShankingTime)
        .Method("GetPrefireID", &C::GetPrefireID)
        .Method("SetPrefireID", &C::SetPrefireID)
        .Method("SetActionHitPoint", &C::SetActionHitPoint)
        .Method("ResetActionHitPoint", &C::ResetActionHitPoint)
        .Method("CheckActionHitPoint", &C::CheckActionHitPoint)
        .Method("PlayVoice", &C::PlayVoice)
        .Method("FakeStatus", &C::FakeStatus)
        .Property("m_HeroVoiceMgr", [](C& c) { return c.m_HeroVoiceMgr.get(); })
        .Property("m_ActionHitPoint_strActionName", [](C& c) { return c.m_ActionHitPoint.strActionName; })
        .Property("m_ActionHitPoint_nHitPointFrame", [](C& c) { return c.m_ActionHitPoint.nHitPointFrame; })
        .Property("m_ActionHitPoint_strHitPointSound",
                  [](C& c) { return c.m_ActionHitPoint.strHitPointSound; });
}

// The skill reply the sequencer's replacement slots and the queued skill actions hand over: its
// values, and its target entries by index (each keeps the reply alive while a script holds it).
void BindReply(LuaEnv& env) {
    using T = SkillMsg::SSkillReply_STargetPeople;
    LuaClass<T>(env, "SkillMsg.SSkillReply.STargetPeople")
        .Property("uPlayerID", &T::uplayerid, &T::set_uplayerid)
        .Property("nHurt", &T::nhurt, &T::set_nhurt)
        .Property("uEffectFlag", &T::ueffectflag, &T::set_ueffectflag)
        .Property("nHitFeedPosX", &T::nhitfeedposx, &T::set_nhitfeedposx)
        .Property("nHitFeedPosY", &T::nhitfeedposy, &T::set_nhitfeedposy)
        .Property("nCurHP", &T::ncurhp, &T::set_ncurhp)
        .Property("nCurMP", &T::ncurmp, &T::set_ncurmp);
    using R = SkillMsg::SSkillReply;
    LuaClass<R>(env, "SkillMsg.SSkillReply")
        .Property("uSkillID", &R::uskillid, &R::set_uskillid)
        .Property("uSkillLevel", &R::uskilllevel, &R::set_uskilllevel)
        .Property("uAttackerID", &R::uattackerid, &R::set_uattackerid)
        .Property("uActionType", &R::uactiontype, &R::set_uactiontype)
        .Property("uReplayID", &R::ureplayid, &R::set_ureplayid)
        .Property("uFormulaBalanceCounts", &R::uformulabalancecounts, &R::set_uformulabalancecounts)
        .Property("uStartPoint", &R::ustartpoint, &R::set_ustartpoint)
        .Property("nSkillPosX", &R::nskillposx, &R::set_nskillposx)
        .Property("nSkillPosY", &R::nskillposy, &R::set_nskillposy)
        .Property("nSrcPosX", &R::nsrcposx, &R::set_nsrcposx)
        .Property("nSrcPosY", &R::nsrcposy, &R::set_nsrcposy)
        .Property("fStartPercent", &R::fstartpercent, &R::set_fstartpercent)
        .Property("uAssaultStatus", &R::uassaultstatus, &R::set_uassaultstatus)
        .Property("nAttackerCurHP", &R::nattackercurhp, &R::set_nattackercurhp)
        .Property("nAttackerCurMP", &R::nattackercurmp, &R::set_nattackercurmp)
        .Method("TargetCount", [](R& r) { return r.vtargetpeople_size(); });
    LuaClass<SSkillAction>(env, "SSkillAction")
        .Property("stSkillReply", [](SSkillAction& s) { return s.stSkillReply; })
        .Method("GetTarget", [](SSkillAction& s, int index) -> std::shared_ptr<T> {
            if (!s.stSkillReply || index < 0 || index >= s.stSkillReply->vtargetpeople_size()) return nullptr;
            return std::shared_ptr<T>(s.stSkillReply, s.stSkillReply->mutable_vtargetpeople(index));
        });
}

}  // namespace

namespace SkillActionBindings {

void Bind(LuaEnv& env) {
    BindReply(env);
    BindPreFire(env);
    BindSerializer(env);
    BindVoice(env);
    BindUnit(env);
}

void Register() {
    static bool done = false;
    if (done) return;
    done = true;
    LuaEnv::AddInitialiser([](LuaEnv& env) { Bind(env); });
}

}  // namespace SkillActionBindings
