/*
 * Reads each bone group as a signed count followed by that many 4-byte bone ids, checking both the
 * group count and each entry count against the bytes left before it resizes an array.
 */
#include "model_format/ZivuRBoneGroups.h"

namespace XFILE::Reader {

bool CZivuRBoneGroups::ReadFromXFile(XBytes bytes, uint32_t& position, CXDATA& state) {
    using T = CXfileTool;
    T::CheckCount(bytes, position, state.m_nNumBoneGroup, 4, "bone group");
    vBoneGroupData.resize(state.m_nNumBoneGroup);
    for (auto& g : vBoneGroupData) {
        const int32_t n = T::getInt32(bytes, position);
        // The position is already past the count, so 4 is taken off to name where it began.
        if (n < 0) T::Fail("bone group at offset " + std::to_string(position - 4) + " has a negative size");
        T::CheckCount(bytes, position, static_cast<uint32_t>(n), 4, "bone group entry");
        g.BonesIDCot = static_cast<uint32_t>(n);
        g.pBonesIDOfs.resize(g.BonesIDCot);
        for (auto& id : g.pBonesIDOfs) id = static_cast<int32_t>(T::getUInt32(bytes, position));
    }
    return true;
}

}  // namespace XFILE::Reader
