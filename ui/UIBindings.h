#pragma once
// Script bindings of the interface widgets: UITools, UIElementContainer, both recycled-list
// families and their items, UISuperMask, SceneModelEvent and ColliderEventListener. Bounds travel
// as {center = {x, y, z}, extents = {x, y, z}}; the toggle group, the carousel, the sorted grid and
// the circle scroll have no binding (the templates configure them).
class LuaEnv;

namespace UIBindings {
void Bind(LuaEnv& env);
// Adds Bind to the process-wide environment initialisers (once).
void Register();
}  // namespace UIBindings
