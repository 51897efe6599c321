#pragma once
// Script bindings of the 2D skeleton manager, its wrappers and callback records, and of the timed
// animation break.
class LuaEnv;

namespace SpineBindings {
void Bind(LuaEnv& env);
// Binds into every environment made from now on (once per process).
void Register();
}  // namespace SpineBindings
