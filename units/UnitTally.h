#pragma once
// Running counts of what reached the units, for the client's summary. Main thread only.
#include <cstdint>

struct UnitTally {
    // Skill actions that ran on a unit (their rows found, the scripts told).
    static inline uint64_t skillsCast = 0;
    // Statuses added to a unit's status list and shown.
    static inline uint64_t statusesShown = 0;
};
