/*
 * Makes the pre-fire controller, the skill serializer and the unit's access to its controller
 * available to Lua. Register hands Bind to LuaEnv once, and Bind fills whichever environment it is
 * given by running the three class binders. Scripts reach a unit's controller through
 * ClientCharacter and the serializer through Instance. Both are the live C++ objects, so a field
 * written from Lua changes what the C++ code reads next.
 */
#include "units/SkillActionBindings.h"

#include "lua/LuaClass.h"
#include "lua/LuaEnv.h"
#include "units/CSkillPreFireCtrl.h"
#include "units/ClientCharacter.h"
#include "units/SkillSerializer.h"

namespace {

void BindPreFire(LuaEnv& env) {
    using P = CSkillPreFireCtrl;
    // m_pPlayer is bound with a getter and no setter, unlike the entries below it, which point
    // straight at the members. The quoted names are what scripts use, so renaming a C++ member
    // must leave its string alone.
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
    // No creating function is bound: the class is a singleton with a private constructor, so
    // scripts share the instance C++ uses.
    LuaClass<S>(env, "SkillSerializer")
        .Static("Instance", [] { return S::Instance(); })
        .Method("GetSkillAction", &S::GetSkillAction)
        .Method("SetTargetEffect", &S::SetTargetEffect)
        .Method("GetTargetEffect", &S::GetTargetEffect)
        .Field("globalEffect", &S::globalEffect);
}

void BindUnit(LuaEnv& env) {
    using C = ClientCharacter;
    // The property lends a raw pointer while the unit keeps ownership, so a script must not use it
    // after the unit drops its controller.
    LuaClass<C>(env, "ClientCharacter")
        .Method("GetPreFire", [](C& c) { return c.GetPreFire(); })
        .Property("skillPreFireCtrl", [](C& c) { return c.skillPreFireCtrl.get(); });
}

}  // namespace

namespace SkillActionBindings {

void Bind(LuaEnv& env) {
    BindPreFire(env);
    BindSerializer(env);
    BindUnit(env);
}

void Register() {
    // The flag is process-wide, not per environment; without it a second call would add Bind again
    // and repeat the binding in the same environment.
    static bool done = false;
    if (done) return;
    done = true;
    LuaEnv::AddInitialiser([](LuaEnv& env) { Bind(env); });
}

}  // namespace SkillActionBindings
