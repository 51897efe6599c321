#pragma once
// Script view of the battle operations built so far: Saroq.BattleManager (start time, map,
// equipment slots, exit), Saroq.BattleCommonMoveManager (pre-move state) and
// Saroq.GameVideoManager (the saved-replay list text), and the battle map's and the units' movement
// objects' own bindings.
class LuaEnv;

namespace BattleBindings {
void Bind(LuaEnv& env);
}
