/*
 * Gives scripts the managers behind player movement: the message manager, the pre-move control and
 * a unit's own steering. The first two are reached by Instance(), while a MoveManager is fetched
 * from its unit with GetMoveMgr(). The methods are thin lambdas that forward to C++, so the
 * lambda's signature fixes what a script passes and gets back. A script call such as
 * unit:GetMoveMgr():TryMoveTo(unit, x, y) lands in the same method that C++ callers use.
 */
#include "battle/MoveHandlerBindings.h"

#include "battle/AssaultMgr.h"
#include "battle/BattleCommonMoveManager.h"
#include "battle/MoveManager.h"
#include "battle/PreMoveMgr.h"
#include "battle/TouchJoystick.h"
#include "battle/TouchJoystickBindings.h"
#include "lua/LuaClass.h"
#include "lua/LuaEnv.h"
#include "units/ClientCharacter.h"

namespace MoveHandlerBindings {

// ClientCharacter is also filled by MoveBindings under the same class name. The names added here,
// GetMoveMgr and m_MoveMgr, must stay different from the ones listed there, since both sets belong
// to one class table.
void Bind(LuaEnv& env) {
    // SetJoystickObj and GetJoystickObj below pass TouchJoystick objects, so that class needs its
    // own binding in this environment for a script to work with one.
    TouchJoystickBindings::Bind(env);
    using M = Saroq::BattleCommonMoveManager;
    // RoleMoveToTarget takes the target first and the source second: moving from (1, 2) to (5, 6)
    // is written RoleMoveToTarget(5, 6, 1, 2). It is static, so unlike StartUp and RoleStop it is
    // called without the manager object.
    LuaClass<M>(env, "Saroq.BattleCommonMoveManager")
        .Static("Instance", [] { return M::Instance(); })
        .Method("StartUp", [](M& m) { m.StartUp(); })
        .Static("RoleMoveToTarget", [](float xTar, float yTar, float xSrc,
                                       float ySrc) { M::RoleMoveToTarget(xTar, yTar, xSrc, ySrc); })
        .Method("RoleStop", [](M& m) { m.RoleStop(); })
        .Method("SendChangePreMoveStateReq", [](M& m, bool enabled) { m.SendChangePreMoveStateReq(enabled); })
        .Field("m_bGoSwitch", &M::m_bGoSwitch);

    using P = Saroq::PreMoveMgr;
    // The lambdas' parameter types set the ranges: skill ids are 16 bits wide, so 0 to 65535, and
    // the id given to GiveServerMoveControlRight is 32 bits wide. A lambda without a return
    // statement gives the script nothing back. The fields expose the manager's working state
    // directly; assigning m_bClientMoveControl or m_serverControlRightOverTime runs none of its
    // methods.
    LuaClass<P>(env, "Saroq.PreMoveMgr")
        .Static("Instance", [] { return P::Instance(); })
        .Method("SetJoystickObj", [](P& p, TouchJoystick* joy) { p.SetJoystickObj(joy); })
        .Method("ClearJoystickObj", [](P& p) { p.ClearJoystickObj(); })
        .Method("GetJoystickObj", [](P& p) { return p.GetJoystickObj(); })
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

    using S = Saroq::MoveManager;
    using U = ClientCharacter;
    // Move types cross as plain numbers both ways, and SetMoveType casts without checking the
    // value. Ground points are Vector2 with the world's z in y, as MoveManager uses them, while
    // StopMove and StopMoving take a full Vector3. INVALID_CHAR_ID is read-only for scripts, as
    // the C++ constructor sets it. SetMoveList, GetAssaultMgr and SetAssaultMgr have no entry
    // here, so scripts cannot call them through this class.
    LuaClass<S>(env, "Saroq.MoveManager")
        .Method("Clear", [](S& s) { s.Clear(); })
        .Method("GetMoveType", [](S& s) { return static_cast<int32_t>(s.GetMoveType()); })
        .Method("SetMoveType",
                [](S& s, int32_t t) { s.SetMoveType(static_cast<Saroq::enumMoveStateType>(t)); })
        .Method("IsMoving", [](S& s) { return s.IsMoving(); })
        .Method("IsCanMove", [](S& s, U* u) { return s.IsCanMove(u); })
        .Method("IsResponseMove", [](S& s) { return s.IsResponseMove(); })
        .Method("CanSearchNewMove", [](S& s, U* u) { return s.CanSearchNewMove(u); })
        .Method("TryMoveTo", [](S& s, U* u, float x, float y) { return s.TryMoveTo(u, x, y); })
        .Method("MsgPlayerMoveListReq", [](S& s, U* u, float x, float y) { s.MsgPlayerMoveListReq(u, x, y); })
        .Method("StopMove", [](S& s, U* u, Vector3 p) { s.StopMove(u, p); })
        .Method("StopMoving", [](S& s, U* u, Vector3 p) { s.StopMoving(u, p); })
        .Method("ResetMoveData", [](S& s, U* u) { s.ResetMoveData(u); })
        .Method("SetSkillTime",
                [](S& s, U* u, uint16_t skill, uint32_t target) { return s.SetSkillTime(u, skill, target); })
        .Method("ProcessSkillReq",
                [](S& s, U* u, uint16_t skill, uint32_t target) { s.ProcessSkillReq(u, skill, target); })
        .Method("SetAttackID", [](S& s, int64_t id) { s.SetAttackID(id); })
        .Method("SetNoMaskState", [](S& s, bool b) { s.SetNoMaskState(b); })
        .Method("SetTarPos", [](S& s, Vector2 v) { s.SetTarPos(v); })
        .Method("SetCurPos", [](S& s, Vector2 v) { s.SetCurPos(v); })
        .Method("SetStartPos", [](S& s, Vector2 v) { s.SetStartPos(v); })
        .Method("SetRectifyPos", [](S& s, Vector2 v) { s.SetRectifyPos(v); })
        .Method("GetStartPos", [](S& s) { return s.GetStartPos(); })
        .Method("GetTarPos", [](S& s) { return s.GetTarPos(); })
        .Method("SetMoveDistRest", [](S& s, float v) { s.SetMoveDistRest(v); })
        .Method("SetKeepMoving", [](S& s, bool b) { s.SetKeepMoving(b); })
        .Method("GetKeepMoving", [](S& s) { return s.GetKeepMoving(); })
        .Method("SetLastMove", [](S& s, double v) { s.SetLastMove(v); })
        .Method("SetTarX", [](S& s, uint16_t v) { s.SetTarX(v); })
        .Method("SetTarY", [](S& s, uint16_t v) { s.SetTarY(v); })
        .Method("GetTarX", [](S& s) { return s.GetTarX(); })
        .Method("GetTarY", [](S& s) { return s.GetTarY(); })
        .Method("SetTarZero", [](S& s) { s.SetTarZero(); })
        .Method("Update", [](S& s) { s.Update(); })
        .Field("isNoMask", &S::isNoMask)
        .Field("m_uAttackID", &S::m_uAttackID)
        .ReadOnlyField("INVALID_CHAR_ID", &S::INVALID_CHAR_ID);
    // The unit's own steering state, added to the unit's class (bound with the unit base).
    LuaClass<U>(env, "ClientCharacter")
        .Method("GetMoveMgr", [](U& u) { return u.GetMoveMgr(); })
        .Property("m_MoveMgr", [](U& u) { return u.GetMoveMgr(); });
}

}  // namespace MoveHandlerBindings
