#pragma once
// Bone groups: lists of skeleton bone ids that the vertices' bone indices refer to.
#include <cstdint>
#include <vector>

#include "model_format/XData.h"

namespace XFILE::Reader {

struct XBONEGROUPDATA {
    uint32_t BonesIDCot = 0;
    std::vector<int32_t> pBonesIDOfs;
};

class CZivuRBoneGroups {
public:
    std::vector<XBONEGROUPDATA> vBoneGroupData;

    bool ReadFromXFile(XBytes bytes, uint32_t& position, CXDATA& state);
    bool ReadFromXFile(CXDATA& state);  // table container
};

}  // namespace XFILE::Reader
