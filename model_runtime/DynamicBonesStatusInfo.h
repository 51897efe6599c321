#pragma once
// Shows or hides a part carrying secondary motion by its unit's statuses: while the unit has any
// of `statuIDs` the part's active state is `showStatus`, otherwise the opposite. The model
// component hands it the unit and every change of the unit's statuses.
#include <cstdint>
#include <optional>
#include <vector>

#include "engine/Component.h"
#include "model_runtime/CVornManager.h"
#include "units/UnitRef.h"

class DynamicBonesStatusInfo : public Component, public IVornDynamicBonesStatus {
    ENGINE_COMPONENT(DynamicBonesStatusInfo)
    ENGINE_CLONEABLE(DynamicBonesStatusInfo)

public:
    // Absent (none set on the template): the part is never changed.
    std::optional<std::vector<int32_t>> statuIDs;
    bool showStatus = false;
    UnitRef player;  // reads null once the unit is gone

    void InitPlayerID(ClientCharacter* value) override;
    void RefreshStatus() override;
};
