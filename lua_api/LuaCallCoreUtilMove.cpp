// The main role, its movement requests, and the moves, leaps and hovers of units that the scripts
// start without a server message.
#include <stdexcept>
#include <string>

#include "battle/AssaultMgr.h"
#include "battle/GameSceneManager.h"
#include "battle/MoveManager.h"
#include "battle/PreMoveMgr.h"
#include "battle/VGameMoveCtrl.h"
#include "battle/VGamePlayerMoveCtrl.h"
#include "core/Logger.h"
#include "effects/CEffectManager.h"
#include "engine/SceneObject.h"
#include "lua_api/LuaCallCoreUtil.h"
#include "units/ClientCharacter.h"
#include "units/ClientCharacterManager.h"
#include "units/ClientRole.h"
#include "units/PlayerStatusMgr.h"
#include "units/SkillSerializer.h"

namespace Saroq {

namespace {

ClientCharacterManager& Units() {
    return *ClientCharacterManager::Instance();
}

// The unit's path follower, which the operation needs: a missing one is a script error.
VGamePlayerMoveCtrl& NeedMoveCtrl(ClientCharacter& unit, const char* operation) {
    VGamePlayerMoveCtrl* ctrl = unit.GetMoveCtrl();
    // The message names the script call and the unit, for example "JumpTo: unit 7 has no path
    // follower", so the faulty script can be found from the error alone.
    if (ctrl == nullptr)
        throw std::runtime_error(std::string(operation) + ": unit " + std::to_string(unit.ID()) +
                                 " has no path follower");
    return *ctrl;
}
// Same contract as NeedMoveCtrl, for the unit's other mover: the caller gets a usable reference or
// an exception, so it needs no null test of its own.
MoveManager& NeedMoveMgr(ClientCharacter& unit, const char* operation) {
    MoveManager* mgr = unit.GetMoveMgr();
    if (mgr == nullptr)
        throw std::runtime_error(std::string(operation) + ": unit " + std::to_string(unit.ID()) +
                                 " has no move manager");
    return *mgr;
}

}  // namespace

ClientRole* LuaCallCoreUtil::GetMainRole() {
    return Units().GetMainRole();
}

SceneObject* LuaCallCoreUtil::GetPlayerRoleObj() {
    return Units().GetMainRole()->GetGameObject();
}

int32_t LuaCallCoreUtil::IsCanMove(float x, float y, bool bOnlyStaticBlock, bool bOnlyTgaBlock,
                                   bool bOnlyEdge) {
    // The scripts get a number, 1 for walkable and 0 for blocked, instead of a bool.
    return GameSceneManager::Instance()->IsCanWalk(x, y, bOnlyStaticBlock, bOnlyTgaBlock, bOnlyEdge) ? 1 : 0;
}

int32_t LuaCallCoreUtil::C_MoveTo(float x, float y) {
    ClientRole* role = Units().GetMainRole();
    // A fixed role is refused before anything changes, so it also keeps its attack target. A role
    // without a status manager counts as not fixed.
    if (PlayerStatusMgr* statuses = role->GetStatusMgr();
        statuses != nullptr && statuses->HaveSpecialEffect(uint32_t{eStatus_Fixed}))
        return 0;
    MoveManager& mgr = NeedMoveMgr(*role, "C_MoveTo");
    // A plain move drops the attack target, unless the role is held by a control status.
    if (mgr.IsCanMove(role) && mgr.IsResponseMove() && !role->IsControled()) mgr.SetAttackID(4294967295);
    // The move is tried whether or not the attack target was dropped above, and the move manager's
    // own answer goes back to the script.
    return mgr.TryMoveTo(role, x, y);
}

// Differs from C_MoveTo in three ways: it uses the path follower instead of the move manager,
// leaves the attack target alone, and returns 0 on each path, so the result says nothing about
// whether the role moves.
int32_t LuaCallCoreUtil::C_TryMoveTo(float x, float y) {
    ClientRole* role = Units().GetMainRole();
    if (PlayerStatusMgr* statuses = role->GetStatusMgr();
        statuses != nullptr && statuses->HaveSpecialEffect(uint32_t{eStatus_Fixed}))
        return 0;
    // The click mark on the ground; nothing keeps its id.
    CEffectManager::Instance()->CreateEffect("common/vorn_biaoji/dianjidimian/tx_c_biaoshi_dianji_01.ini",
                                             1.0f, nullptr, nullptr, x, y, x, y, false, 1.0f, 0, 0, false,
                                             false, 1.0f);
    // The path follower wants the starting point too, so the role's present position is read just
    // before the request.
    const Vector2 from = role->GetPos();
    NeedMoveCtrl(*role, "C_TryMoveTo").TryMoveTo(x, y, from.x, from.y);
    return 0;
}

void LuaCallCoreUtil::SetMoveNoMaskState(bool isNoMask) {
    NeedMoveMgr(*Units().GetMainRole(), "SetMoveNoMaskState").SetNoMaskState(isNoMask);
}

int32_t LuaCallCoreUtil::Script_CastSkill(ClientCharacter& rPlayer, uint16_t uSkillID, uint32_t uDstID) {
    // The move manager has to accept the skill first. If it refuses, the script gets 0 and no
    // early cast is made.
    if (!NeedMoveMgr(rPlayer, "Script_CastSkill").SetSkillTime(&rPlayer, uSkillID, uDstID)) return 0;
    // The early cast is an extra step for units with this switch on; the script gets 1 with or
    // without it.
    if (rPlayer.IsGoSwitch()) PreMoveMgr::Instance()->PreCastSkill(&rPlayer, uSkillID);
    return 1;
}

void LuaCallCoreUtil::MainRole_MoveControl_OnResetMove() {
    ClientRole* role = Units().GetMainRole();
    NeedMoveCtrl(*role, "MainRole_MoveControl_OnResetMove").OnResetMove(role);
}

void LuaCallCoreUtil::ClientCharacter_OnResetMove(uint32_t id) {
    ClientCharacter* unit = Units().GetClientCharacter(id);
    // A missing unit or path follower is passed over in silence here, whereas the main role's
    // version above throws when the follower is missing.
    if (unit == nullptr || unit->GetMoveCtrl() == nullptr) return;
    unit->GetMoveCtrl()->OnResetMove(unit);
}

void LuaCallCoreUtil::GetClientCharacter_SetForceInstantDistance(float value) {
    // A static member, so the one value is shared and not tied to a unit, whatever the method's
    // name suggests.
    VGameMoveCtrl::fForceInstantDis = value;
}

void LuaCallCoreUtil::Character_MoveCtrl_ChangeMoveTar(uint32_t characterId, uint32_t targetId, float x,
                                                       float y, float z, bool bResetTime) {
    ClientCharacter* unit = Units().GetClientCharacter(characterId);
    if (unit == nullptr || unit->GetMoveCtrl() == nullptr) return;
    ClientCharacter* target = Units().GetClientCharacter(targetId);
    // A target id without a unit cancels the whole change, even though the script also supplied a
    // position.
    if (target == nullptr) return;
    unit->GetMoveCtrl()->ChangeMoveTar(target, Vector3(x, y, z), bResetTime);
}

void LuaCallCoreUtil::SetAssaultDelayTime(uint32_t id, float time) {
    if (ClientCharacter* unit = Units().GetClientCharacter(id)) unit->SetAssaultDelayTime(time);
}

void LuaCallCoreUtil::OpenPlanB(bool value) {
    AssaultMgr::bPlanB = value;
}

// Both ends of the leap come from the script; the unit's present position is not read, unlike in
// HoverTo. An unknown id is ignored, but a known unit without a path follower throws.
void LuaCallCoreUtil::JumpTo(uint32_t id, float x, float y, float z, float tox, float toy, float toz,
                             float fConsumeTime, float fHeight, float fSpeed) {
    ClientCharacter* unit = Units().GetClientCharacter(id);
    if (unit == nullptr) return;
    NeedMoveCtrl(*unit, "JumpTo")
        .JumpTo(Vector3(x, y, z), Vector3(tox, toy, toz), fConsumeTime, fHeight, fSpeed);
}

void LuaCallCoreUtil::HoverTo(uint32_t id, float x, float y, float height, float time, uint32_t type,
                              float scale) {
    ClientCharacter* unit = Units().GetClientCharacter(id);
    if (unit == nullptr) return;
    // The script gives ground x and y and then the height, while the vector holds the height in
    // the middle: x 10, y 20, height 5 becomes (10, 5, 20). The hover starts from where the unit
    // is now.
    NeedMoveCtrl(*unit, "HoverTo").HoverTo(unit->GetPosition(), Vector3(x, height, y), time, type, scale);
}

void LuaCallCoreUtil::OnSimulatePushMovePoint(uint32_t id, float x, float z) {
    ClientCharacter* unit = Units().GetClientCharacter(id);
    if (unit == nullptr) return;
    // The point lies on the ground plane, with height 0: x 3 and z 8 become (3, 0, 8).
    NeedMoveCtrl(*unit, "OnSimulatePushMovePoint").OnSimulatePushMovePoint(unit, Vector3(x, 0, z));
}

void LuaCallCoreUtil::ImmediateFinishSkip(uint32_t id) {
    ClientCharacter* unit = Units().GetClientCharacter(id);
    if (unit == nullptr) return;
    NeedMoveCtrl(*unit, "ImmediateFinishSkip").ImmediateFinishSkip();
}

void LuaCallCoreUtil::SkillPreFireSimulate(uint32_t uPlayerID, uint32_t uSkillID, uint32_t uSkillLevel,
                                           bool bChangeDir, int32_t xDir, int32_t yDir, uint32_t uTargetID,
                                           int32_t damage) {
    SkillSerializer::Instance()->SkillPreFireSimulate(uPlayerID, uSkillID, uSkillLevel, bChangeDir, xDir,
                                                      yDir, uTargetID, damage);
}

// Moves a registered unit to another id. All refusals come before the first change, so a refused
// call leaves both the unit and the registry as they were.
void LuaCallCoreUtil::ChangePlayerID(uint32_t id, uint32_t newid) {
    ClientCharacterManager& units = Units();
    ClientCharacter* unit = units.GetClientCharacter(id);
    // Equal ids must leave here: the test for a taken id below would otherwise find the unit
    // itself and log an error.
    if (unit == nullptr || id == newid) return;
    // The placeholder unit belongs to the manager, not to the registry: registering it would let a
    // battle exit destroy it under the manager's feet.
    if (unit == units.PeekErrorPlayer()) {
        Logger::LogError("ChangePlayerID: the placeholder unit keeps its id " + std::to_string(id));
        return;
    }
    // One unit per id: taking newid from another unit would lose that unit from the registry.
    if (units.clientcharacters().count(newid) != 0) {
        Logger::LogError("ChangePlayerID: id " + std::to_string(newid) + " already belongs to a unit; " +
                         std::to_string(id) + " keeps its id");
        return;
    }
    // For 5 to 9, the unit takes id 9, the entry under 5 goes, and the same object is entered
    // under 9. The pointer is still used after the removal, so RemoveClientCharacter must take out
    // the entry without destroying the unit.
    unit->SetID(newid);
    units.RemoveClientCharacter(id);
    units.AddToMap(newid, unit);
    // Comes after SetID so that a name made from the id gets the new one.
    unit->InitGameObjName();
}

}  // namespace Saroq
