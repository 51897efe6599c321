#pragma once
// Script bindings of the effects subsystem so far: the compiled effect records and their
// sub-records, the configuration reader they are compiled from, the compiler, and the scene
// components' script operations.
class LuaEnv;

namespace EffectsBindings {
void Bind(LuaEnv& env);
}
