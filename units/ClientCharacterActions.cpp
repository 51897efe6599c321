// The unit's skill and hit actions: the per-frame step over its timed action queue, the skill
// action and the be-attacked action, the knock-back and the caster's own dash or blink, the skill
// timing the animation cut rules read, the pre-fire controller, the hit-point sound and the voice
// lines.
#include "lua/LuaObject.h"
#include "units/CSkillPreFireCtrl.h"
#include "units/ClientCharacter.h"

CSkillPreFireCtrl* ClientCharacter::GetPreFire() {
    PATCH_SLOT_R(CSkillPreFireCtrl*, kGetPreFire);
    return skillPreFireCtrl.get();
}

void ClientCharacter::ClearSkillState() {
    skillPreFireCtrl->Clear();
}
