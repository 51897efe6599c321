/*
 * Resets the load state and copies raw bytes out of the block an address selects; getUInt32 goes
 * through CopyToBuffer, so both share one bounds check.
 */
#include "model_format/XData.h"

#include <algorithm>
#include <cstring>

namespace XFILE {

void CXDATA::clear() {
    m_dwVersion = m_dwTableSize = 0;
    m_nNumTexture = m_dwTextureSetAddr = 0;
    m_nNumMtl = m_dwMtlSetAddr = m_dwMtlSetAddr_SelfIllminateEx = 0;
    m_nNumGeoChunk = m_dwGeometryAddr = 0;
    m_nNumBone = m_dwSkeletonAddr = 0;
    m_nNumRootBone = m_dwRootBoneAddr = 0;
    m_nNumBoneGroup = m_dwBoneGroupSetAddr = 0;
    m_nNumAttachment = m_dwAttachmentSetAddr = 0;
    m_nNumRibbonEmitter = m_dwRibbonEmitterSetAddr = m_dwRibbonEmitterSetAddrVer6Ex = 0;
    m_nNumParticleEmitter = m_dwParticleEmitterSetAddr = 0;
    m_nNumAction = m_dwActionListAddr = 0;
    m_dwBObjAddr = m_dwBObj2Addr = 0;
    m_dwCfgAddr = m_dwCfgSize = m_dwDescAddr = 0;
    // The two buffers are overwritten with zeros but keep their size, unlike the lists below, so
    // they are not empty afterwards.
    std::fill(Headbuffer.begin(), Headbuffer.end(), 0);
    std::fill(Databuffer.begin(), Databuffer.end(), 0);
    m_uX2Flags = 0;
    m_nNumFrame = 0;
    m_lstSampleFrames.clear();
    m_hasSampleFrames = false;
    m_lstActionFrameList.clear();
    m_iReadFrame = 0;
    m_nSampleRate = 0;
    posDatas.clear();
    nrmDatas.clear();
    uvDatas.clear();
    colorDatas.clear();
    saveDatas.clear();
    m_vIndices.clear();
}

bool CXDATA::getUInt32(uint32_t address, uint32_t& value) const {
    uint8_t b[4];
    if (!CopyToBuffer(b, address, 4)) return false;
    value = CXfileTool::byteArray2UInt32(b, 4);
    return true;
}

bool CXDATA::CopyToBuffer(uint8_t* destination, uint32_t address, uint32_t count) const {
    const auto& block = GetBuffer(address);
    uint64_t off = getdwAddr(address);
    // Comparing count with what is left cannot wrap, as the offset is tested first: in a block of
    // 100, offset 98 leaves 2, so 4 bytes are refused and the destination stays untouched.
    if (off > block.size() || count > block.size() - off) return false;
    if (count) std::memcpy(destination, block.data() + off, count);
    return true;
}

}  // namespace XFILE
