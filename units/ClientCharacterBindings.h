#pragma once
// Script binding of the battle unit base class ClientCharacter.
class LuaEnv;

namespace ClientCharacterBindings {
// Binds the class into one environment.
void Bind(LuaEnv& env);
// Adds Bind to the process-wide environment initialisers (once).
void Register();
}  // namespace ClientCharacterBindings
