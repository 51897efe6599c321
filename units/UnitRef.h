#pragma once
// A unit as of one pool use. Pooled units go back to their pool when destroyed and the record may
// be handed to another unit at once, or freed with its pool at the battle exit; a UnitRef taken
// before reads as null from then on instead of as the new unit. Units made outside the pools (the
// main role, the placeholder) stay valid while they exist.
#include "core/PooledRef.h"

class ClientCharacter;

struct UnitRef {
    UnitRef() = default;
    explicit UnitRef(ClientCharacter* u);
    // The unit, or null once it is gone or taken for another use.
    ClientCharacter* get() const { return ref.get(); }
    explicit operator bool() const { return get() != nullptr; }
    bool operator==(const UnitRef& o) const { return ref == o.ref; }

    PooledRef<ClientCharacter> ref;
};
