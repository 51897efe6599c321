/*
 * Switches its object on or off by testing the unit's statuses against a list, once when a unit is
 * handed over and again at each refresh.
 */
#include "model_runtime/DynamicBonesStatusInfo.h"

#include "engine/SceneObject.h"
#include "units/ClientCharacter.h"
#include "units/PlayerStatusMgr.h"

void DynamicBonesStatusInfo::InitPlayerID(ClientCharacter* value) {
    player = UnitRef(value);
    if (value) RefreshStatus();
}

void DynamicBonesStatusInfo::RefreshStatus() {
    ClientCharacter* unit = player.get();
    // An absent list changes nothing, whereas a present but empty one counts as no status held.
    if (!unit || !statuIDs) return;
    PlayerStatusMgr* statuses = unit->GetStatusMgr();
    if (!statuses) return;
    bool has = false;
    for (int32_t id : *statuIDs) {
        if (statuses->HasStatus(id)) {
            has = true;
            break;
        }
    }
    const bool on = has ? showStatus : !showStatus;
    SceneObject* obj = sceneObject();
    if (obj->activeSelf() != on) obj->setActive(on);
}
