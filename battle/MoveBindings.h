#pragma once
// Script view of a unit's movement objects: Saroq.VGameMoveCoreCtrl, Saroq.VGameMoveCtrl,
// Saroq.VGamePlayerMoveCtrl, Saroq.AssaultMgr, Saroq.SkipMgr and Saroq.SkipNode, and the movement
// operations of ClientCharacter. Their replacement slots hand the object to the script, so these
// classes must be bound wherever slots are filled.
class LuaEnv;

namespace MoveBindings {
void Bind(LuaEnv& env);
// Binds them in every environment created from now on.
void Register();
}  // namespace MoveBindings
