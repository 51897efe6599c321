#pragma once
// Script bindings of the movement message manager (Saroq.BattleCommonMoveManager) and the
// pre-move control (Saroq.PreMoveMgr).
class LuaEnv;

namespace MoveHandlerBindings {
void Bind(LuaEnv& env);
}
