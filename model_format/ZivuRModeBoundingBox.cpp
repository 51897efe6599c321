/*
 * Reads two corners, replaces out-of-range components, then derives both the size fields and an
 * ordered min/max box from them.
 */
#include "model_format/ZivuRModeBoundingBox.h"

#include "model_format/SafeNumeric.h"

namespace XFILE::Reader {

bool CZivuRModeBoundingBox::ReadFromXFile(XBytes bytes, uint32_t& position, CXDATA& state) {
    using T = CXfileTool;
    // Without the flag no bytes are consumed and the size fields keep their values.
    if (!state.HasFlag(X2_FLAG_HASBBOX)) {
        m_bHasBBox2 = false;
        return true;
    }
    m_bHasBBox2 = true;
    T::getUInt32(bytes, position);  // not used
    float c1[3], c2[3];
    for (float& v : c1) v = T::getFloat(bytes, position);
    for (float& v : c2) v = T::getFloat(bytes, position);
    for (float& v : c1)
        if (v < -10000.0f || v > 10000.0f) v = -0.5f;
    for (float& v : c2)
        if (v < -10000.0f || v > 10000.0f) v = 0.5f;
    // Width and length double the second corner, which presumes a box centred on the origin in x
    // and y: corners (-1, -2, 0) and (1, 2, 3) give 2, 4, height 3 and lift 0.
    m_npBBoxWidth = 2 * c2[0];
    m_npBBoxLength = 2 * c2[1];
    m_npBBoxHeight = c2[2] - c1[2];
    m_npBBoxLift = c1[2];
    m_BodyRadius = 0;
    m_vBBoxMin = {MinNaN(c1[0], c2[0]), MinNaN(c1[1], c2[1]), MinNaN(c1[2], c2[2])};
    m_vBBoxMax = {MaxNaN(c1[0], c2[0]), MaxNaN(c1[1], c2[1]), MaxNaN(c1[2], c2[2])};
    return true;
}

}  // namespace XFILE::Reader
