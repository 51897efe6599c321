#pragma once
// Script bindings of the login, role-value, heartbeat, battle-link and lobby managers and of the
// web requests.
class LuaEnv;

namespace LoginBindings {
void Bind(LuaEnv& env);
// Adds Bind to the environment initialisers (once).
void Register();
}  // namespace LoginBindings
