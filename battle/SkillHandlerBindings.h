#pragma once
// Script bindings of the skill and status message manager (Saroq.BattleCommonSkillManager) and
// the status notice record it applies (SkillMsg.SStatusNotice).
class LuaEnv;

namespace SkillHandlerBindings {
void Bind(LuaEnv& env);
}
