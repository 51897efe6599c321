#pragma once
// Script bindings of the platform bridge, its SDK variant, analytics and web pages.
class LuaEnv;

namespace PlatformBindings {
void Bind(LuaEnv& env);
// Adds Bind to every environment created from now on (once).
void Register();
}  // namespace PlatformBindings
