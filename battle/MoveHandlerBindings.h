#pragma once
// Script bindings of the movement message manager (Saroq.BattleCommonMoveManager), the pre-move
// control (Saroq.PreMoveMgr) and the units' client steering (Saroq.MoveManager, unit:GetMoveMgr()).
class LuaEnv;

namespace MoveHandlerBindings {
void Bind(LuaEnv& env);
}
