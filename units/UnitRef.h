#pragma once
// A unit as of one pool use. Pooled units go back to their pool when destroyed and the record may
// be handed to another unit at once; a UnitRef taken before reads as null from then on instead of
// as the new unit. Units made outside the pools (the main role, the placeholder) have use 0 and
// stay valid while they exist.
#include <cstdint>

class ClientCharacter;

struct UnitRef {
    ClientCharacter* unit = nullptr;
    uint32_t seq = 0;

    UnitRef() = default;
    explicit UnitRef(ClientCharacter* u);
    // The unit, or null once it is gone or taken for another use.
    ClientCharacter* get() const;
    explicit operator bool() const { return get() != nullptr; }
    bool operator==(const UnitRef& o) const { return unit == o.unit && seq == o.seq; }
};
