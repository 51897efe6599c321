#pragma once
// The model's actions: named frame ranges of its one animation timeline.
#include <cstdint>
#include <string>
#include <vector>

#include "model_format/XData.h"

namespace XFILE::Reader {

struct XFACTIONSAVE {
    std::string szName;  // GB2312 bytes
    int16_t shStartFrame = 0;
    int16_t shEndFrame = 0;
    int16_t shHitpoint = 0;
    int16_t shRibbonStartFrame = 0;
    int16_t shRibbonEndFrame = 0;
};

class CZivuRSequence {
public:
    std::vector<XFACTIONSAVE> _ActList;
    std::vector<bool> _bError;  // set by the importer when it clamps an action's range

    bool ReadFromXFile(XBytes bytes, uint32_t& position, CXDATA& state);
    bool ReadFromXFile(CXDATA& state);  // table container
};

}  // namespace XFILE::Reader
