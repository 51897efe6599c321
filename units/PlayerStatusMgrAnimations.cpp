// The animations of a unit's statuses: the status animation and its speed, the idle and run
// substitutions a status asks for, and the status run step.
#include <string>

#include "core/DataConfigData.h"
#include "core/DataConfigManager.h"
#include "units/ActionInfo.h"
#include "units/ClientCharacter.h"
#include "units/ClientCharacterManager.h"
#include "units/PlayerStatusMgr.h"

namespace {

// Passed only by Loop, for the idle and run loops; PlayStatusAnimation plays its own animation
// with no flags.
constexpr uint32_t kAnimFlags = ClientCharacter::kAnimFlagNoRestart | ClientCharacter::kAnimFlagBlend;
// Slow, NoAttack, Silence, Fixed: the controls a stun animation shows.
constexpr uint32_t kStunControls = eStatus_Slow | eStatus_NoAttack | eStatus_Silence | eStatus_Fixed;
// The status's own skill: its level-1 row gives the status animation's length.
constexpr int32_t kStatusSkillBase = 10000;

// Keeps the looping plays of SwitchStatus and SwitchRunStep on the same flags; callers differ only
// in name and speed.
void Loop(ClientCharacter& unit, const std::string& name, float speed) {
    unit.PlayAnimate(name, true, false, speed, 0, kAnimFlags, 0, false, 0);
}

}  // namespace

void PlayerStatusMgr::PlayRunOrIdle(ClientCharacter& unit) {
    if (unit.IsMoving())
        unit.playRunAction(1);
    else
        unit.playIdleAction(1);
}

// Works in two ways: the status animation is played at once, or it is stored as the unit's run or
// idle action so that later run and idle plays pick it up. Both use the one speed worked out here.
void PlayerStatusMgr::PlayStatusAnimation(const StatusData& row, int32_t statusID, uint32_t effectBits,
                                          uint32_t resistance, int32_t clientEffects) {
    ClientCharacter* unit = m_pParentPlayer;
    if (unit == nullptr || row.strStatusAnim.empty()) return;
    const std::string name = row.strStatusAnim;
    const bool loop = row.nStatusAnimOneShot == 0;
    // A harmful stun whose every control is resisted is not shown.
    const bool resisted = unit->IsValidAnimate(name) && name == "stun" && (effectBits & kStunControls) != 0 &&
                          NeedRemoveResistanceType(effectBits, resistance);
    // Status 10250, for example, looks up skill 250 at level 1. A status without such a row leaves
    // v at 0.
    const SkillLevelData* skill =
        Saroq::DataConfigManager::Instance()->GetConfigJsonData_dicSkill_SkillLevelData(
            statusID - kStatusSkillBase, 1);
    const int32_t v = skill != nullptr ? skill->nSkillActPlaySpd_Male : 0;
    const int32_t length = unit->GetAnimateTimes(name);
    // The zero tests come first so that nothing is divided by zero: v of 0 gives speed 0, an
    // unknown length gives 1. Otherwise a length of 1500 against v of 1000 gives 1.5, which
    // squeezes the animation into the skill's time.
    const float speed =
        v == 0 ? 0.0f : (length == 0 ? 1.0f : static_cast<float>(length) / static_cast<float>(v));
    // With the run substitution set, the animation waits for the unit to run, unless NoRunAnimate
    // is set as well.
    if (!resisted && (!HasClientEffect(clientEffects, Status_Effect_SwitchRunAnimate) ||
                      HasClientEffect(clientEffects, Status_Effect_NoRunAnimate)))
        unit->PlayAnimate(name, loop, false, speed, 0, 0, 0, false, 0);
    if (HasClientEffect(clientEffects, Status_Effect_SwitchRunAnimate)) {
        unit->SetRunActionSpeed(speed);
        unit->SetRunActionName(name);
    }
    if (HasClientEffect(clientEffects, Status_Effect_SwitchIdleAnimate)) {
        unit->setSpecialIdleInterval(4294967296.0f);  // never
        unit->SetIdleActionSpeed(speed);
        unit->SetIdleActionName(name);
    }
}

