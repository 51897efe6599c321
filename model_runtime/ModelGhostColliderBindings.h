#pragma once
// Script binding of a unit's afterimage generator (ModelGhostSystem, ModelGhost) and mesh collider
// baker (ModelCollider). The unit binding binds them first and hands out its own.
class LuaEnv;

namespace ModelGhostColliderBindings {
void Bind(LuaEnv& env);
}  // namespace ModelGhostColliderBindings
