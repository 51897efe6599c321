#pragma once
// Read state of one model-file read, the feature bits and the vertex-pool records.
#include <array>
#include <cstdint>
#include <vector>

#include "model_format/KX3DMath.h"
#include "model_format/XfileTool.h"

namespace XFILE {

enum X2_FLAG : uint32_t {
    X2_FLAG_HASBBOX = 0x1,
    X2_FLAG_HASSQUENSEFRAME = 0x2,
    X2_FLAG_HASRIBBON = 0x4,
    X2_FLAG_SCALE_XYZ = 0x8,
    X2_FLAG_HASRENDERFLAG = 0x10,
    X2_FLAG_COMPRESSQUAT64 = 0x20,
    X2_FLAG_SAMPLEANIM = 0x40,
    X2_FLAG_COMPRESSQUAT48 = 0x80,
    X2_FLAG_COMPRESSSCALE48 = 0x100,
    X2_FLAG_COMPRESSTRANS48 = 0x200,
    X2_FLAG_HASMTLFLAG = 0x400,
    X2_FLAG_HASGEOFLAG = 0x800,
    X2_FLAG_VBOCREATED = 0x80000000u,
    X2_DEFAULT = 926,
};

enum X2_MASK : uint32_t { MASK_X = 0, MASK_Y = 1, MASK_Z = 16, MASK_W = 17 };

}  // namespace XFILE

namespace XFILE::Reader {

struct XUVDATA {
    float u = 0, v = 0;
};

struct XFBONEPALETTESAVE {
    uint8_t byNumBone = 0;
    std::array<uint8_t, 4> byBoneID{};
    std::array<float, 4> fWeight{};
};

struct XFACEDATA {
    std::array<uint16_t, 3> nId{};
};

}  // namespace XFILE::Reader

namespace XFILE {

class CXDATA {
public:
    static constexpr uint32_t HEAD_BASE = 0;
    static constexpr uint32_t DATA_BASE = 1000000000u;

    uint32_t m_dwVersion = 0;
    uint32_t m_dwTableSize = 0;
    uint32_t m_nNumTexture = 0, m_dwTextureSetAddr = 0;
    uint32_t m_nNumMtl = 0, m_dwMtlSetAddr = 0, m_dwMtlSetAddr_SelfIllminateEx = 0;
    uint32_t m_nNumGeoChunk = 0, m_dwGeometryAddr = 0;
    uint32_t m_nNumBone = 0, m_dwSkeletonAddr = 0;
    uint32_t m_nNumRootBone = 0, m_dwRootBoneAddr = 0;
    uint32_t m_nNumBoneGroup = 0, m_dwBoneGroupSetAddr = 0;
    uint32_t m_nNumAttachment = 0, m_dwAttachmentSetAddr = 0;
    uint32_t m_nNumRibbonEmitter = 0, m_dwRibbonEmitterSetAddr = 0, m_dwRibbonEmitterSetAddrVer6Ex = 0;
    uint32_t m_nNumParticleEmitter = 0, m_dwParticleEmitterSetAddr = 0;
    uint32_t m_nNumAction = 0, m_dwActionListAddr = 0;
    uint32_t m_dwBObjAddr = 0, m_dwBObj2Addr = 0;
    uint32_t m_dwCfgAddr = 0, m_dwCfgSize = 0, m_dwDescAddr = 0;

    uint32_t m_uX2Flags = 0;
    uint32_t m_nNumFrame = 0;
    std::vector<int32_t> m_lstSampleFrames;
    bool m_hasSampleFrames = false;  // the list exists (the file has X2_FLAG_SAMPLEANIM)
    std::vector<std::vector<int32_t>> m_lstActionFrameList;
    uint32_t m_iReadFrame = 0;
    uint32_t m_nSampleRate = 0;

    std::vector<Reader::KX3D_Vector3> posDatas, nrmDatas;
    std::vector<Reader::XUVDATA> uvDatas;
    std::vector<uint32_t> colorDatas;
    std::vector<Reader::XFBONEPALETTESAVE> saveDatas;
    std::vector<Reader::XFACEDATA> m_vIndices;

    // The two inflated blocks of the table container; empty when absent.
    std::vector<uint8_t> Headbuffer, Databuffer;

    CXDATA() { clear(); }
    void clear();

    bool HasFlag(uint32_t flag) const { return (m_uX2Flags & flag) != 0; }

    // Table container addresses: below DATA_BASE an offset into the head block, else into the
    // data block. Reads outside the block raise XFileReadError.
    const std::vector<uint8_t>& GetBuffer(uint32_t address) const {
        return address < DATA_BASE ? Headbuffer : Databuffer;
    }
    static uint32_t getdwAddr(uint32_t address) {
        return address < DATA_BASE ? address : address - DATA_BASE;
    }
    bool getUInt32(uint32_t address, uint32_t& value) const;
    // Copies `count` bytes; false (copying nothing) when the range is not inside the block.
    bool CopyToBuffer(uint8_t* destination, uint32_t address, uint32_t count) const;
};

}  // namespace XFILE
