/*
 * Exposes to Lua the timed action entries with their payloads and queues, the status records with
 * their manager, and the enums they use. Register hands Bind to the process-wide environment
 * initialisers, and Bind fills one environment, actions first and statuses second. Scripts work on
 * the same pooled objects as the C++ code, taking them with Get or CreatePlayerStatusData and
 * giving them back with Destory, so a reference kept after that points at a record which may
 * already serve someone else. UIStatusData is the exception: scripts receive separate heap objects
 * of it. Units lead to their own manager and queues through ClientCharacter.
 */
#include "units/StatusActionBindings.h"

#include <memory>
#include <string>
#include <vector>

#include "lua/LuaClass.h"
#include "units/CActionQueue.h"
#include "units/ClientCharacter.h"
#include "units/PlayerStatusMgr.h"
#include "units/SAction.h"
#include "units/SPlayerStatusDataOfClient.h"

// The entry handed out by PopNextAction comes back to the scripts as an extra result.
template <>
struct LuaIsValue<SAction*> : std::true_type {};

namespace {

void BindActions(LuaEnv& env) {
    // SAction keeps its type as a plain 16-bit integer, so scripts compare GetType or stType with
    // these constants: 1 is Act_BeAttacked and 2 is Act_SkillAction.
    LuaEnum<enumAction>(env, "enumAction")
        .Value("A_INTONATE", A_INTONATE)
        .Value("Act_BeAttacked", Act_BeAttacked)
        .Value("Act_SkillAction", Act_SkillAction);
    LuaEnum<eSkillActionType>(env, "eSkillActionType")
        .Value("eSkillActionType_PreFire", eSkillActionType_PreFire)
        .Value("eSkillActionType_Fire", eSkillActionType_Fire);

    using S = SSkillAction;
    // A payload taken with Get is the caller's until an entry takes it in. From then on the entry
    // returns it to the pool, and a Destory from the script as well would release it twice. A
    // script that gives up before queueing has to call Destory itself. stSkillReply is not in the
    // list, so scripts see the plain fields but not the shared reply.
    LuaClass<S>(env, "SSkillAction")
        .Static("Get", [] { return S::Get(); })
        .Method("Destory", &S::Destory)
        .Method("GetTargetID", &S::GetTargetID)
        .Method("GetActionFlag", &S::GetActionFlag)
        .Method("GetSkillActionSpeed", &S::GetSkillActionSpeed)
        .Field("unTargetID", &S::unTargetID)
        .Field("x", &S::x)
        .Field("y", &S::y)
        .Field("z", &S::z)
        .Field("dwSpeicalActionFlag", &S::dwSpeicalActionFlag)
        .Field("usSkillActionSpeed", &S::usSkillActionSpeed)
        .Field("eActionType", &S::eActionType)
        .Field("bHasPreFire", &S::bHasPreFire)
        .Field("unSkillID", &S::unSkillID)
        .Field("unSkillLevel", &S::unSkillLevel)
        .Field("vHitVel", &S::vHitVel)
        .Field("fJumpHeight", &S::fJumpHeight)
        .Field("vSkillPos", &S::vSkillPos)
        .Field("vSkillDir", &S::vSkillDir)
        .Field("fFlySpeed", &S::fFlySpeed)
        .Field("uiFlyTime", &S::uiFlyTime)
        .Field("fDownAcceleration", &S::fDownAcceleration)
        .Field("dwTraceDelayTime", &S::dwTraceDelayTime)
        .Field("dwTraceDeadDelayTime", &S::dwTraceDeadDelayTime)
        .Field("dwHitPointTime", &S::dwHitPointTime)
        .Field("uiTargetIndex", &S::uiTargetIndex)
        .Field("bSkipPlayAction", &S::bSkipPlayAction)
        .Field("dwSpeicalActionTime", &S::dwSpeicalActionTime)
        .Field("bPlayedAnim", &S::bPlayedAnim);

    using B = SBeAttacked;
    // Getters and fields read the same members, so GetSkillID returns whatever was last written to
    // SkillID. uEffectID and uDelayTime are separate waits, each off at 0, so a hit that should
    // wait for neither needs both at 0.
    LuaClass<B>(env, "SBeAttacked")
        .Static("Get", [] { return B::Get(); })
        .Method("Destory", &B::Destory)
        .Method("GetEffectFlag", &B::GetEffectFlag)
        .Method("GetAttackPlayer", &B::GetAttackPlayer)
        .Method("GetTargetPlayer", &B::GetTargetPlayer)
        .Method("GetSkillID", &B::GetSkillID)
        .Method("GetSkillLevel", &B::GetSkillLevel)
        .Field("bShowNum", &B::bShowNum)
        .Field("nDamage", &B::nDamage)
        .Field("ucEffectFlag", &B::ucEffectFlag)
        .Field("dwSpeicalActionFlag", &B::dwSpeicalActionFlag)
        .Field("AttackPlayerID", &B::AttackPlayerID)
        .Field("TargetPlayerID", &B::TargetPlayerID)
        .Field("SkillID", &B::SkillID)
        .Field("SkillLevel", &B::SkillLevel)
        .Field("uEffectID", &B::uEffectID)
        .Field("uDelayTime", &B::uDelayTime)
        .Field("fHitFeedPosX", &B::fHitFeedPosX)
        .Field("fHitFeedPosY", &B::fHitFeedPosY)
        .Field("fHitFeedPosZ", &B::fHitFeedPosZ)
        .Field("fJumpHeight", &B::fJumpHeight)
        .Field("fAssaultSpeed", &B::fAssaultSpeed)
        .Field("fFactor", &B::fFactor)
        .Field("bPlayHitSound", &B::bPlayHitSound);

    using A = SAction;
    // The two string getters are wrapped because the lambda's deduced return type drops the
    // reference, which gives the binding a std::string of its own instead of a reference into a
    // pooled entry. The payload properties have no setter: a plain assignment would skip
    // SetSkillInfo and SetAttackInfo, and the payload held before would never return to its pool.
    // Destory on an entry gives back three objects, the entry and its two payloads, so payload
    // references taken from it end with it.
    LuaClass<A>(env, "SAction")
        .Static("Get", [] { return A::Get(); })
        .Method("Destory", &A::Destory)
        .Method("GetType", &A::GetType)
        .Method("IsSkip", &A::IsSkip)
        .Method("GetSerialNo", &A::GetSerialNo)
        .Method("GetBeginRunTime", &A::GetBeginRunTime)
        .Method("GetActionName", [](A& a) { return a.GetActionName(); })
        .Method("GetEffectPath", [](A& a) { return a.GetEffectPath(); })
        .Method("GetAttackInfo", &A::GetAttackInfo)
        .Method("GetSkillInfo", &A::GetSkillInfo)
        .Field("stType", &A::stType)
        .Field("bSkip", &A::bSkip)
        .Field("bFromClient", &A::bFromClient)
        .Field("dwSerialNo", &A::dwSerialNo)
        .Field("dwPushTime", &A::dwPushTime)
        .Field("dwBeginRunTime", &A::dwBeginRunTime)
        .Field("uiSkillReplyId", &A::uiSkillReplyId)
        .Field("strActionName", &A::strActionName)
        .Field("strEffectPath", &A::strEffectPath)
        .Field("strTraceEffectPath", &A::strTraceEffectPath)
        .Field("strTargetEffectPath", &A::strTargetEffectPath)
        .Field("strSelectPointEffect", &A::strSelectPointEffect)
        // The payloads belong to the entry: scripts read them and change their fields in place.
        .Property("beattackedinfo", [](A& a) { return a.beattackedinfo; })
        .Property("skillactioninfo", [](A& a) { return a.skillactioninfo; });

    using Q = CActionQueue;
    // The push wrappers spell out their whole argument lists, because default arguments of a C++
    // method do not carry over to a call made through a binding. PopNextAction fills a reference
    // parameter and depends on the LuaIsValue specialisation above, which must stay ahead of this
    // binding, since a template may not be specialised after its first use. RemoveAction takes
    // either a skill id or an entry, so one script name covers both C++ overloads.
    LuaClass<Q>(env, "CActionQueue")
        .Method("GetGameFrameTime", &Q::GetGameFrameTime)
        .Method("Push_Action", &Q::Push_Action)
        .Method("Push_SkillAction",
                [](Q& q, SSkillAction* s, uint64_t id, const std::string& a, const std::string& e,
                   const std::string& t, const std::string& te,
                   const std::string& p) { return q.Push_SkillAction(s, id, a, e, t, te, p); })
        .Method("Push_BeAttacked",
                [](Q& q, SBeAttacked* b, uint64_t id, const std::string& e, uint32_t hit, bool fromClient) {
                    // The payload pointer is passed on as it is, not copied, so the script must
                    // fill its fields before the call and leave its release to the entry
                    // afterwards.
                    return q.Push_BeAttacked(b, id, e, hit, fromClient);
                })
        .Method("Push_SkillSimulationAction",
                [](Q& q, SSkillAction* s, uint64_t id, const std::string& a, const std::string& e,
                   const std::string& t, const std::string& te,
                   const std::string& p) { return q.Push_SkillSimulationAction(s, id, a, e, t, te, p); })
        .Method("Push_SimulationBeAttacked",
                [](Q& q, SBeAttacked* b, uint64_t id, const std::string& e, uint32_t hit, bool fromClient) {
                    // The arguments match Push_BeAttacked in number, type and order, so a script
                    // switches between the two calls by changing the name alone.
                    return q.Push_SimulationBeAttacked(b, id, e, hit, fromClient);
                })
        .Method("PopNextAction", [](Q& q, SAction*& action) { return q.PopNextAction(action); })
        .Method("PopAction", &Q::PopAction)
        .Method("RemoveAction", LuaOverloads([](Q& q, uint32_t skillID) { return q.RemoveAction(skillID); },
                                             [](Q& q, SAction* a) { return q.RemoveAction(a); }))
        .Method("RemoveBeAction", &Q::RemoveBeAction)
        .Method("RemoveSkillTarget", &Q::RemoveSkillTarget)
        .Method("Clear", &Q::Clear)
        .Method("Count", [](Q& q) { return static_cast<int64_t>(q.Count()); });
}

void BindStatuses(LuaEnv& env) {
    LuaEnum<eStatusSpecialFlag> flags(env, "eStatusSpecialFlag");
    // Each number comes from the C++ constant, so a changed value reaches scripts by itself, while
    // a new flag stays unknown to them until it gets a line here. Scripts pass these numbers to
    // HaveSpecialEffect.
    flags.Value("eStatus_None", eStatus_None)
        .Value("eStatus_Fixed", eStatus_Fixed)
        .Value("eStatus_Silence", eStatus_Silence)
        .Value("eStatus_Hide", eStatus_Hide)
        .Value("eStatus_NoAttack", eStatus_NoAttack)
        .Value("eStatus_Invincibility", eStatus_Invincibility)
        .Value("eStatus_Invincibility_ForGM", eStatus_Invincibility_ForGM)
        .Value("eStatus_ForceAttack", eStatus_ForceAttack)
        .Value("eStatus_Break_Status", eStatus_Break_Status)
        .Value("eStatus_DoubleAttack", eStatus_DoubleAttack)
        .Value("eStatus_NoCallBack", eStatus_NoCallBack)
        .Value("eStatus_Avail", eStatus_Avail)
        .Value("eStatus_Harm", eStatus_Harm)
        .Value("eStatus_Immunity", eStatus_Immunity)
        .Value("eStatus_Protect", eStatus_Protect)
        .Value("eStatus_NoLockTarget", eStatus_NoLockTarget)
        .Value("eStatus_Confused", eStatus_Confused)
        .Value("eStatus_ImmunityAttributeChange", eStatus_ImmunityAttributeChange)
        .Value("eStatus_IgnoreDynamicBlock", eStatus_IgnoreDynamicBlock)
        .Value("eStatus_BeFear", eStatus_BeFear)
        .Value("eStatus_Silence_Cut_Skill", eStatus_Silence_Cut_Skill)
        .Value("eStatus_SplitShot", eStatus_SplitShot)
        .Value("eStatus_IgnorePlayerSkill", eStatus_IgnorePlayerSkill)
        .Value("eStatus_IgnoreBullet", eStatus_IgnoreBullet)
        .Value("eStatus_Translucent", eStatus_Translucent)
        .Value("eStatus_Control", eStatus_Control)
        .Value("eStatus_BeControl", eStatus_BeControl)
        .Value("eStatus_Ghost", eStatus_Ghost)
        .Value("eStatus_BreakHide", eStatus_BreakHide)
        .Value("eStatus_Slow", eStatus_Slow)
        .Value("eStatus_QTE", eStatus_QTE)
        .Value("eStatus_Floating", eStatus_Floating);

    using M = PlayerStatusMgr;
    LuaEnum<M::eResistanceType>(env, "PlayerStatusMgr.eResistanceType")
        .Value("eResistance_None", M::eResistance_None)
        .Value("eResistance_CannotAttack", M::eResistance_CannotAttack)
        .Value("eResistance_CannotCast", M::eResistance_CannotCast)
        .Value("eResistance_CannotMove", M::eResistance_CannotMove)
        .Value("eResistance_SpeedDown", M::eResistance_SpeedDown)
        .Value("eResistance_Taunt", M::eResistance_Taunt);
    LuaEnum<M::StatusClientEffect>(env, "PlayerStatusMgr.StatusClientEffect")
        .Value("Status_Effect_FlashScreen", M::Status_Effect_FlashScreen)
        .Value("Status_Effect_Scale", M::Status_Effect_Scale)
        .Value("Status_Effect_IdleAnimate", M::Status_Effect_IdleAnimate)
        .Value("Status_Effect_NoRunAnimate", M::Status_Effect_NoRunAnimate)
        .Value("Status_Effect_NoRendering", M::Status_Effect_NoRendering)
        .Value("Status_Effect_Alpha", M::Status_Effect_Alpha)
        .Value("Status_Effect_SwitchRunAnimate", M::Status_Effect_SwitchRunAnimate)
        .Value("Status_Effect_SwitchIdleAnimate", M::Status_Effect_SwitchIdleAnimate)
        .Value("Status_Effect_StopAnimate", M::Status_Effect_StopAnimate);
    // Scripts look constants up by the quoted text, so the spelling of SCEP_TargetToScource is
    // part of the script interface and has to match on both sides.
    LuaEnum<M::StatusClientEffectParent>(env, "PlayerStatusMgr.StatusClientEffectParent")
        .Value("SCEP_Source", M::SCEP_Source)
        .Value("SCEP_Target", M::SCEP_Target)
        .Value("SCEP_SourceToTarget", M::SCEP_SourceToTarget)
        .Value("SCEP_TargetToScource", M::SCEP_TargetToScource)
        .Value("SCEP_Both", M::SCEP_Both)
        .Value("SCEP_Max", M::SCEP_Max);

    using U = UIStatusData;
    // New returns a unique_ptr, so ownership leaves C++ with the result. The type has no pool
    // behind it here and therefore no Destory.
    LuaClass<U>(env, "UIStatusData")
        .Static("New", [] { return std::make_unique<U>(); })
        .Field("ID", &U::ID)
        .Field("nStatusID", &U::nStatusID)
        .Field("sLevel", &U::sLevel)
        .Field("uiOverlap", &U::uiOverlap)
        .Field("dwStartTime", &U::dwStartTime)
        .Field("nDurationTime", &U::nDurationTime);

    using D = SPlayerStatusDataOfClient;
    // ID is read-only because it is also the key in the class-wide map. If a script could change
    // it from 7 to 9, Destory would look under 9 and leave key 7 pointing at a released record. ID
    // names the record and nStatusID the kind of status, and GetPlayerStatusData expects the
    // first. _effect stays writable: Destory ends whichever effect it names at that moment, and a
    // script that sets it to 0 takes over ending the old one.
    LuaClass<D>(env, "SPlayerStatusDataOfClient")
        .Static("CreatePlayerStatusData", [] { return D::CreatePlayerStatusData(); })
        .Static("GetPlayerStatusData", [](uint32_t id) { return D::GetPlayerStatusData(id); })
        .Static("DestoryPlayerStatusData", LuaOverloads([](uint32_t id) { D::DestoryPlayerStatusData(id); },
                                                        [](D* data) { D::DestoryPlayerStatusData(data); }))
        .Static("ClearAllData", [] { D::ClearAllData(); })
        .Method("Destory", &D::Destory)
        .ReadOnlyField("ID", &D::ID)
        .Field("nStatusID", &D::nStatusID)
        .Field("sLevel", &D::sLevel)
        .Field("nClientEffect", &D::nClientEffect)
        .Field("dwStartTime", &D::dwStartTime)
        .Field("nDurationTime", &D::nDurationTime)
        .Field("uiSourcePlayerID", &D::uiSourcePlayerID)
        .Field("uiSrcPlayerProfession", &D::uiSrcPlayerProfession)
        .Field("szSourcePlayerName", &D::szSourcePlayerName)
        .Field("uiTagetPlayerID", &D::uiTagetPlayerID)
        .Field("uiOverlap", &D::uiOverlap)
        .Field("uResistanceType", &D::uResistanceType)
        .Field("uServerTime", &D::uServerTime)
        .Field("pBindSoundEvent", &D::pBindSoundEvent)
        .Field("_effect", &D::_effect)
        .Field("isExist", &D::isExist)
        .Field("removeEffect", &D::removeEffect);

    // HaveStatus is one script name for two checks, told apart by argument count: an id alone, or
    // an id with a level. GetClientEffect and HasClientEffect are static and need no manager.
    // m_uSpecialFlag and m_vecPlayerStatus go through accessor methods and have no setter, so
    // scripts change the status list through calls such as AddStatus and RemoveStatus.
    LuaClass<M>(env, "PlayerStatusMgr")
        .Method("AddStatus", &M::AddStatus)
        .Method("RemoveStatus", &M::RemoveStatus)
        .Method("OnUpdate", &M::OnUpdate)
        .Method("Clear", &M::Clear)
        .Method("ClearStatusEffect", &M::ClearStatusEffect)
        .Method("HaveStatus", LuaOverloads([](M& m, int32_t id) { return m.HaveStatus(id); },
                                           [](M& m, int32_t id, int16_t lv) { return m.HaveStatus(id, lv); }))
        .Method("HasStatus", &M::HasStatus)
        .Method("GetStatusLevel", &M::GetStatusLevel)
        .Method("GetStatusOverLap", &M::GetStatusOverLap)
        .Method("HaveStatusClientEffect", &M::HaveStatusClientEffect)
        .Method("GetStatusByClientEffect", &M::GetStatusByClientEffect)
        // Scripts hand over one number; the word is 32 bits, so the wide form answers for both.
        .Method("HaveSpecialEffect", [](M& m, uint64_t flags) { return m.HaveSpecialEffect(flags); })
        .Method("GetStatusLeftTimePercent", &M::GetStatusLeftTimePercent)
        .Method("GetPlayerVisibleBuff",
                [](M& m) {
                    // Each visible status is copied into an object of its own, so a script may
                    // keep the result after the manager's list has changed. Writing to a copy does
                    // not reach the manager, and later changes there do not show in it. With no
                    // visible status the script gets an empty list.
                    std::vector<std::shared_ptr<UIStatusData>> out;
                    for (const UIStatusData& d : m.GetPlayerVisibleBuff())
                        out.push_back(std::make_shared<U>(d));
                    return out;
                })
        .Method("GetMasterProfessionByID", &M::GetMasterProfessionByID)
        .Method("NeedRemoveResistanceType", &M::NeedRemoveResistanceType)
        .Method("getParentPlayer", &M::getParentPlayer)
        .Method("IsStatusDataDirt", &M::IsStatusDataDirt)
        .Method("SetStatusDataDirt", &M::SetStatusDataDirt)
        .Method("DebugStatusInfo", &M::DebugStatusInfo)
        .Static("GetClientEffect", [](const std::vector<int32_t>& ids) { return M::GetClientEffect(ids); })
        .Static("HasClientEffect", [](int32_t bits, int32_t id) { return M::HasClientEffect(bits, id); })
        .Method("SetBindSoundEvent", &M::SetBindSoundEvent)
        .Method("LuaRemoveStatus", &M::LuaRemoveStatus)
        .Method("GetIcons", &M::GetIcons)
        .Method("RefreshStatusEffect", &M::RefreshStatusEffect)
        .Method("DisposeClientEffect", &M::DisposeClientEffect)
        .Method("SwitchStatus", &M::SwitchStatus)
        .Method("GetStatusSwitchAction", &M::GetStatusSwitchAction)
        .Method("SwitchRunStep", &M::SwitchRunStep)
        .Method("RefreshBuffState", &M::RefreshBuffState)
        .Property("m_uSpecialFlag", [](M& m) { return m.SpecialFlag(); })
        .Property("m_vecPlayerStatus", [](M& m) { return m.Statuses(); });

    // The unit's own manager and queues, added to the unit's class (bound with the unit base).
    using C = ClientCharacter;
    // The skill bindings add GetPreFire and skillPreFireCtrl under the same class name, so a new
    // name should be unique across both places. statusMgr, m_actionQueue and m_simulateQueue call
    // the same getters as the methods, so either form leads to the same object. The unit hands out
    // pointers here, which scripts should not hold beyond its life.
    LuaClass<C>(env, "ClientCharacter")
        .Method("GetStatusMgr", [](C& c) { return c.GetStatusMgr(); })
        .Method("GetActionQueue", [](C& c) { return c.GetActionQueue(); })
        .Method("GetSimulateActionQueue", [](C& c) { return c.GetSimulateActionQueue(); })
        .Method("IsControled", [](C& c) { return c.IsControled(); })
        .Property("statusMgr", [](C& c) { return c.GetStatusMgr(); })
        .Property("m_actionQueue", [](C& c) { return c.GetActionQueue(); })
        .Property("m_simulateQueue", [](C& c) { return c.GetSimulateActionQueue(); });
}

}  // namespace

namespace StatusActionBindings {

// There is no guard here, unlike in Register, because this has to run again for each new
// environment.
void Bind(LuaEnv& env) {
    BindActions(env);
    BindStatuses(env);
}

void Register() {
    static bool done = false;
    if (done) return;
    // Setting the flag before adding the initialiser means that a nested call to Register would
    // return at once.
    done = true;
    // The lambda captures nothing, so it can run for environments made long after Register has
    // returned.
    LuaEnv::AddInitialiser([](LuaEnv& env) { Bind(env); });
}

}  // namespace StatusActionBindings
