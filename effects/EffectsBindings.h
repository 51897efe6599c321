#pragma once
// Script bindings of the effects subsystem so far: the compiled effect records and their
// sub-records, the configuration reader they are compiled from, and the compiler.
class LuaEnv;

namespace EffectsBindings {
void Bind(LuaEnv& env);
}
