/*
 * Reads the material table in one forward pass, taking the number of materials from the shared
 * state and leaving the position just behind the last colour key. A material is a fixed record
 * followed by its own keys, so records cannot be located without reading those before them. While
 * the keys are read, each is compared with the first one to find out whether colour or UV offset
 * changes over time.
 */
#include "model_format/ZivuRMaterials.h"

#include <cmath>

namespace XFILE::Reader {

bool CZivuRMaterials::ReadFromXFile(XBytes bytes, uint32_t& position, CXDATA& state) {
    using T = CXfileTool;
    // Ten four-byte fields make the 40 bytes; keys are left out because a material may have none.
    // The count is checked before it sizes the array.
    T::CheckCount(bytes, position, state.m_nNumMtl, 40, "material");
    vMtlData.resize(state.m_nNumMtl);
    for (auto& m : vMtlData) {
        T::getUInt32(bytes, position);  // not used
        const uint32_t flags = T::getUInt32(bytes, position);
        m.dwFlag = flags & kX2KeptFlags;
        // A stored -1 becomes 0xFFFFFFFF, the value the three other texture ids get below.
        m.dwTextureID = static_cast<uint32_t>(T::getInt32(bytes, position));
        m.nUTile = T::getInt32(bytes, position);
        m.nVTile = T::getInt32(bytes, position);
        m.nStartFrame = T::getInt32(bytes, position);
        m.fPlaybackRate = T::getFloat(bytes, position) * 0.5f;
        m.fUSpeed = T::getFloat(bytes, position);
        m.fVSpeed = T::getFloat(bytes, position);
        const int32_t n = T::getInt32(bytes, position);
        // As stored: a negative count reads as its unsigned value with no keys; users of the
        // keys go by the array.
        m.ColorKeyCot = static_cast<uint32_t>(n);
        m.dwSpecularTextureID = m.dwBumpMapTextureID = m.dwLightMapTextureID = 0xFFFFFFFFu;
        m._uvanimate = m._visanimate = m._coloranimate = false;
        if (n <= 0) continue;
        T::CheckCount(bytes, position, static_cast<uint32_t>(n), 12, "colour key");
        m.pColorKeyOfs.resize(static_cast<uint32_t>(n));
        for (auto& k : m.pColorKeyOfs) {
            // Bytes map to 0..1, so 255 gives 1.0 and 51 gives 0.2. Alpha comes first in the
            // stored order.
            k.alpha = T::getByte(bytes, position) / 255.0f;
            k.dr = T::getByte(bytes, position) / 255.0f;
            k.dg = T::getByte(bytes, position) / 255.0f;
            k.db = T::getByte(bytes, position) / 255.0f;
            k.uoffset = T::getFloat(bytes, position);
            k.voffset = T::getFloat(bytes, position);
            // The key gets the unmasked flags, whereas m.dwFlag holds the kept subset.
            k.dwBlendMode = flags;
            const XCOLORKEYDATA& first = m.pColorKeyOfs.front();
            // Exact comparison works for colours because equal bytes divide to equal floats; the
            // UV offsets are stored floats and get a tolerance instead.
            if (!m._coloranimate &&
                (k.dr != first.dr || k.dg != first.dg || k.db != first.db || k.alpha != first.alpha))
                m._coloranimate = true;
            if (!m._uvanimate && (std::fabs(k.uoffset - first.uoffset) > PRECISION ||
                                  std::fabs(k.voffset - first.voffset) > PRECISION))
                m._uvanimate = true;
        }
    }
    return true;
}

}  // namespace XFILE::Reader
