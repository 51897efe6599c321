#pragma once
// Script bindings of the movement message manager (Saroq.BattleCommonMoveManager), the pre-move
// control (Saroq.PreMoveMgr) with the move joystick (TouchJoystick) and the units' client steering
// (Saroq.MoveManager, unit:GetMoveMgr()).
class LuaEnv;

namespace MoveHandlerBindings {
void Bind(LuaEnv& env);
}
