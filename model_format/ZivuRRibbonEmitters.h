/*
 * Describes ribbon emitters as plain data: settings that come from a model file sit beside the
 * state of the edges alive at run time. An emitter groups its settings in separate structs and
 * adds fixed arrays of 32 edges and control points, a count and the last times it worked. The
 * container keeps emitters by value in one vector and declares two readers, one for a byte stream
 * with a shared read position and one for a table container.
 */
#pragma once
// Ribbon emitters of effect models: trails of quads spawned along a line fixed to a bone.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "model_format/XData.h"
#include "model_format/ZivuRGeometry.h"

namespace XFILE::Reader {

class CVornMdx;
class CZivuRBone;

// The values are single bits, so several can share one byte: offset plus rotate is 1 + 4 = 5.
enum eRibbon_RandomType : uint8_t {
    RIBBONRANDOM_OFFSET = 1,
    RIBBONRANDOM_SCALE = 2,
    RIBBONRANDOM_ROTATE = 4,
    RIBBONRANDOM_RGB = 8,
    RIBBONRANDOM_ALPHA = 16,
};

struct XRIBBONEMITTERDATASETTING {
    std::array<KX3D_Vector3, 2> vLines{};
    // Starts as 80 NUL characters, so size() is 80 and empty() is false even before a name is set.
    std::string szParentBonename = std::string(80, '\0');
    int32_t nParentBoneId = 0;
    int32_t nTextureId = 0;
    uint32_t dwEdgePerSec = 0, dwEdgeLifeSec = 0, dwBlendMode = 0;
};

struct XRIBBONEMITTERDATA {
    std::string szBindPartName = std::string(80, '\0');
    int32_t nMaxEdgeCount = 0;
    XRIBBONEMITTERDATASETTING setting;
};

struct XRIBBONEMITTERDATAVER6EX {
    uint32_t dwVertexColor = 0xFFFFFF;
    uint32_t dwVertexAlpha = 0xFF;
};

struct XRIBBONKEYFRAMEDATA {
    KX3D_Vector3 m_v3Offset, m_v3Scale, m_v3Rotate;
    std::array<float, 4> m_v3RGB{};  // r, g, b, a, each 0..1
    float m_fTimePoint = 0;
};

struct XRIBBONEMITTERDATAVER7EX {
    uint32_t dwNodeNum = 0;
    std::array<KX3D_Vector3, 8> lstRibbonInitialNodes{};
    std::vector<XRIBBONKEYFRAMEDATA> lstKeyFrames;  // empty when absent
};

struct RIBBONEXTRADATA {
    KX3D_Vector3 v3RandomOffsetMin, v3RandomOffsetMax, v3RandomScaleMin, v3RandomScaleMax;
    KX3D_Vector3 v3RandomRotateMin, v3RandomRotateMax, v3RandomRGBMin, v3RandomRGBMax;
    float fRandomAlphaMin = 0, fRandomAlphaMax = 0, fMaxEdgeLength = 0, fElementStrideU = 0, fAnimU = 0,
          fUVRotate = 0;
    uint8_t uElementType = 0, uUpdateType = 0, uUVMode = 0;
    bool bIsEdgeFollow = false, bIsEdgeGroupSeperate = false, bIsEdgeClose = false, bRenderOutScreen = false;
    uint8_t uRandomType = 0;
    uint8_t uMaxEdgeNumPerGroup = 0, uExtraEdgeCount = 0;
};

// One live edge (run-time state).
struct KX3D_Mdx2RibbonEdge {
    uint32_t dwBornTime = 0;
    bool bStart = false;
    uint32_t dwStartTime = 0, dwLife = 0;
    float fU = 0;
    std::array<KX3D_Vector3, 2> vPoint{};
    int32_t iNum = 0;
};

class CZivuRRibbonEmitter {
public:
    static constexpr uint32_t kRecordSize = 512;  // the packed record of ".x2" files
    // Equals the fields of a key frame: three vectors (36 bytes), four colour floats (16) and the
    // time (4).
    static constexpr uint32_t kKeyFrameSize = 56;

    XRIBBONEMITTERDATA m_data;
    XRIBBONEMITTERDATAVER6EX m_ver6data;
    int32_t nEdgeCount = 0;
    std::array<KX3D_Mdx2RibbonEdge, 32> edges{};
    std::array<KX3D_Vector3, 32> ControlPoints0{}, ControlPoints1{};
    eMaterialType m_MaterialType = EMATERIALTYPE_NORMAL;
    int32_t nLastFrameID = 0;
    // Plain pointers without ownership: copying an emitter copies the addresses, and destroying it
    // frees neither target.
    CVornMdx* pParentMdx = nullptr;
    const CZivuRBone* pParentBone = nullptr;
    uint32_t dwLastGenEdgeTime = 0, dwLastUpdateTime = 0;
    XRIBBONEMITTERDATAVER7EX m_ver7data;
    RIBBONEXTRADATA extradata;
};

class CZivuRRibbonEmitters {
public:
    CVornMdx* pSrcMdx = nullptr;
    std::vector<CZivuRRibbonEmitter> vectorRibbonEmitter;

    bool ReadFromXFile(XBytes bytes, uint32_t& position, CXDATA& state);
    bool ReadFromXFile(CXDATA& state);  // table container
};

}  // namespace XFILE::Reader
