#pragma once
// Script bindings of the skill pre-fire controller, the skill sequencer and the unit's skill and
// hit operations (the replacement slots hand these objects to the hot-patch script).
class LuaEnv;

namespace SkillActionBindings {
// Binds every class into one environment.
void Bind(LuaEnv& env);
// Adds Bind to the process-wide environment initialisers (once).
void Register();
}  // namespace SkillActionBindings
