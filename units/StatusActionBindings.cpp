#include "units/StatusActionBindings.h"

#include <string>

#include "lua/LuaClass.h"
#include "units/CActionQueue.h"
#include "units/SAction.h"

// The entry handed out by PopNextAction comes back to the scripts as an extra result.
template <>
struct LuaIsValue<SAction*> : std::true_type {};

namespace {

void BindActions(LuaEnv& env) {
    LuaEnum<enumAction>(env, "enumAction")
        .Value("A_INTONATE", A_INTONATE)
        .Value("Act_BeAttacked", Act_BeAttacked)
        .Value("Act_SkillAction", Act_SkillAction);
    LuaEnum<eSkillActionType>(env, "eSkillActionType")
        .Value("eSkillActionType_PreFire", eSkillActionType_PreFire)
        .Value("eSkillActionType_Fire", eSkillActionType_Fire);

    using S = SSkillAction;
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
    LuaClass<Q>(env, "CActionQueue")
        .Method("GetGameFrameTime", &Q::GetGameFrameTime)
        .Method("Push_Action", &Q::Push_Action)
        .Method("Push_SkillAction",
                [](Q& q, SSkillAction* s, uint64_t id, const std::string& a, const std::string& e,
                   const std::string& t, const std::string& te,
                   const std::string& p) { return q.Push_SkillAction(s, id, a, e, t, te, p); })
        .Method("Push_BeAttacked",
                [](Q& q, SBeAttacked* b, uint64_t id, const std::string& e, uint32_t hit, bool fromClient) {
                    return q.Push_BeAttacked(b, id, e, hit, fromClient);
                })
        .Method("Push_SkillSimulationAction",
                [](Q& q, SSkillAction* s, uint64_t id, const std::string& a, const std::string& e,
                   const std::string& t, const std::string& te,
                   const std::string& p) { return q.Push_SkillSimulationAction(s, id, a, e, t, te, p); })
        .Method("Push_SimulationBeAttacked",
                [](Q& q, SBeAttacked* b, uint64_t id, const std::string& e, uint32_t hit, bool fromClient) {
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

}  // namespace

namespace StatusActionBindings {

void Bind(LuaEnv& env) {
    BindActions(env);
}

void Register() {
    static bool done = false;
    if (done) return;
    done = true;
    LuaEnv::AddInitialiser([](LuaEnv& env) { Bind(env); });
}

}  // namespace StatusActionBindings
