#pragma once
// A unit's identity and attribute values as a component record. Nothing adds or fills it here: the
// unit's attribute hook that would is left for replacement scripts.
#include <array>
#include <cstdint>

#include "engine/Component.h"

class CharacterAttribute : public Component {
    ENGINE_COMPONENT(CharacterAttribute)
    ENGINE_CLONEABLE(CharacterAttribute)

public:
    uint32_t _id = 0;
    uint32_t _templateid = 0;
    uint32_t _type = 0;  // the unit-kind bits of the server
    uint8_t _side = 0;
    int32_t _secondtype = 0;
    uint32_t _attackflags = 0;
    std::array<uint32_t, 148> _attrs{};
};