void PlayerStatusMgr::SwitchStatus(uint32_t id, bool isswitch, int32_t statusid, int16_t level) {
    PATCH_SLOT(kSwitchStatus, id, isswitch, statusid, level);
    const StatusData* row =
        Saroq::DataConfigManager::Instance()->GetConfigJsonData_dicStatusListData(statusid, level);
    if (row == nullptr || row->actionsInfo.empty()) return;
    ClientCharacter* unit = ClientCharacterManager::Instance()->GetClientCharacter(id);
    if (unit == nullptr) return;
    // Copied: a play may reach the scripts, which may replace the table the row lives in.
    const std::vector<ActionInfo> pairs = row->actionsInfo;
    // Read once before the loop, so an idle pair that starts a new animation does not change what
    // the run pair is compared with.
    const std::string current = unit->GetCurrentAnimate();
    for (const ActionInfo& p : pairs) {
        const bool idle = p.a == "idle";
        if ((!idle && p.a != "run") || !unit->IsValidAnimate(p.b)) continue;
        const std::string own = idle ? unit->GetIdleActionName() : unit->GetRunActionName();
        std::string next = p.b;
        bool play;
        if (isswitch) {
            // Starts the substitute only if the unit is showing the idle or run action being
            // replaced; an attack in progress, say, is left to finish.
            play = current != p.b && current == own;
        } else {
            // Asks the statuses still in the list, so another status can keep its substitute in
            // force. A record that is still listed can supply its own pair again, so it has to
            // leave the list before its switch is taken back.
            next = GetStatusSwitchAction(unit, p.a);
            play = current != p.a && current == own;
        }
        if (play) Loop(*unit, next, 1);
        // Stored even when nothing was played, so the next idle or run uses the new name.
        if (idle)
            unit->SetIdleActionName(next);
        else
            unit->SetRunActionName(next);
    }
}

std::string PlayerStatusMgr::GetStatusSwitchAction(ClientCharacter* role, const std::string& strActionName) {
    PATCH_SLOT_R(std::string, kGetStatusSwitchAction, role, strActionName);
    std::string name = strActionName;
    if (role == nullptr) return name;
    // Newest first, so the latest status wins: with an older idle to sit and a newer idle to
    // sleep, the name becomes sleep, which the older pair no longer matches. A pair whose b
    // already equals the name just ends the search of that row.
    for (size_t i = m_vecPlayerStatus.size(); i-- > 0;) {
        const StatusData* row = RowOf(m_vecPlayerStatus[i]);
        if (row == nullptr) continue;
        for (const ActionInfo& p : row->actionsInfo)
            if ((p.a == name && role->IsValidAnimate(p.b)) || (p.b == name && role->IsValidAnimate(p.a))) {
                name = p.b;
                break;
            }
    }
    return name;
}

void PlayerStatusMgr::SwitchRunStep(uint32_t id, float step, bool isswitch) {
    PATCH_SLOT(kSwitchRunStep, id, step, isswitch);
    if (step == 0) return;
    ClientCharacter* unit = ClientCharacterManager::Instance()->GetClientCharacter(id);
    if (unit == nullptr) return;
    if (isswitch) {
        unit->SetStatusRunStep(step);
        unit->SetUpdateRunSpeed(true);
    } else if (unit->CheckStatusRunStep(step)) {
        // Reached only if the unit's check accepts this step, so ending one status need not cancel
        // the step of another.
        unit->InitRunStep();
        unit->SetUpdateRunSpeed(false);
    }
    // Must come before the loop below, which reads the run speed again to replay a run already
    // showing.
    unit->UpdateRunActionSpeed();
    if (unit->lastActionName == unit->GetRunActionName())
        Loop(*unit, unit->GetRunActionName(), unit->GetRunActionSpeed());
}
