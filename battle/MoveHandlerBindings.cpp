#include "battle/MoveHandlerBindings.h"

#include "battle/BattleCommonMoveManager.h"
#include "battle/PreMoveMgr.h"
#include "lua/LuaClass.h"
#include "lua/LuaEnv.h"
#include "units/ClientCharacter.h"

namespace MoveHandlerBindings {

void Bind(LuaEnv& env) {
    using M = Saroq::BattleCommonMoveManager;
    LuaClass<M>(env, "Saroq.BattleCommonMoveManager")
        .Static("Instance", [] { return M::Instance(); })
        .Method("StartUp", [](M& m) { m.StartUp(); })
        .Static("RoleMoveToTarget", [](float xTar, float yTar, float xSrc,
                                       float ySrc) { M::RoleMoveToTarget(xTar, yTar, xSrc, ySrc); })
        .Method("RoleStop", [](M& m) { m.RoleStop(); })
        .Method("SendChangePreMoveStateReq", [](M& m, bool enabled) { m.SendChangePreMoveStateReq(enabled); })
        .Field("m_bGoSwitch", &M::m_bGoSwitch);

    using P = Saroq::PreMoveMgr;
    LuaClass<P>(env, "Saroq.PreMoveMgr")
        .Static("Instance", [] { return P::Instance(); })
        .Method("Update", [](P& p, float dt) { p.Update(dt); })
        .Method("UpdateMoveControlState", [](P& p) { p.UpdateMoveControlState(); })
        .Method("IsMoveInClientControl", [](P& p) { return p.IsMoveInClientControl(); })
        .Method("IsInServerMoveControl", [](P& p) { return p.IsInServerMoveControl(); })
        .Method("HasMoveInput", [](P& p) { return p.HasMoveInput(); })
        .Method("HasJoystickMoveInput", [](P& p) { return p.HasJoystickMoveInput(); })
        .Method("HasKeyboardMoveInput", [](P& p) { return p.HasKeyboardMoveInput(); })
        .Method("GiveServerMoveControlRight",
                [](P& p, uint32_t id, float time) { p.GiveServerMoveControlRight(id, time); })
        .Method("ClearServerMoveControlRight", [](P& p) { p.ClearServerMoveControlRight(); })
        .Method("SMCCheckTargetValid", [](P& p) { return p.SMCCheckTargetValid(); })
        .Method("SetMoveControlStart", [](P& p) { p.SetMoveControlStart(); })
        .Method("OnMoveControlStart", [](P& p) { p.OnMoveControlStart(); })
        .Method("OnMoveControlEnd", [](P& p) { p.OnMoveControlEnd(); })
        .Method("SendClientMoveControlReq", [](P& p, bool open) { p.SendClientMoveControlReq(open); })
        .Method("PreMove_CanMove", [](P& p, ClientCharacter* unit) { return p.PreMove_CanMove(unit); })
        .Method("CanMove", [](P& p) { return p.CanMove(); })
        .Method("PreCastSkill", [](P& p, ClientCharacter* unit, uint16_t id) { p.PreCastSkill(unit, id); })
        .Method("IsSkillNeedPreStop",
                [](P& p, ClientCharacter* unit, uint16_t id) { return p.IsSkillNeedPreStop(unit, id); })
        .Method("GetPrefireTime", [](P& p, uint16_t id) { return p.GetPrefireTime(id); })
        .Method("OnDoSkill", [](P& p, uint32_t id) { p.OnDoSkill(id); })
        .Method("GetGameFrameTime", [](P& p) { return p.GetGameFrameTime(); })
        .Field("m_skillCastPreStopTimeout", &P::m_skillCastPreStopTimeout)
        .Field("m_skillID", &P::m_skillID)
        .Field("m_bClientMoveControl", &P::m_bClientMoveControl)
        .Field("m_smcLockTarget", &P::m_smcLockTarget)
        .Field("m_serverControlRightOverTime", &P::m_serverControlRightOverTime)
        .Field("m_fSCInputX", &P::m_fSCInputX)
        .Field("m_fSCInputY", &P::m_fSCInputY);
}

}  // namespace MoveHandlerBindings
