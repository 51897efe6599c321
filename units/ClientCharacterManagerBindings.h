#pragma once
// Script bindings of the unit registry and the unit kinds it makes (fighter, monster, tower, hero,
// main role, pet, bullet). Needs the unit base bound first (ClientCharacterBindings).
class LuaEnv;

namespace ClientCharacterManagerBindings {
// Binds the classes into one environment.
void Bind(LuaEnv& env);
// Adds Bind to the process-wide environment initialisers (once).
void Register();
}  // namespace ClientCharacterManagerBindings
