/*
 * Defines the material records and the reader that fills them. CZivuRMaterials owns a vector of
 * XMTLDATA, each of which owns its colour keys and dissolve thresholds. A read from bytes sets the
 * basic fields and the animation marks, and leaves the cartoon, dissolve and ambient fields at
 * their zero defaults.
 */
#pragma once
// Materials of a model: texture reference, render flags, tiling, scrolling and colour keys. The
// position in the array is the material id geometry chunks use.
#include <cstdint>
#include <vector>

#include "model_format/XData.h"

namespace XFILE::Reader {

enum ETXBMdx2RenderFlag : uint32_t {
    KX3D_MDX2_SPECULARENABLE = 0x1000,
    KX3D_MDX2_SORTBYFARZ = 0x2000,
    KX3D_MDX2_ALPHABLEND = 0x4000,
    KX3D_MDX2_ALPHATEST = 0x8000,
    KX3D_MDX2_TWOSIDED = 0x10000,
    KX3D_MDX2_BLEND = 0x20000,
    KX3D_MDX2_ADD = 0x40000,
    KX3D_MDX2_MODULATE = 0x80000,
    KX3D_MDX2_MODULATE2X = 0x100000,
    KX3D_MDX2_MODULATE4X = 0x200000,
    KX3D_MDX2_ALPHAKEY = 0x400000,
    KX3D_MDX2_UNSHADED = 0x800000,
    KX3D_MDX2_UNFOGGED = 0x1000000,
    KX3D_MDX2_ZWRITEENABLE = 0x2000000,
    KX3D_MDX2_UVCLAMP = 0x4000000,
};

// Sixteen four-byte members. The byte reader fills the dr, dg, db, alpha, offset and blend fields;
// the rest stay 0.
struct XCOLORKEYDATA {
    float dr = 0, dg = 0, db = 0;
    float ar = 0, ag = 0, ab = 0;
    float sr = 0, sg = 0, sb = 0;
    float alpha = 0, shinstr = 0, selfillum = 0;
    float uoffset = 0, voffset = 0;
    uint32_t dwBlendMode = 0;
    float reserved = 0;
    void init() { *this = XCOLORKEYDATA{}; }
};

struct XMTLDATA {
    uint32_t dwFlag = 0;
    // The default 0 is also a possible index, so it does not mark a missing texture.
    uint32_t dwTextureID = 0;
    uint32_t dwSpecularTextureID = 0;
    uint32_t dwBumpMapTextureID = 0;
    uint32_t dwLightMapTextureID = 0;
    float fBumpMapAmount = 0;
    int32_t nUTile = 0, nVTile = 0;
    int32_t nStartFrame = 0;
    float fPlaybackRate = 0;
    float fUSpeed = 0, fVSpeed = 0;
    // May disagree with the size of pColorKeyOfs, so loop over the vector.
    uint32_t ColorKeyCot = 0;
    std::vector<XCOLORKEYDATA> pColorKeyOfs;  // empty when absent
    bool _uvanimate = false;
    bool _visanimate = false;
    bool _coloranimate = false;
    KX3D_Vector3 cAmbientColor, cShadowColor;
    float fAmbientIntensity = 0, fShadowThreshold = 0, fSpecularSmoothness = 0;
    uint32_t dwCartoonSpecTextureID = 0, dwCartoonShadowTextureID = 0;
    bool bDissolve = false;
    int32_t nDissolveTextureID = 0;
    uint32_t dwDissolveColor = 0, dwDissolveEdgeColor = 0;
    std::vector<float> pDissolveThresholdKeyofs;  // empty when absent
};

class CZivuRMaterials {
public:
    // Separate bits that can be combined: 5 means a bump map and a light map.
    static constexpr uint32_t XFMTL_HAS_BUMPMAP = 1;
    static constexpr uint32_t XFMTL_HAS_SPECULARMAP = 2;
    static constexpr uint32_t XFMTL_HAS_LIGHTMAP = 4;
    static constexpr uint32_t XFMTL_HAS_CARTOONMAP = 8;
    static constexpr uint32_t XFMTL_HAS_DISSOLVEMAP = 16;
    // Largest UV offset difference from the first key that still counts as no movement.
    static constexpr float PRECISION = 0.000001f;
    // The render flags the ".x2" form keeps.
    static constexpr uint32_t kX2KeptFlags =
        KX3D_MDX2_ALPHABLEND | KX3D_MDX2_ALPHATEST | KX3D_MDX2_TWOSIDED | KX3D_MDX2_ADD | KX3D_MDX2_UVCLAMP;

    // Order matters: inserting or removing an entry shifts the ids of those after it.
    std::vector<XMTLDATA> vMtlData;

    bool ReadFromXFile(XBytes bytes, uint32_t& position, CXDATA& state);
    bool ReadFromXFile(CXDATA& state);  // table container
};

}  // namespace XFILE::Reader
