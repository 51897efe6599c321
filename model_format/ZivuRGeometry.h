/*
 * Holds the in-memory form of a model's geometry. A CZivuRGeometry owns lists of chunks, and a
 * chunk pairs its raw mesh arrays in XGEOCHUNKDATA with render choices (material, motion,
 * geometry, shader, order) taken from the enums here. One read overload takes a byte span and a
 * position passed by reference, the other works from the shared CXDATA state alone. The vectors
 * own their contents, so copying a chunk copies its whole mesh, while the CVornMdx pointers are
 * copied as plain addresses.
 */
#pragma once
// Geometry chunks: the drawable parts of a model, each with its own copy of the vertex and
// triangle ranges it uses, bone indices turned into skeleton bone ids.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "model_format/XData.h"

namespace XFILE::Reader {

// A forward declaration is enough because this header uses CVornMdx through pointers and a
// reference; code that reaches into the model needs its full definition.
class CVornMdx;

enum XGEO_TYPE : uint32_t {
    XGEO_NORMAL_MESH = 0x1,
    XGEO_BILLBOARD = 0x2,
    XGEO_LASER = 0x4,
    XGEO_DECAL = 0x8,
    XGEO_FLOOR = 0x10,
    XGEO_COLLISION = 0x20,
    XGEO_ALPHA_MESH = 0x40,
    XGEO_LIGHT_MAP = 0x80,
    XGEO_BOUND_MESH = 0x100,
    XGEO_BBOXEX = 0x200,
    XGEO_CLOSEOBJ = 0x400,
    // Not a bit of its own: 0x401 is one above XGEO_CLOSEOBJ and equals XGEO_CLOSEOBJ |
    // XGEO_NORMAL_MESH, so masking a type with it would match both of those.
    XGEO_MAX = 0x401,
};

enum XGEO_FLAG : uint32_t {
    XGEO_FLAG_ALWAYSELOOKATCAMERA = 0x1,
    XGEO_FLAG_ALWAYSESTAND = 0x2,
    XGEO_FLAG_VERTICALGROUND = 0x4,
    XGEO_FLAG_LIGHTDISABLE = 0x8,
    XGEO_FLAG_ADDONE = 0x10,
    XGEO_FLAG_CLAMP = 0x20,
    XGEO_FLAG_APERTURE = 0x40,
    XGEO_FLAG_HEADLIGHTCASTERDISABLE = 0x80,
    XGEO_FLAG_SHADOWCASTER_ENABLE = 0x100,
    XGEO_FLAG_USEDBYUE4SCENE = 0x200,
};

enum RENDERFLAG_TYPE : uint32_t {
    RENDERFLAG_NRECEIVESHADOW = 0x1,
    RENDERFLAG_NLIGHT = 0x2,
    RENDERFLAG_SHADOWCAP = 0x4,
    RENDERFLAG_SHADOWCACHE = 0x8,
    RENDERFLAG_DEPTHFIRST = 0x10,
    RENDERFLAG_VSPECULAR = 0x20,
    RENDERFLAG_PSPECULAR = 0x40,
    RENDERFLAG_ALPHATEST = 0x80,
    RENDERFLAG_FIXEDSCALE = 0x100,
    RENDERFLAG_ADDMODE = 0x200,
    RENDERFLAG_RROTATION = 0x400,
    RENDERFLAG_NMIST = 0x800,
};

enum eMaterialType : uint32_t {
    EMATERIALTYPE_NORMAL = 0,
    EMATERIALTYPE_EMISSIVE = 1,
    EMATERIALTYPE_EREFLECTION = 2,
    EMATERIALTYPE_PREFLECTION = 3,
    EMATERIALTYPE_REFRACTION = 4,
    EMATERIALTYPE_COLOR = 5,
    EMATERIALTYPE_LIGHTMAP = 6,
    EMATERIALTYPE_TEXTURE = 7,
    EMATERIALTYPE_AIRWALL = 8,
    EMATERIALTYPE_UNKNOW = 9,
};

enum eMotionType : uint32_t {
    EMOTIONTYPE_NORMAL = 0,
    EMOTIONTYPE_NOISE = 1,
    EMOTIONTYPE_MOFFSET = 2,
    EMOTIONTYPE_VOFFSET = 3,
    EMOTIONTYPE_TEST = 4,
    EMOTIONTYPE_PERFRAME = 5,
    EMOTIONTYPE_RANDOMFRAME = 6,
    EMOTIONTYPE_UNKNOW = 7,
};

enum eGeometryType : uint32_t {
    EGEOMETRYTYPE_NORMAL = 0,
    EGEOMETRYTYPE_PROJECT = 1,
    EGEOMETRYTYPE_CLOTH = 2,
    EGEOMETRYTYPE_TERRAIN = 3,
    EGEOMETRYTYPE_ONFLOOR = 4,
    EGEOMETRYTYPE_UNKNOW = 5,
};

enum eRenderStyle : uint32_t { ERENDERSTYLE_NORMAL = 0, ERENDERSTYLE_GROUP = 1 };
// The names count from 1 and the values from 0, so ERENDERORDER_3 is held as 2.
enum eRenderOrder : uint32_t {
    ERENDERORDER_1 = 0,
    ERENDERORDER_2 = 1,
    ERENDERORDER_3 = 2,
    ERENDERORDER_4 = 3,
    ERENDERORDER_5 = 4,
};
enum eVertexShaderType : uint32_t { VSTYPE_NONE = 0, VSTYPE_SKINMESH = 1, VSTYPE_UNKNOWN = 2 };
enum ePixelShaderType : uint32_t { PSTYPE_NONE = 0, PSTYPE_UNKNOWN = 1 };
enum eChunkType : uint32_t { ECHUNKTYPE_NORMAL = 0, ECHUNKTYPE_POST = 1, ECHUNKTYPE_COUNT = 2 };
enum eRenderPass : uint32_t {
    ERENDERPASS_NORMAL = 0,
    ERENDERPASS_REFLECTION = 1,
    ERENDERPASS_SHADOW = 2,
    ERENDERPASS_POSTPROCESS = 3,
    ERENDERPASS_STENCIL = 4,
    ERENDERPASS_COLOR = 5,
    ERENDERPASS_SILHOUETTE = 6,
    ERENDERPASS_CHAR_NORMAL = 7,
    ERENDERPASS_ONFLOOR = 8,
    ERENDERPASS_TERRAIN_CLOUD = 9,
    ERENDERPASS_COUNT = 10,
};
// Each value is 1 shifted by the eRenderPass value of the matching name: ERENDERPASS_SHADOW is 2,
// so its bit is 1 << 2 = 4. The passes from ERENDERPASS_STENCIL on have no named bit here.
enum eERENDERFLAGType : uint32_t {
    ERENDERFLAG_INNORMAL = 1,
    ERENDERFLAG_INREFLECTION = 2,
    ERENDERFLAG_INSHADOW = 4,
    ERENDERFLAG_INPOSTPROCESS = 8,
};
// A numbering separate from XGEO_FLAG. 0x100 marks the UE4 scene bit here but
// XGEO_FLAG_SHADOWCASTER_ENABLE there, where the UE4 bit is 0x200, so flags must be translated bit
// by bit and not copied across.
enum XFGEOCHUNKSAVE_TYPE : uint32_t {
    XFGEOCHUNKSAVE_COMPRESSED_VERTEX = 0x1,
    XFGEOCHUNKSAVE_COMPRESSED_NORMAL = 0x2,
    XFGEOCHUNKSAVE_COMPRESSED_ROTATION = 0x4,
    XFGEOCHUNKSAVE_COMPRESSED_UV = 0x8,
    XFGEOCHUNKSAVE_COMPRESSED_VERTCOLOR = 0x10,
    XFGEOCHUNKSAVE_COMPRESSED_INDICES = 0x20,
    XFGEOCHUNKSAVE_ENABLE_BONE_PALETTE = 0x40,
    XFGEOCHUNKSAVE_ENABLE_UV2 = 0x80,
    XFGEOCHUNKSAVE_USEDBYUE4SCENE = 0x100,  // stored under the flag name XGEO_FLAG_USEDBYUE4SCENE
};

struct XVSDATA {
    eVertexShaderType type = VSTYPE_NONE;
};
struct XPSDATA {
    ePixelShaderType type = PSTYPE_NONE;
};
struct XSHADERDATA {
    XVSDATA vs;
    XPSDATA ps;
};

struct D3DCOLORVALUE {
    float r = 0, g = 0, b = 0, a = 0;
};
// Same member order as the Direct3D 9 struct of this name, 17 floats in all, but declared inside
// this namespace and zeroed by default, alpha included.
struct D3DMATERIAL9 {
    D3DCOLORVALUE Diffuse, Ambient, Specular, Emissive;
    float Power = 0;
};

struct XLINEDATA {
    std::vector<uint32_t> VertexIndex, FaceIndex;
};
struct Vec4 {
    float x = 0, y = 0, z = 0, w = 0;
};
struct JointWeight {
    float weight = 0;
    int32_t jointMatOffset = 0;
    int32_t nextVertexOffset = 0;
};

// The Cot counts are plain fields beside the arrays, and nothing in the struct keeps the two in
// step. Code that resizes an array has to update its count as well.
struct XGEOCHUNKDATA {
    std::string szGeoName;
    int32_t bEnableBonePalette = 0;
    uint32_t dwGeoChunkID = 0;
    uint32_t dwMtlID = 0;
    uint32_t dwType = 0;
    uint32_t dwFlag = 0;
    uint32_t dwVisibleCtrlBoneId = 0;
    int32_t bSingleBoneInfl = 0;
    uint32_t VerticesCot = 0;
    std::vector<KX3D_Vector3> pVerticesOfs;
    uint32_t IndicesCot = 0;
    std::vector<XFACEDATA> pIndicesOfs;
    uint32_t NormalsCot = 0;
    std::vector<KX3D_Vector3> pNormalsOfs;
    uint32_t NormalPointsCot = 0;
    std::vector<KX3D_Vector3> pNormalPointsOfs;
    uint32_t UVCot = 0;
    // The outer array is fixed at two UV sets; a set that was not filled is an empty vector, so
    // check its size before indexing by vertex.
    std::array<std::vector<XUVDATA>, 2> pUVOfs;
    uint32_t BoneGroupIndicesCot = 0;
    std::vector<uint8_t> pBoneGroupIndicesOfs;
    uint32_t VerticesColorCot = 0;
    std::vector<uint32_t> pVerticesColorOfs;
    std::vector<XFBONEPALETTESAVE> pBoneInfl;
    uint32_t uLineCot = 0;
    std::vector<XLINEDATA> pLinesOfs;
    bool bComputeLineCount = false;
    std::string strScript;
    std::array<std::vector<Vec4>, 2> m_pWeightVertex;
    std::vector<JointWeight> m_pJointWeight;
};

class CZivuRGeoChunk {
public:
    XGEOCHUNKDATA m_data;
    // 1023 sets bits 0 to 9 of the first mask; 8 sets bit 3 alone in the second.
    std::array<uint32_t, 2> m_uRenderFlag{1023, 8};
    eMaterialType m_MaterialType = EMATERIALTYPE_NORMAL;
    eMotionType m_MotionType = EMOTIONTYPE_NORMAL;
    eGeometryType m_GeometryType = EGEOMETRYTYPE_NORMAL;
    eRenderStyle m_RenderStyle = ERENDERSTYLE_NORMAL;
    eRenderOrder m_RenderOrder = ERENDERORDER_3;
    XSHADERDATA m_ShaderData;
    std::vector<D3DXVECTOR3> m_vControlPoints;
    int32_t m_iStartTime = 0;
    bool m_bGeoVisable = false;
    float m_fRotation = 0;
    int32_t m_nChunkID = 0;
    // Neither model pointer is deleted by this class, so the model has to outlive any use of them
    // through the chunk.
    CVornMdx* m_pSrcMdx = nullptr;
    CVornMdx* m_pNowMdx = nullptr;
    D3DMATERIAL9 m_Material;
    uint32_t m_uIndexBufferIndex = 0;
    uint32_t m_pRenderCorlor = 0;
    uint8_t m_uModelLodLevel = 0;
    float m_tileUCount = 0, m_tileVCount = 0;
    std::array<D3DXVECTOR4, 2> m_vec4Scale{}, m_vec4Add{};
    uint32_t m_uLightmapIdx = 0;
    std::string name;  // ASCII text of the chunk name
};

class CZivuRGeometry {
public:
    // Braces with 2 give two empty chunk lists here, as many as ECHUNKTYPE_COUNT, because an int
    // does not convert implicitly to a vector. With an element type that takes an int, the same
    // form would give one element of value 2.
    std::vector<std::vector<CZivuRGeoChunk>> vChunk{2};
    CVornMdx* pSrcMdx = nullptr;
    // Sixteen-bit entries can address vertices 0 to 65535 at most.
    std::vector<uint16_t> m_pIndex;
    uint32_t m_uIndexBufferIndex = 0;
    uint32_t m_uFaceCount = 0;

    bool ReadFromXFile(XBytes bytes, uint32_t& position, CXDATA& state, const CVornMdx& model);
    bool ReadFromXFile(CXDATA& state);  // table container
};

}  // namespace XFILE::Reader
