#pragma once
// Fixed client switches (no code writes them, the scripts cannot reach them).
#include <cstdint>

class XConfig {
public:
    // The battle map reports grass cells only while true.
    static constexpr bool m_bShowGrass = true;
    // While true a vision table is taken only at its exact size; while false it is ignored.
    static constexpr bool m_bUseMist = true;
    // Packed bone-dye colours of the main role's side and of every other side.
    static constexpr uint32_t specificColorMine = 0x32FF682C;
    static constexpr uint32_t specificColorOthers = 0xFF1212F0;
};
