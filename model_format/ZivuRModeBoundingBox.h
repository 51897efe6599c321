#pragma once
// The model's extent; always present after a ".x2" read.
#include "model_format/XData.h"

namespace XFILE::Reader {

class CZivuRModeBoundingBox {
public:
    bool m_bHasBBox2 = false;
    float m_npBBoxWidth = 0;
    float m_npBBoxLength = 0;
    float m_npBBoxHeight = 0;
    float m_npBBoxLift = 0;
    float m_BodyRadius = 0;
    KX3D_Vector3 m_vBBoxMax;
    KX3D_Vector3 m_vBBoxMin;

    bool ReadFromXFile(XBytes bytes, uint32_t& position, CXDATA& state);
    bool ReadFromXFile(CXDATA& state);  // table container
};

}  // namespace XFILE::Reader
