/*
 * Reads the action table from the byte stream, one record after another, moving the shared
 * position past each field. The fields have no tags, so the order of the reads is the format.
 */
#include "model_format/ZivuRSequence.h"

namespace XFILE::Reader {

bool CZivuRSequence::ReadFromXFile(XBytes bytes, uint32_t& position, CXDATA& state) {
    using T = CXfileTool;
    // The minimum of 32 bytes is seven i32 fields (28) plus 4 for an empty name.
    T::CheckCount(bytes, position, state.m_nNumAction, 32, "action");
    _ActList.resize(state.m_nNumAction);
    for (auto& a : _ActList) {
        T::getInt32(bytes, position);  // not used
        a.szName = T::GetStringToByte(bytes, position);
        // Frames are stored as i32 and kept as their low 16 bits.
        a.shStartFrame = static_cast<int16_t>(T::getInt32(bytes, position));
        // The narrowing can change the sign: a stored 40000 becomes -25536.
        a.shEndFrame = static_cast<int16_t>(T::getInt32(bytes, position));
        a.shHitpoint = static_cast<int16_t>(T::getInt32(bytes, position));
        T::getInt32(bytes, position);  // not used
        a.shRibbonStartFrame = static_cast<int16_t>(T::getInt32(bytes, position));
        a.shRibbonEndFrame = static_cast<int16_t>(T::getInt32(bytes, position));
    }
    _bError.assign(_ActList.size(), false);
    return true;
}

}  // namespace XFILE::Reader
