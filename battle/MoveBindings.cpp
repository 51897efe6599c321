/*
 * Publishes the movement classes to Lua, pairing script names with C++ methods and fields class by
 * class. Bind runs the five helpers against one LuaEnv, and Register arranges for the same to
 * happen in environments created later. The classes lean on each other at run time: a script that
 * gets a controller from a unit through GetMoveCtrl needs the controller's class bound as well to
 * call anything on it. The helpers keep no state of their own; what they change is the environment
 * passed in.
 */
#include "battle/MoveBindings.h"

#include "battle/VGamePlayerMoveCtrl.h"
#include "lua/LuaCallable.h"
#include "lua/LuaClass.h"
#include "lua/LuaEngineTypes.h"
#include "lua/LuaEnv.h"
#include "units/ClientCharacter.h"

namespace MoveBindings {

namespace {

// The quoted names are what scripts look up, and the compiler does not tie them to the C++
// identifiers beside them. A C++ member can be renamed while its string stays; changing the string
// breaks scripts that use the old one. The same holds for the other helpers.
void BindCore(LuaEnv& env) {
    using C = Saroq::VGameMoveCoreCtrl;
    // Methods and raw fields are offered side by side. Assigning m_vPos from a script writes the
    // member directly and does not run SetPos, so whatever else that method does is left out.
    LuaClass<C>(env, "Saroq.VGameMoveCoreCtrl")
        .Method("GetSize", &C::GetSize)
        .Method("GetPos", &C::GetPos)
        .Method("SetPos", &C::SetPos)
        .Method("GetCurTar", &C::GetCurTar)
        .Method("IsReached", &C::IsReached)
        .Method("Clear", &C::Clear)
        .Method("ClearLength", &C::ClearLength)
        .Method("PushStep", &C::PushStep)
        .Method("PushPlayerControlMonsterStep", &C::PushPlayerControlMonsterStep)
        .Method("ApplyMove", &C::ApplyMove)
        .Method("MoveGetGameFrameTime", &C::MoveGetGameFrameTime)
        .Method("UpdateLastMoveTime", &C::UpdateLastMoveTime)
        .Method("InitLastMove", &C::InitLastMove)
        .Method("GetLastMoveTime", &C::GetLastMoveTime)
        .Method("CaluLength", &C::CaluLength)
        .Method("SetPingDelay", &C::SetPingDelay)
        .Method("PushMonsterStep", &C::PushMonsterStep)
        .Method("GetResidueLength", &C::GetResidueLength)
        .Field("m_vPos", &C::m_vPos)
        .Field("m_fLenToTar", &C::m_fLenToTar)
        .Field("m_fLastMove", &C::m_fLastMove)
        .Field("m_dwPingDelay", &C::m_dwPingDelay);
}

void BindLeaps(LuaEnv& env) {
    using N = Saroq::SkipNode;
    // A script that fills a node through these fields must keep them consistent itself; nothing
    // here checks one against another.
    LuaClass<N>(env, "Saroq.SkipNode")
        .Method("GetPosition", &N::GetPosition)
        .Method("SetPosition", &N::SetPosition)
        .Method("IsArrive", &N::IsArrive)
        .Method("TryTakedownBuffer", &N::TryTakedownBuffer)
        .Field("startPoint", &N::startPoint)
        .Field("endPoint", &N::endPoint)
        .Field("fConsumeTime", &N::fConsumeTime)
        .Field("fHeight", &N::fHeight)
        .Field("fSpeed", &N::fSpeed)
        .Field("fElapse", &N::fElapse)
        .Field("fPreFrameTime", &N::fPreFrameTime)
        .Field("fTriBufferScale", &N::fTriBufferScale)
        .Field("bIsTriBufferScale", &N::bIsTriBufferScale)
        .Field("type", &N::type);

    using S = Saroq::SkipMgr;
    // UpdateHover goes through a lambda because its second argument is an enum and scripts pass a
    // number. The cast does not check the value: UpdateHover(0.03, 1) arrives as the UPDATE_ORDER
    // whose value is 1, and a number without an enumerator is passed on just the same. The other
    // methods are bound by address, so their parameters and results are those of the C++
    // declaration.
    LuaClass<S>(env, "Saroq.SkipMgr")
        .Method("AddSkipNode", &S::AddSkipNode)
        .Method("AddHoverNode", &S::AddHoverNode)
        .Method("Update", &S::Update)
        .Method("ImmediateFinish", &S::ImmediateFinish)
        .Method("Reset", &S::Reset)
        .Method("getCurJumpHeight", &S::getCurJumpHeight)
        .Method("setCurJumpHeight", &S::setCurJumpHeight)
        .Method("PopSkipFrontNode", &S::PopSkipFrontNode)
        .Method("GetSkipFrontNode", &S::GetSkipFrontNode)
        .Method("PopHoverFrontNode", &S::PopHoverFrontNode)
        .Method("GetHoverFrontNode", &S::GetHoverFrontNode)
        .Method("UpdateJumpNode", &S::UpdateJumpNode)
        .Method(
            "UpdateHover",
            [](S& s, float dt, int order) { return s.UpdateHover(dt, static_cast<S::UPDATE_ORDER>(order)); })
        .Method("Start", &S::Start)
        .Field("fCurJumpHeight", &S::fCurJumpHeight);
}

void BindDash(LuaEnv& env) {
    using A = Saroq::AssaultMgr;
    // bPlanB is the one static here: a write from a script holds for all AssaultMgr objects at
    // once, while the other fields belong to the object named. A field write, to m_fSpeed for
    // example, stores the value without running the setter methods listed above, so anything they
    // would also update stays as it was.
    LuaClass<A>(env, "Saroq.AssaultMgr")
        .Method("setSkillLevelInfo", &A::setSkillLevelInfo)
        .Method("setAssaultDest", &A::setAssaultDest)
        .Method("setAssaultHeight", &A::setAssaultHeight)
        .Method("setAssaultSpeed", &A::setAssaultSpeed)
        .Method("setAssaultAccer", &A::setAssaultAccer)
        .Method("setStartPercent", &A::setStartPercent)
        .Method("setThroughMask", &A::setThroughMask)
        .Method("getThroughMask", &A::getThroughMask)
        .Method("setHitMaskKeepStatus", &A::setHitMaskKeepStatus)
        .Method("getHitMaskKeepStatus", &A::getHitMaskKeepStatus)
        .Method("SetAssaultDelayTime", &A::SetAssaultDelayTime)
        .Method("updateAssault", &A::updateAssault)
        .Method("OnGetAssaultServerSyncPos", &A::OnGetAssaultServerSyncPos)
        .Method("finishAssault", &A::finishAssault)
        .Method("cut", &A::cut)
        .Method("getSkillID", &A::getSkillID)
        .Method("resetAssaultData", &A::resetAssaultData)
        .Method("ResetHeightOffset", &A::ResetHeightOffset)
        .Method("isDirectMove", &A::isDirectMove)
        .Method("GetEvaluateOffset", &A::GetEvaluateOffset)
        .Method("UpdateRateFactor", &A::UpdateRateFactor)
        .Method("getAssaultSpeed", &A::getAssaultSpeed)
        .Method("getAssaultDist", &A::getAssaultDist)
        .Method("setAssaultDist", &A::setAssaultDist)
        .Method("getSkillLevel", &A::getSkillLevel)
        .StaticField("bPlanB", &A::bPlanB)
        .Field("m_fSpeed", &A::m_fSpeed)
        .Field("m_fDist", &A::m_fDist)
        .Field("m_fGravity", &A::m_fGravity)
        .Field("m_fHeight", &A::m_fHeight)
        .Field("m_fAssaultTime", &A::m_fAssaultTime)
        .Field("m_fJumpSpeed", &A::m_fJumpSpeed)
        .Field("m_fHeightOffset", &A::m_fHeightOffset)
        .Field("m_fTimePassed", &A::m_fTimePassed)
        .Field("m_v3Dest", &A::m_v3Dest)
        .Field("m_v3CurPos", &A::m_v3CurPos)
        .Field("m_v2Dir", &A::m_v2Dir)
        .Field("delayFinishTime", &A::delayFinishTime)
        .Field("serverPos", &A::serverPos)
        .Field("m_fMoveRateFactor", &A::m_fMoveRateFactor);
}

// Binds the base controller first and the player's controller after it, so the class named in
// Base<V>() has already been set up in this environment when the derived one refers to it.
void BindFollower(LuaEnv& env) {
    using V = Saroq::VGameMoveCtrl;
    // m_client and m_evaluate return the address of a part inside the controller, so that pointer
    // must not be used after the controller is gone. m_curStepType and m_queuedSteps return a
    // number worked out at the moment of reading: with three entries in m_listMove a script reads
    // 3, and the value it holds does not follow later changes. fForceInstantDis is shared by all
    // controllers, whereas g_bUpdateCamera and g_fPlayerRotateSpeed are bound as ordinary fields
    // in spite of their prefix.
    LuaClass<V>(env, "Saroq.VGameMoveCtrl")
        .Method("InitMoveCtrl", &V::InitMoveCtrl)
        .Method("OnResetMove", &V::OnResetMove)
        .Method("PushMoveTo", &V::PushMoveTo)
        .Method("GetMoveRate", &V::GetMoveRate)
        .Method("GetNextStep", &V::GetNextStep)
        .Method("ApplyVerify", &V::ApplyVerify)
        .Method("ApplyMoving", &V::ApplyMoving)
        .Method("UpdateHeight", &V::UpdateHeight)
        .Method("IsMoving", &V::IsMoving)
        .Method("IsAssaultMoving", &V::IsAssaultMoving)
        .Method("SetIsAssaultMoving", &V::SetIsAssaultMoving)
        .Method("GetAssaultMgr", &V::GetAssaultMgr)
        .Method("GetSkipMgr", &V::GetSkipMgr)
        .Method("OnGetMoveServerSyncPos", &V::OnGetMoveServerSyncPos)
        .Method("ChangeMoveTar", &V::ChangeMoveTar)
        .Method("StopMove", &V::StopMove)
        .Method("StopMoveBySafeRule", &V::StopMoveBySafeRule)
        .Method("OnInstantMove", &V::OnInstantMove)
        .Method("PushPlayerVerify", &V::PushPlayerVerify)
        .Method("OnPreSearchPath", &V::OnPreSearchPath)
        .Method("OnSkillPrefireDir", &V::OnSkillPrefireDir)
        .Method("ClearPlayerVerify", &V::ClearPlayerVerify)
        .Method("IsInPlayerVerify", &V::IsInPlayerVerify)
        .Method("ClearClientPreStep", &V::ClearClientPreStep)
        .Method("VerifyAssaultPos", &V::VerifyAssaultPos)
        .Method("JumpTo", &V::JumpTo)
        .Method("HoverTo", &V::HoverTo)
        .Method("ImmediateFinishSkip", &V::ImmediateFinishSkip)
        .Method("MoveGetGameFrameTime", &V::MoveGetGameFrameTime)
        .Method("GetGameFrameDeltaTime", &V::GetGameFrameDeltaTime)
        .Method("GetPlayerPos", &V::GetPlayerPos)
        .Method("SetPlayerPosXY", &V::SetPlayerPosXY)
        .Method("SetPlayerPosZ", &V::SetPlayerPosZ)
        .Method("Player_CanApplyMoving", &V::Player_CanApplyMoving)
        .Method("CaluMoveDir", &V::CaluMoveDir)
        .Method("ResetTransition", &V::ResetTransition)
        .Method("InitNewStep", &V::InitNewStep)
        .Method("ApplyNormal", &V::ApplyNormal)
        .Method("ApplyPlayerVerify", &V::ApplyPlayerVerify)
        .Method("ApplyClientPre", &V::ApplyClientPre)
        .Method("ApplyInstantMove", &V::ApplyInstantMove)
        .Method("GetEvaluateOffset", &V::GetEvaluateOffset)
        .Method("UpdateRateFactor", &V::UpdateRateFactor)
        .Method("UpdateLastMoveTime", &V::UpdateLastMoveTime)
        .Method("UpdateClientStartPos", &V::UpdateClientStartPos)
        .Method("PushClientPre", &V::PushClientPre)
        .Method("CheckWaitRot", &V::CheckWaitRot)
        .Method("UpdateWaitRot", &V::UpdateWaitRot)
        .Method("GetMoveDir", &V::GetMoveDir)
        .Method("GetTransitionFactor", &V::GetTransitionFactor)
        .StaticField("fForceInstantDis", &V::fForceInstantDis)
        .Property("m_client", [](V& v) { return &v.m_client; })
        .Property("m_evaluate", [](V& v) { return &v.m_evaluate; })
        .Property("m_curStepType", [](V& v) { return static_cast<int32_t>(v.m_curStep.iType); })
        .Property("m_queuedSteps", [](V& v) { return static_cast<int32_t>(v.m_listMove.size()); })
        .Field("m_vStepStartPos", &V::m_vStepStartPos)
        .Field("m_fMoveDir", &V::m_fMoveDir)
        .Field("m_bInstantMoveUpdateCamera", &V::m_bInstantMoveUpdateCamera)
        .Field("m_bIsAssaultMoving", &V::m_bIsAssaultMoving)
        .Field("m_bNeedTransition", &V::m_bNeedTransition)
        .Field("m_bNeedWaitRot", &V::m_bNeedWaitRot)
        .Field("m_fMoveRateFactor", &V::m_fMoveRateFactor)
        .Field("g_bUpdateCamera", &V::g_bUpdateCamera)
        .Field("g_fPlayerRotateSpeed", &V::g_fPlayerRotateSpeed)
        .Field("assaultStartTime", &V::assaultStartTime)
        .Field("assaultEndTime", &V::assaultEndTime)
        .Field("assaultEndPos", &V::assaultEndPos);

    using P = Saroq::VGamePlayerMoveCtrl;
    // Base<V>() lets a player's controller answer to the names bound for VGameMoveCtrl above, so
    // just the additions are listed here. IsRoleMoveSyncType takes a plain number and casts it to
    // ClientMoveType without a range check; being static, it is called without a controller.
    // g_iRoleMoveSyncMethod is likewise one shared value, so a script that changes it does so for
    // all player controllers, not just for the unit it was working on.
    LuaClass<P>(env, "Saroq.VGamePlayerMoveCtrl")
        .Base<V>()
        .Method("Push_MoveList", &P::Push_MoveList)
        .Method("TryMoveTo", &P::TryMoveTo)
        .Method("OnSimulatePushMovePoint", &P::OnSimulatePushMovePoint)
        .Static("IsRoleMoveSyncType",
                [](int32_t t) { return P::IsRoleMoveSyncType(static_cast<Saroq::ClientMoveType>(t)); })
        .StaticField("g_iRoleMoveSyncMethod", &P::g_iRoleMoveSyncMethod)
        .Field("m_bLastReseted", &P::m_bLastReseted)
        .Field("m_bValidTar", &P::m_bValidTar)
        .Field("m_vPosTar", &P::m_vPosTar);
}

// The unit's movement step and move speed, added to the unit's own class table.
void BindUnitMovement(LuaEnv& env) {
    using U = ClientCharacter;
    // GetMoveCtrl is the way from a unit to its controller, on which Push_MoveList or, through the
    // base, PushMoveTo can be called. MoveManager tests that result for null, and a script has to
    // do the same. Player_IsMoving and funcCalcFinalMoveSpeed are static, so they take no unit; a
    // Lua colon call would put one in front of the arguments. Assigning _finalmovespeed stores the
    // number without running SetFinalMoveSpeed.
    LuaClass<U>(env, "ClientCharacter")
        .Method("GetMoveCtrl", &U::GetMoveCtrl)
        .Method("UpdateMoving", &U::UpdateMoving)
        .Method("UpdateHeight", &U::UpdateHeight)
        .Static("Player_IsMoving", &U::Player_IsMoving)
        .Method("IsMoving", &U::IsMoving)
        .Method("setMoving", &U::setMoving)
        .Method("StopMove", &U::StopMove)
        .Method("SetMoveEndCallBack", &U::SetMoveEndCallBack)
        .Method("SetLastUpdateTime", &U::SetLastUpdateTime)
        .Method("GetLastUpdateTime", &U::GetLastUpdateTime)
        .Method("GetNowUpdateFrameTime", &U::GetNowUpdateFrameTime)
        .Method("GetGameFrameTime", &U::GetGameFrameTime)
        .Method("SetLastMove", &U::SetLastMove)
        .Method("GetLastMove", &U::GetLastMove)
        .Method("setOverTime", &U::setOverTime)
        .Method("getOverTime", &U::getOverTime)
        .Method("setRunOverTime", &U::setRunOverTime)
        .Method("getRunOverTime", &U::getRunOverTime)
        .Method("SetServerMoveState", &U::SetServerMoveState)
        .Method("IsTurnStart", &U::IsTurnStart)
        .Method("SetAssaultDelayTime", &U::SetAssaultDelayTime)
        .Method("SetAssaultDist", &U::SetAssaultDist)
        .Method("GetAssaultDist", &U::GetAssaultDist)
        .Method("setAssault_SkillID", &U::setAssault_SkillID)
        .Method("getAssault_SkillID", &U::getAssault_SkillID)
        .Method("ClearAssaultSkillID", &U::ClearAssaultSkillID)
        .Method("SetBaseMoveSpeed", &U::SetBaseMoveSpeed)
        .Method("SetMoveRate", &U::SetMoveRate)
        .Method("SetAgility", &U::SetAgility)
        .Method("UpdateMoveSpeed", &U::UpdateMoveSpeed)
        .Method("UpdateStatusMoveSpeed", &U::UpdateStatusMoveSpeed)
        .Static("funcCalcFinalMoveSpeed", &U::funcCalcFinalMoveSpeed)
        .Method("SetFinalMoveSpeed", &U::SetFinalMoveSpeed)
        .Method("GetFinalMoveSpeed", &U::GetFinalMoveSpeed)
        .Field("_finalmovespeed", &U::_finalmovespeed);
}

}  // namespace

// A new movement class belongs in one of these helpers, or in another one called from here,
// because Register goes through this function as well.
void Bind(LuaEnv& env) {
    BindUnitMovement(env);
    BindCore(env);
    BindLeaps(env);
    BindDash(env);
    BindFollower(env);
}

// The lambda captures nothing, so it stays valid however long LuaEnv keeps it. An environment that
// already exists is not reached this way and needs a direct call to Bind.
void Register() {
    LuaEnv::AddInitialiser([](LuaEnv& env) { Bind(env); });
}

}  // namespace MoveBindings
