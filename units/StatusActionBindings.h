#pragma once
// Script bindings of the unit's timed action queue with its entry records, and of the status
// manager with its status records (the replacement slots hand these objects to the hot-patch
// script).
class LuaEnv;

namespace StatusActionBindings {
// Binds every class into one environment.
void Bind(LuaEnv& env);
// Adds Bind to the process-wide environment initialisers (once).
void Register();
}  // namespace StatusActionBindings
