/*
 * Reads ribbon emitters, each a fixed-size record that may be followed by a block of key frames.
 * Stored fields are spread over several structures: general settings, version 6 colours, version 7
 * nodes and key frames, and the extra random and UV data. The extra data and the version 7 part
 * are cleared before they are filled. As the position only moves forward, unused fields are
 * skipped by their exact size to keep later ones aligned.
 */
#include "model_format/ZivuRRibbonEmitters.h"

namespace XFILE::Reader {
namespace {
using T = CXfileTool;
}  // namespace

bool CZivuRRibbonEmitters::ReadFromXFile(XBytes bytes, uint32_t& position, CXDATA& state) {
    // The 8 extra bytes are the leading head and u32; key frames are not counted because an
    // emitter may have none.
    T::CheckCount(bytes, position, state.m_nNumRibbonEmitter, 8 + CZivuRRibbonEmitter::kRecordSize,
                  "ribbon emitter");
    vectorRibbonEmitter.resize(state.m_nNumRibbonEmitter);
    for (auto& em : vectorRibbonEmitter) {
        T::skip(bytes, position, 8);  // head and a u32, not used
        // Asks for the whole record at once, before its first field is taken.
        T::Require(bytes, position, CZivuRRibbonEmitter::kRecordSize);
        T::skip(bytes, position, 80);  // szName, not kept
        em.m_data.setting.szParentBonename = T::getBytes(bytes, position, 80);
        em.m_data.szBindPartName = T::getBytes(bytes, position, 80);
        auto& s = em.m_data.setting;
        s.nParentBoneId = T::getInt32(bytes, position);
        s.nTextureId = T::getInt32(bytes, position);
        s.dwEdgePerSec = T::getUInt32(bytes, position);
        s.dwEdgeLifeSec = T::getUInt32(bytes, position);
        s.dwBlendMode = T::getUInt32(bytes, position);
        em.m_ver6data.dwVertexColor = T::getUInt32(bytes, position);
        em.m_ver6data.dwVertexAlpha = T::getUInt32(bytes, position);
        em.m_data.nMaxEdgeCount = T::getInt32(bytes, position);
        // Must come before the node count and key frames are stored, as it would wipe them; it
        // also drops key frames from an earlier read.
        em.m_ver7data = {};
        em.m_ver7data.dwNodeNum = T::getUInt32(bytes, position);
        // Covers every slot of the array whatever dwNodeNum says, because the slots take up space
        // in the record even when unused.
        for (auto& n : em.m_ver7data.lstRibbonInitialNodes) T::getXYZ(bytes, position, n);
        // The first two nodes are copied here as the ribbon's line, so a later change to the nodes
        // does not reach vLines.
        s.vLines = {em.m_ver7data.lstRibbonInitialNodes[0], em.m_ver7data.lstRibbonInitialNodes[1]};
        RIBBONEXTRADATA& x = em.extradata;
        x = {};
        // The list order is the stored order, min before max for each property; reordering it
        // would swap values without any error.
        for (KX3D_Vector3* v :
             {&x.v3RandomOffsetMin, &x.v3RandomOffsetMax, &x.v3RandomScaleMin, &x.v3RandomScaleMax,
              &x.v3RandomRotateMin, &x.v3RandomRotateMax, &x.v3RandomRGBMin, &x.v3RandomRGBMax})
            T::getXYZ(bytes, position, *v);
        for (float* f : {&x.fRandomAlphaMin, &x.fRandomAlphaMax, &x.fMaxEdgeLength, &x.fElementStrideU,
                         &x.fAnimU, &x.fUVRotate})
            *f = T::getFloat(bytes, position);
        x.uElementType = T::getByte(bytes, position);
        x.uUpdateType = T::getByte(bytes, position);
        x.uUVMode = T::getByte(bytes, position);
        x.bIsEdgeFollow = T::getBool(bytes, position);
        x.bIsEdgeGroupSeperate = T::getBool(bytes, position);
        x.bIsEdgeClose = T::getBool(bytes, position);
        x.bRenderOutScreen = T::getBool(bytes, position);
        x.uRandomType = T::getByte(bytes, position);
        x.uMaxEdgeNumPerGroup = T::getByte(bytes, position);
        x.uExtraEdgeCount = T::getByte(bytes, position);
        // Ten one-byte fields come before this, and 10 + 2 = 12 brings the next integer back to a
        // four-byte boundary.
        T::skip(bytes, position, 2);  // padding
        const int32_t keyFrames = T::getInt32(bytes, position);
        T::getUInt32(bytes, position);  // dwKeyFramesAddr, not used
        // The 8-byte head exists just when there are key frames. Zero and negative counts leave
        // the list empty, and the next emitter follows directly.
        if (keyFrames > 0) {
            T::skip(bytes, position, 8);  // head and a u32, not used
            T::CheckCount(bytes, position, static_cast<uint32_t>(keyFrames),
                          CZivuRRibbonEmitter::kKeyFrameSize, "ribbon key frame");
            em.m_ver7data.lstKeyFrames.resize(static_cast<uint32_t>(keyFrames));
            for (auto& k : em.m_ver7data.lstKeyFrames) {
                T::getXYZ(bytes, position, k.m_v3Offset);
                T::getXYZ(bytes, position, k.m_v3Scale);
                T::getXYZ(bytes, position, k.m_v3Rotate);
                // Colours are floats on a 0..255 scale here, so 127.5 becomes 0.5. The fourth
                // component is kept as stored, without the division.
                k.m_v3RGB[0] = T::getFloat(bytes, position) / 255.0f;
                k.m_v3RGB[1] = T::getFloat(bytes, position) / 255.0f;
                k.m_v3RGB[2] = T::getFloat(bytes, position) / 255.0f;
                k.m_v3RGB[3] = T::getFloat(bytes, position);
                k.m_fTimePoint = T::getFloat(bytes, position);
            }
        }
    }
    return true;
}

}  // namespace XFILE::Reader
