// Section readers of the table container: fixed-layout records fetched by address from the two
// inflated blocks. Every read is checked against its block.
#include <algorithm>
#include <cmath>

#include "model_format/DataChunkLoader.h"
#include "model_format/SafeNumeric.h"
#include "model_format/TableContainerRecords.h"
#include "model_format/VornMdx.h"

namespace XFILE::Reader {
namespace {

using T = CXfileTool;
using TableRecords::Rec;
using TableRecords::ScriptAt;
using TableRecords::TextAt;

KX3D_Matrix Matrix(Rec& r) {
    KX3D_Matrix m;
    for (float& v : m.m) v = r.f32();
    return m;
}

// Reads the settings inline from the caller's cursor, so the place and width of each read fixes
// where the next field starts. A field added, dropped or moved here shifts everything after it,
// including what CZivuRParticleEmitters::ReadFromXFile reads next. The caller has already checked
// room for the whole record.
void ReadSetting(Rec& r, XPARTICLEEMITTERDATASETTINGEX& s) {
    s.dwFlag = r.u32();
    s.szName = r.bytes(80);
    s.nParentBoneId = r.i32();
    s.vPivot = r.vec();
    s.nCount = r.i32();
    s.fSpeed = r.f32();
    s.fVariation = r.f32();
    s.fConeAngle = r.f32();
    s.fGravity = r.f32();
    s.fLifeSpan = r.f32();
    s.fEmissionRate = r.f32();
    s.fWidth = r.f32();
    s.fHeight = r.f32();
    s.dwBlendMode = r.u32();
    s.nRow = r.i32();
    s.nCol = r.i32();
    s.dwPart = r.u32();
    s.fTailLength = r.f32();
    s.fMiddleTime = r.f32();
    for (auto& v : s.nSegmentColor) v = r.i32();
    for (auto& v : s.nAlpha) v = r.i32();
    for (auto& v : s.fParticleScaling) v = r.f32();
    s.dwUVAnimFps = r.u32();
    for (auto* a :
         {&s.dwLifeSpanHeadUVAnim, &s.dwDecayHeadUVAnim, &s.dwLifeSpanTailUVAnim, &s.dwDecayTailUVAnim})
        for (auto& v : *a) v = r.u32();
    s.nTextureId = r.i32();
    s.nPriorityPlane = r.i32();
    s.vPlaneNormal = r.vec();
    s.vPlaneXAxis = r.vec();
    s.vPlaneYAxis = r.vec();
    s.vRotateVec = r.vec();
    s.vRotateVel = r.vec();
    // The pairs of the first array all come before those of the second, each as min and then max.
    for (auto* a : {&s.RotateVecMinMax, &s.RotateVelMinMax})
        for (auto& mm : *a) {
            mm.min = r.f32();
            mm.max = r.f32();
        }
    s.bRandomRotateVe = r.u32();
    s.fTailStartLength = r.f32();
    s.fTailSpeed = r.f32();
    s.iTailMode = r.i32();
    s.bRandomScale = r.u32();
    s.fRandomScaleBegin = r.f32();
    s.fRandomScaleEnd = r.f32();
}

}  // namespace

// Fills two parallel arrays, so TextureAddrArray[i] and TexNameArray[i] describe the same texture.
// A count above MDX_TEXTURE_NUM_MAX answers false before anything is read or resized, while a
// block that is too short raises instead.
bool CZivuRTextures::ReadFromXFile(CXDATA& state) {
    if (state.m_nNumTexture > MDX_TEXTURE_NUM_MAX) return false;
    Rec r(state, state.m_dwTextureSetAddr);
    // Checks room for all the 8-byte records before the resizes, so a count the block cannot hold
    // raises before memory is reserved for it. Ten textures need 80 bytes from the set address.
    r.Need(state.m_nNumTexture, 8, "texture record");
    TextureAddrArray.resize(state.m_nNumTexture);
    TexNameArray.resize(state.m_nNumTexture);
    for (uint32_t i = 0; i < state.m_nNumTexture; ++i) {
        TextureAddrArray[i].dwDataChunkAddr = r.u32();
        TextureAddrArray[i].dwBitmapNameAddr = r.u32();
        TexNameArray[i].szTexName = TextAt(state, TextureAddrArray[i].dwBitmapNameAddr);
    }
    return true;
}

// Walks the 48-byte records with r and follows the addresses in them with separate cursors, so r
// stays at the next field. Colour keys have to be loaded first, because the self-illumination and
// dissolve tables carry no count of their own and are sized by pColorKeyOfs.
bool CZivuRMaterials::ReadFromXFile(CXDATA& state) {
    Rec r(state, state.m_dwMtlSetAddr);
    r.Need(state.m_nNumMtl, 48, "material record");
    vMtlData.resize(state.m_nNumMtl);
    for (uint32_t i = 0; i < state.m_nNumMtl; ++i) {
        XMTLDATA& m = vMtlData[i];
        const uint32_t extAddr = r.u32();
        r.u32();  // dwSaveFlag
        m.dwFlag = r.u32();
        m.dwTextureID = static_cast<uint32_t>(r.i32());
        m.nUTile = r.i32();
        m.nVTile = r.i32();
        m.nStartFrame = r.i32();
        m.fPlaybackRate = r.f32();  // as stored, not halved
        m.fUSpeed = r.f32();
        m.fVSpeed = r.f32();
        const int32_t keys = r.i32();
        const uint32_t keyAddr = r.u32();
        // The count is kept as stored, even when it is negative or keyAddr is 0 and no key gets
        // loaded. Code that walks the keys should go by pColorKeyOfs.size().
        m.ColorKeyCot = static_cast<uint32_t>(keys);
        if (keyAddr != 0 && keys > 0) {
            Rec k(state, keyAddr);
            k.Need(static_cast<uint32_t>(keys), 16, "colour key");
            m.pColorKeyOfs.resize(static_cast<uint32_t>(keys));
            uint8_t first[4] = {};
            for (int32_t j = 0; j < keys; ++j) {
                XCOLORKEYDATA& c = m.pColorKeyOfs[size_t(j)];
                // Braced initialisers are evaluated left to right, so the four bytes arrive in
                // file order. Dividing by 255 maps 0 to 0.0, 51 to 0.2 and 255 to 1.0.
                const uint8_t rgba[4] = {k.u8(), k.u8(), k.u8(), k.u8()};
                c.dr = rgba[0] / 255.0f;
                c.dg = rgba[1] / 255.0f;
                c.db = rgba[2] / 255.0f;
                c.alpha = rgba[3] / 255.0f;
                c.uoffset = k.f32();
                c.voffset = k.f32();
                c.dwBlendMode = k.u32();
                if (j == 0) std::copy(rgba, rgba + 4, first);
                // Each key is compared with the first, not with its neighbour, so a colour that
                // drifts in small steps still counts as animated. The raw bytes are compared,
                // which needs no tolerance; the float offsets below use PRECISION.
                if (!m._coloranimate && !std::equal(rgba, rgba + 4, first)) m._coloranimate = true;
                const XCOLORKEYDATA& f = m.pColorKeyOfs.front();
                if (!m._uvanimate && (std::fabs(c.uoffset - f.uoffset) > PRECISION ||
                                      std::fabs(c.voffset - f.voffset) > PRECISION))
                    m._uvanimate = true;
            }
        }
        // The extra table holds one u32 address per material, so material 3 finds its entry 12
        // bytes in. That address leads to one float for each colour key; without keys there is
        // nothing to fill and the table is not touched.
        if (state.m_dwMtlSetAddr_SelfIllminateEx != 0 && !m.pColorKeyOfs.empty()) {
            Rec si(state, state.m_dwMtlSetAddr_SelfIllminateEx);
            si.skip(4 * i);
            const uint32_t siAddr = si.u32();
            Rec v(state, siAddr);
            v.Need(m.pColorKeyOfs.size(), 4, "self-illumination key");
            for (auto& c : m.pColorKeyOfs) c.selfillum = v.f32();
        }
        if (extAddr == 0) continue;  // the three ids stay 0
        Rec e(state, extAddr);
        const uint32_t cartoonAddr = e.u32();
        const uint32_t has = e.u32();
        const int32_t bump = e.i32(), spec = e.i32();
        const float bumpAmount = e.f32();
        const int32_t light = e.i32();
        const uint32_t dissolveAddr = e.u32();
        e.skip(16);
        // Once an extension record exists, an unset flag gives 0xFFFFFFFF rather than the 0 that a
        // material without the record keeps. The bits in has decide, so an id stored for an unset
        // map is dropped.
        m.dwBumpMapTextureID = (has & XFMTL_HAS_BUMPMAP) ? static_cast<uint32_t>(bump) : 0xFFFFFFFFu;
        if (has & XFMTL_HAS_BUMPMAP) m.fBumpMapAmount = bumpAmount;
        m.dwSpecularTextureID = (has & XFMTL_HAS_SPECULARMAP) ? static_cast<uint32_t>(spec) : 0xFFFFFFFFu;
        m.dwLightMapTextureID = (has & XFMTL_HAS_LIGHTMAP) ? static_cast<uint32_t>(light) : 0xFFFFFFFFu;
        if ((has & XFMTL_HAS_CARTOONMAP) && cartoonAddr != 0) {
            Rec c(state, cartoonAddr);
            c.u32();
            m.cAmbientColor = c.vec();
            m.cShadowColor = c.vec();
            m.fAmbientIntensity = c.f32();
            m.fShadowThreshold = c.f32();
            m.fSpecularSmoothness = c.f32();
            m.dwCartoonSpecTextureID = static_cast<uint32_t>(c.i32());
            m.dwCartoonShadowTextureID = static_cast<uint32_t>(c.i32());
        }
        if ((has & XFMTL_HAS_DISSOLVEMAP) && dissolveAddr != 0) {
            Rec d(state, dissolveAddr);
            d.u32();
            m.bDissolve = true;
            m.nDissolveTextureID = d.i32();
            m.dwDissolveColor = d.u32();
            m.dwDissolveEdgeColor = d.u32();
            const uint32_t thresholdAddr = d.u32();
            // Gives one threshold per colour key, 0 until the table is read, so the two lists have
            // equal length even when thresholdAddr is 0.
            m.pDissolveThresholdKeyofs.assign(m.pColorKeyOfs.size(), 0.0f);
            if (thresholdAddr != 0) {
                Rec t(state, thresholdAddr);
                t.Need(m.pDissolveThresholdKeyofs.size(), 4, "dissolve threshold");
                for (float& v : m.pDissolveThresholdKeyofs) v = t.f32();
            }
        }
    }
    return true;
}

// Reads each 172-byte bone record straight through with r, then fetches its variable-length tables
// through the addresses it holds. Each table has its own cursor, so reading one does not disturb
// the position of the next bone.
bool CZivuRSkeleton::ReadFromXFile(CXDATA& state) {
    Rec r(state, state.m_dwSkeletonAddr);
    r.Need(state.m_nNumBone, 172, "bone record");
    lisBone.resize(state.m_nNumBone);
    for (auto& bone : lisBone) {
        XBONEDATA& d = bone.m_data;
        r.u32();
        r.u32();
        d.szBoneName = TextAt(state, r.u32());
        d.dwParentID = static_cast<uint32_t>(r.i32());
        d.dwFrameCount = r.u32();
        d.bHasKeyframe = r.u32() != 0;
        d.matFrame0Inv = Matrix(r);
        // The box is stored with its maximum first. It belongs to this bone and must be read
        // before the translations, since packed ones are decoded against it.
        XBBOXSAVE box;
        box.vMax = r.vec();
        box.vMin = r.vec();
        box.dwNumSeg = r.u32();
        // Opens a cursor at a table's address and raises when the block is too short for count
        // entries. The count is tested first because a negative value cast to uint32_t would look
        // like a huge table.
        auto table = [&](int32_t count, uint32_t address, uint32_t size, const char* what) {
            Rec t(state, address);
            if (count > 0) t.Need(static_cast<uint32_t>(count), size, what);
            return t;
        };
        const int32_t nChild = r.i32();
        const uint32_t childAddr = r.u32();
        const int32_t nMatrix = r.i32();
        const uint32_t matrixAddr = r.u32();
        const int32_t nVis = r.i32();
        const uint32_t visAddr = r.u32();
        const int32_t nTrans = r.i32();
        const uint32_t transAddr = r.u32(), ctransAddr = r.u32();
        const int32_t nQuats = r.i32();
        const uint32_t quatAddr = r.u32(), cquatAddr = r.u32();
        const int32_t nScales = r.i32();
        const uint32_t scaleAddr = r.u32();
        d.ChildBonesIDCot = static_cast<uint32_t>(nChild);
        d.MatricesCot = static_cast<uint32_t>(nMatrix);
        d.VisiblesFlagCot = static_cast<uint32_t>(nVis);
        d.TransCot = static_cast<uint32_t>(nTrans);
        d.QuatsCot = static_cast<uint32_t>(nQuats);
        d.ScalesCot = static_cast<uint32_t>(nScales);
        if (nChild > 0) {
            Rec t = table(nChild, childAddr, 4, "child id");
            d.pChildBonesIDOfs.resize(size_t(nChild));
            for (auto& v : d.pChildBonesIDOfs) v = t.i32();
        }
        if (nMatrix > 0) {
            Rec t = table(nMatrix, matrixAddr, 64, "bone matrix");
            d.pMatricesOfs.resize(size_t(nMatrix));
            for (auto& v : d.pMatricesOfs) v = Matrix(t);
        }
        if (nVis > 0) {
            Rec t = table(nVis, visAddr, 4, "visibility flag");
            d.pVisiblesFlagOfs.resize(size_t(nVis));
            for (auto& v : d.pVisiblesFlagOfs) v = t.i32();
        }
        if (nTrans > 0) {
            d.pTransOfs.resize(size_t(nTrans));
            // The packed table wins when both addresses are set. It spends 4 bytes per key instead
            // of 12, so 100 keys take 400 bytes rather than 1200.
            if (ctransAddr != 0) {
                Rec t = table(nTrans, ctransAddr, 4, "packed translation");
                for (auto& v : d.pTransOfs) v = box.Decode(t.u32());
            } else {
                Rec t = table(nTrans, transAddr, 12, "translation");
                for (auto& v : d.pTransOfs) v = t.vec();
            }
        }
        if (nQuats > 0) {
            d.pQuatsOfs.resize(size_t(nQuats));
            if (cquatAddr != 0) {
                Rec t = table(nQuats, cquatAddr, 8, "packed rotation");
                for (auto& q : d.pQuatsOfs) {
                    // The save type's accessors split the eight bytes into axis and angle. The
                    // factor 0.017453292 is pi / 180, so an angle of 90 becomes about 1.5708.
                    XCOMPRESSEDROTATIONSAVE c;
                    c._value_1 = uint64_t(t.u32()) | uint64_t(t.u32()) << 32;
                    // An axis and an angle in radians, as the container stores it.
                    q = {c.x() / HALF_MAX_BYTE, c.y() / HALF_MAX_BYTE, c.z() / HALF_MAX_BYTE,
                         c.ca() * 0.017453292f};
                }
            } else {
                Rec t = table(nQuats, quatAddr, 16, "rotation");
                for (auto& q : d.pQuatsOfs) q = {t.f32(), t.f32(), t.f32(), t.f32()};
            }
        }
        if (nScales > 0) {
            Rec t = table(nScales, scaleAddr, 12, "scale");
            d.pScalesOfs.resize(size_t(nScales));
            for (auto& v : d.pScalesOfs) v = t.vec();
        }
    }
    return true;
}

// Bone groups keep their ids out of line: each 12-byte record gives a count and an address, and a
// second cursor reads the ids there. With a count of 0 or less the address is not followed.
bool CZivuRBoneGroups::ReadFromXFile(CXDATA& state) {
    Rec r(state, state.m_dwBoneGroupSetAddr);
    r.Need(state.m_nNumBoneGroup, 12, "bone group record");
    vBoneGroupData.resize(state.m_nNumBoneGroup);
    for (auto& g : vBoneGroupData) {
        r.u32();
        const int32_t n = r.i32();
        const uint32_t addr = r.u32();
        g.BonesIDCot = static_cast<uint32_t>(n);
        if (n <= 0) continue;
        Rec ids(state, addr);
        ids.Need(uint32_t(n), 4, "bone group entry");
        g.pBonesIDOfs.resize(size_t(n));
        for (auto& id : g.pBonesIDOfs) id = ids.i32();
    }
    return true;
}

bool CZivuRSequence::ReadFromXFile(CXDATA& state) {
    Rec r(state, state.m_dwActionListAddr);
    // The 90 bytes are the 80-byte name plus five 16-bit values, with no padding between them.
    r.Need(state.m_nNumAction, 90, "action record");
    _ActList.resize(state.m_nNumAction);
    for (auto& a : _ActList) {
        a.szName = std::string(CXfileTool::CutAtNul(r.bytes(80)));
        a.shStartFrame = r.i16();
        a.shEndFrame = r.i16();
        a.shHitpoint = r.i16();
        a.shRibbonStartFrame = r.i16();
        a.shRibbonEndFrame = r.i16();
    }
    _bError.assign(_ActList.size(), false);
    return true;
}

// Reads up to two optional records, where an address of 0 means absent. The second runs last and
// so replaces the corners and radius of the first, while width, height, length and lift stay as
// they were.
bool CZivuRModeBoundingBox::ReadFromXFile(CXDATA& state) {
    if (state.m_dwBObjAddr != 0) {
        Rec r(state, state.m_dwBObjAddr);
        m_npBBoxWidth = r.f32();
        m_npBBoxHeight = r.f32();
        m_npBBoxLength = r.f32();
        m_npBBoxLift = r.f32();
        m_BodyRadius = r.f32();
        r.skip(16);
        m_vBBoxMin = {0, 0, 0};
        // Takes half the width and length but the full height plus lift: width 4, length 6, height
        // 10 and lift 1 give a corner of {2, 3, 11}.
        m_vBBoxMax = {m_npBBoxWidth * 0.5f, m_npBBoxLength * 0.5f, m_npBBoxHeight + m_npBBoxLift};
    }
    if (state.m_dwBObj2Addr != 0) {
        Rec r(state, state.m_dwBObj2Addr);
        m_bHasBBox2 = true;
        m_vBBoxMax = r.vec();
        m_vBBoxMin = r.vec();
        m_BodyRadius = r.f32();
        r.skip(16);
    }
    return true;
}

bool CZivuRAttachments::ReadFromXFile(CXDATA& state) {
    if (state.m_nNumAttachment == 0) return false;
    Rec r(state, state.m_dwAttachmentSetAddr);
    // The 152 bytes are two u32 values, the 80-byte name and a 64-byte matrix.
    r.Need(state.m_nNumAttachment, 152, "attachment record");
    vAttackmentData.resize(state.m_nNumAttachment);
    for (auto& a : vAttackmentData) {
        a.dwDataChunkAddr = r.u32();
        a.dwAttachBoneID = r.u32();
        a.szName = r.bytes(80);
        a.matInit = Matrix(r);
    }
    return false;
}

bool CZivuRRibbonEmitters::ReadFromXFile(CXDATA& state) {
    Rec r(state, state.m_dwRibbonEmitterSetAddr);
    r.Need(state.m_nNumRibbonEmitter, 60, "ribbon record");
    vectorRibbonEmitter.resize(state.m_nNumRibbonEmitter);
    // The extra table needs both the version and a non-zero address; otherwise m_ver6data is left
    // alone. It runs parallel to the ribbons at 8 bytes each, so the entry of ribbon 2 starts 16
    // bytes in.
    const bool ver6 = state.m_dwVersion >= 6 && state.m_dwRibbonEmitterSetAddrVer6Ex != 0;
    for (uint32_t i = 0; i < vectorRibbonEmitter.size(); ++i) {
        CZivuRRibbonEmitter& e = vectorRibbonEmitter[i];
        auto& s = e.m_data.setting;
        r.u32();
        s.vLines = {r.vec(), r.vec()};
        s.szParentBonename = TextAt(state, r.u32());
        s.nParentBoneId = r.i32();
        s.nTextureId = r.i32();
        s.dwEdgePerSec = r.u32();
        s.dwEdgeLifeSec = r.u32();
        s.dwBlendMode = r.u32();
        // An empty bind-part name means the first non-empty text after it.
        uint32_t bindAddr = r.u32();
        const auto& block = state.GetBuffer(bindAddr);
        // Moves the address and the offset together past zero bytes. The size test ends the walk
        // when only zeros remain; TextAt accepts an offset equal to the block size and then
        // answers an empty name.
        for (uint32_t off = CXDATA::getdwAddr(bindAddr); off < block.size() && block[off] == 0; ++off)
            ++bindAddr;
        e.m_data.szBindPartName = TextAt(state, bindAddr);
        e.m_data.nMaxEdgeCount = r.i32();
        e.pParentMdx = pSrcMdx;
        // Rates of 0 to 3 are raised to 4. This has to come before the edge count, which is worked
        // out from the raised rate.
        if (s.dwEdgePerSec < 5) s.dwEdgePerSec = 4;
        // Replaces the stored count with lifetime times rate, at most 32: 2 times 10 gives 20,
        // while 3 times 20 gives 60 and is cut to 32. The 64-bit product keeps large inputs from
        // wrapping round to a small count.
        e.m_data.nMaxEdgeCount = int32_t(std::min<uint64_t>(uint64_t(s.dwEdgeLifeSec) * s.dwEdgePerSec, 32));
        if (ver6) {
            Rec v(state, state.m_dwRibbonEmitterSetAddrVer6Ex);
            v.skip(8 * i);
            e.m_ver6data.dwVertexColor = v.u32();
            e.m_ver6data.dwVertexAlpha = v.u32();
        }
    }
    return true;
}

// Reads each record in one pass, then follows its extension address, if set, to find the script.
// Name and script are finally parsed into the emitter's types and render order.
bool CZivuRParticleEmitters::ReadFromXFile(CXDATA& state) {
    const bool full = state.m_dwVersion > 7;
    Rec r(state, state.m_dwParticleEmitterSetAddr);
    // Versions above 7 add five 4-byte fields at the end of the record, the 20 bytes between 1048
    // and 1068. The same flag steers the size here and the reads below, so both must change
    // together.
    r.Need(state.m_nNumParticleEmitter, full ? 1068 : 1048, "particle record");
    vectorParticleEmitter.resize(state.m_nNumParticleEmitter);
    for (auto& e : vectorParticleEmitter) {
        XFPARTICLEEMITTERSAVE& d = e.m_data;
        d.dwDataChunkAddr = r.u32();
        ReadSetting(r, d.setting);
        d.szBindPartName = r.bytes(80);
        d.bUseTimeBasedCell = r.i32();
        d.nSeqLoopTimes = r.i32();
        d.bMatchLife = r.i32();
        d.nNumLoop = r.i32();
        d.bUseEmitModel = r.i32();
        d.bUseHitGroundModel = r.i32();
        d.szEmitModelFile = r.bytes(260);
        d.szExplodeModelFile = r.bytes(260);
        d.nNumPart = r.i32();
        if (full) {
            d.bParticalLifeRandom = r.u32();
            d.fParticalLifeRandomBegin = r.f32();
            d.fParticalLifeRandomEnd = r.f32();
            d.fGravity_X = r.f32();
            d.fGravity_Y = r.f32();
        }
        e.dwVersion = 2;
        e.pSrcMdx = pSrcMdx;
        // The count is derived from rate times life span in place of the stored one: a rate of 8
        // and a life span of 2.5 give 20.
        d.nNumPart = TruncToInt32(double(d.setting.fEmissionRate * d.setting.fLifeSpan));
        std::string script;
        if (d.dwDataChunkAddr != 0) {
            Rec x(state, d.dwDataChunkAddr);
            e.m_dataex.dwFlag = x.u32();
            e.m_dataex.nPartBumpMapTextureID = x.i32();
            e.m_dataex.dwScriptAddr = x.u32();
            e.m_dataex.fBumpMapFactor = x.f32();
            e.m_dataex.wConeAngleMin = x.u16();
            for (auto& b : e.m_dataex.reserved) b = x.u8();
            if (e.m_dataex.dwScriptAddr != 0) script = ScriptAt(state, e.m_dataex.dwScriptAddr);
        }
        // Only the types and the render order are kept from the parameter texts.
        uint32_t rf0 = 1023, rf1 = 8;
        eRenderStyle style = ERENDERSTYLE_NORMAL;
        XSHADERDATA shader;
        const std::string name(CXfileTool::CutAtNul(d.setting.szName));
        // The name goes first, so the script wins when both set the same thing: a name with
        // MA:COLOR and a script with MA:TEXTURE end as texture. The cast gives both entries one
        // pointer type, without which the braced list could not deduce its type.
        for (const std::string* text : {&name, static_cast<const std::string*>(&script)})
            CVornMdx::AnalyzeParameter(*text, rf0, rf1, e.m_MaterialType, e.m_MotionType, e.m_GeometryType,
                                       style, e.m_RenderOrder, shader);
    }
    return true;
}

}  // namespace XFILE::Reader
