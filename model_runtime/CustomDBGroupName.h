#pragma once
// Names the bone group a bone or part belongs to; the model component gathers the members of each
// group at set-up so that the scripts can show or hide a group by name.
#include <string>

#include "engine/Component.h"
#include "model_runtime/CVornManager.h"

class CustomDBGroupName : public Component, public IVornCustomGroup {
    ENGINE_COMPONENT(CustomDBGroupName)
    ENGINE_CLONEABLE(CustomDBGroupName)

public:
    std::string strboneName;

    const std::string& VornGroupName() const override { return strboneName; }
};
