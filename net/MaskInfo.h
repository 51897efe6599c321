#pragma once
// One map mask cell of the mask messages (23542, 23544): 5 bytes.
#include <cstdint>

#include "net/RecordWire.h"

class MaskInfo {
public:
    uint8_t uType = 0;  // 0 blocks the cell, 1 frees it; the map ignores other values
    uint16_t uX = 0;    // column
    uint16_t uY = 0;    // row
    GC_WIRE(uType, uX, uY)
};
