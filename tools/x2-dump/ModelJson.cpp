/*
 * Streams a parsed model as one pretty-printed JSON document. WriteModelJson puts a rapidjson
 * writer on the caller's FILE, wraps it in Json and calls one function per section, which appends
 * its keys to the root object that is still open. The sections share nothing but that writer, so
 * the order of the calls is the order of the keys. Because output is streamed and cannot be
 * amended, a key has to be followed by exactly one value, counts have to be known before they are
 * written, and what is opened has to be closed. A list whose model block is absent comes out as an
 * empty array, while an absent bounding box comes out as null.
 */
#include "tools/x2-dump/ModelJson.h"

#include <rapidjson/filewritestream.h>
#include <rapidjson/prettywriter.h>

#include <charconv>
#include <cmath>
#include <string>

#include "core/TextEncoding.h"
#include "model_format/XfileTool.h"
#include "tools/lib-jsonout/JsonOut.h"

namespace X2Dump {
namespace {

using namespace XFILE;
using namespace XFILE::Reader;
using W = ToolJson::Writer;

// Adds the value shapes this dump needs to the shared JSON helper. It inherits the base
// constructors and holds no state of its own, so it must not outlive the writer it was built on.
class Json : public ToolJson::JsonOut {
public:
    using JsonOut::JsonOut;

    // Stored names: GB2312 cut at the first zero, shown as UTF-8.
    void Text(const char* k, const std::string& raw) {
        // The cut comes before the decoding, so leftover bytes behind the terminator of a
        // fixed-size name are never decoded as text: "ab", a zero and "cd" give just "ab".
        Str(k, TextEncoding::Gb2312ToUtf8Lossy(CXfileTool::CutAtNul(raw)));
    }
    void Vec(const char* k, const KX3D_Vector3& v) {
        Key(k);
        Floats({v.x, v.y, v.z});
    }
    // The scalar part goes last: the four numbers are x, y, z, w, and a reader of the JSON has to
    // rely on that order because the array carries no labels.
    void Quat(const char* k, const KX3D_Quaternion& q) {
        Key(k);
        Floats({q.x, q.y, q.z, q.w});
    }
    // Takes whatever a range-for can walk with elements that convert to float, such as a plain
    // array or a vector. It writes no key, so inside an object the caller must write one first,
    // while inside an array it can be called directly.
    template <typename C>
    void Floats(const C& values) {
        w().StartArray();
        for (float v : values) Num(v);
        w().EndArray();
    }
    // A braced list such as {v.x, v.y, v.z} has no type from which the template could deduce C, so
    // those calls need this overload.
    void Floats(std::initializer_list<float> values) {
        w().StartArray();
        for (float v : values) Num(v);
        w().EndArray();
    }
    // Unlike Floats, this writes its own key, so it fits only directly inside an object.
    template <typename C>
    void Ints(const char* k, const C& values) {
        Key(k);
        w().StartArray();
        // Widening to 64 bits makes byte-sized elements print as numbers and keeps large unsigned
        // 32-bit values positive: 0xFFFFFFFF prints as 4294967295, not -1.
        for (auto v : values) w().Int64(static_cast<int64_t>(v));
        w().EndArray();
    }
    // Opens an object without a key, which suits the root and array elements. For a named object,
    // write the key first, as Header does.
    void Obj() { w().StartObject(); }
    void End() { w().EndObject(); }
    // Writes the key and opens the array in one step, so it can't be used for an array nested
    // directly in another; those callers start the inner array on the writer itself.
    void Arr(const char* k) {
        Key(k);
        w().StartArray();
    }
    void EndArr() { w().EndArray(); }
};

// Spells out the set bits, in table order, next to the raw number that Header writes. A bit with
// no entry in the table adds no name and shows only in that number. With just the bounding box and
// ribbon bits set, the array holds those two names; with zero flags it is empty.
void FlagNames(Json& j, uint32_t flags) {
    static constexpr std::pair<uint32_t, const char*> names[] = {
        {X2_FLAG_HASBBOX, "X2_FLAG_HASBBOX"},
        {X2_FLAG_HASSQUENSEFRAME, "X2_FLAG_HASSQUENSEFRAME"},
        {X2_FLAG_HASRIBBON, "X2_FLAG_HASRIBBON"},
        {X2_FLAG_SCALE_XYZ, "X2_FLAG_SCALE_XYZ"},
        {X2_FLAG_HASRENDERFLAG, "X2_FLAG_HASRENDERFLAG"},
        {X2_FLAG_COMPRESSQUAT64, "X2_FLAG_COMPRESSQUAT64"},
        {X2_FLAG_SAMPLEANIM, "X2_FLAG_SAMPLEANIM"},
        {X2_FLAG_COMPRESSQUAT48, "X2_FLAG_COMPRESSQUAT48"},
        {X2_FLAG_COMPRESSSCALE48, "X2_FLAG_COMPRESSSCALE48"},
        {X2_FLAG_COMPRESSTRANS48, "X2_FLAG_COMPRESSTRANS48"},
        {X2_FLAG_HASMTLFLAG, "X2_FLAG_HASMTLFLAG"},
        {X2_FLAG_HASGEOFLAG, "X2_FLAG_HASGEOFLAG"},
        {X2_FLAG_VBOCREATED, "X2_FLAG_VBOCREATED"},
    };
    j.Arr("flags");
    for (auto& [bit, name] : names)
        if (flags & bit) j.w().String(name);
    j.EndArr();
}

// Writes two sibling members of the root, "header" and "frameLists". The counts are the values
// held in the CXDATA state; they are not compared with the lists that later sections write from
// the model, so a difference between the two stays visible in the output.
void Header(Json& j, const CXDATA& s) {
    j.Key("header");
    j.Obj();
    j.U("m_uX2Flags", s.m_uX2Flags);
    FlagNames(j, s.m_uX2Flags);
    j.U("m_nNumTexture", s.m_nNumTexture);
    j.U("m_nNumMtl", s.m_nNumMtl);
    j.U("m_nNumGeoChunk", s.m_nNumGeoChunk);
    j.U("m_nNumBone", s.m_nNumBone);
    j.U("m_nNumFrame", s.m_nNumFrame);
    j.U("m_nNumParticleEmitter", s.m_nNumParticleEmitter);
    j.U("m_nNumRibbonEmitter", s.m_nNumRibbonEmitter);
    j.U("m_nNumAction", s.m_nNumAction);
    j.U("m_nNumBoneGroup", s.m_nNumBoneGroup);
    j.U("m_nSampleRate", s.m_nSampleRate);
    j.U("m_iReadFrame", s.m_iReadFrame);
    j.End();
    j.Key("frameLists");
    j.Obj();
    // Null says that the model has no sample frame list, which keeps that case apart from a list
    // that is present but empty and prints as [].
    if (s.m_hasSampleFrames)
        j.Ints("m_lstSampleFrames", s.m_lstSampleFrames);
    else
        j.Null("m_lstSampleFrames");
    j.Arr("m_lstActionFrameList");
    // Each action's frames become an inner array without a key, so the lists {0, 1} and {5} give
    // [[0, 1], [5]]. An empty list still prints as [], which keeps the later positions in step
    // with the source.
    for (const auto& list : s.m_lstActionFrameList) {
        j.w().StartArray();
        for (int32_t f : list) j.w().Int(f);
        j.w().EndArray();
    }
    j.EndArr();
    j.End();
}

void Textures(Json& j, const CVornMdx& m) {
    j.Arr("m_textures");
    // The array is opened before this test and closed after it, so the key is there even without a
    // texture block. A reader can't tell an absent block from an empty one.
    if (m.m_textures)
        for (const auto& t : m.m_textures->TexNameArray) {
            j.Obj();
            j.Text("szTexName", t.szTexName);
            j.End();
        }
    j.EndArr();
}

void Materials(Json& j, const CVornMdx& m) {
    j.Arr("m_mtls");
    if (m.m_mtls)
        for (const auto& d : m.m_mtls->vMtlData) {
            j.Obj();
            j.U("dwFlag", d.dwFlag);
            j.U("dwTextureID", d.dwTextureID);
            j.U("dwSpecularTextureID", d.dwSpecularTextureID);
            j.U("dwBumpMapTextureID", d.dwBumpMapTextureID);
            j.U("dwLightMapTextureID", d.dwLightMapTextureID);
            j.F("fBumpMapAmount", d.fBumpMapAmount);
            j.I("nUTile", d.nUTile);
            j.I("nVTile", d.nVTile);
            j.I("nStartFrame", d.nStartFrame);
            j.F("fPlaybackRate", d.fPlaybackRate);
            j.F("fUSpeed", d.fUSpeed);
            j.F("fVSpeed", d.fVSpeed);
            // This count is printed as stored, while the loop over pColorKeyOfs below goes by the
            // container's own size. The two are independent here.
            j.U("ColorKeyCot", d.ColorKeyCot);
            j.B("_uvanimate", d._uvanimate);
            j.B("_visanimate", d._visanimate);
            j.B("_coloranimate", d._coloranimate);
            j.Arr("pColorKeyOfs");
            for (const auto& k : d.pColorKeyOfs) {
                j.Obj();
                j.F("dr", k.dr);
                j.F("dg", k.dg);
                j.F("db", k.db);
                j.F("alpha", k.alpha);
                j.F("selfillum", k.selfillum);
                j.F("uoffset", k.uoffset);
                j.F("voffset", k.voffset);
                j.U("dwBlendMode", k.dwBlendMode);
                j.End();
            }
            j.EndArr();
            j.End();
        }
    j.EndArr();
}

// Writes each bone with its stored key counts, followed by its animation keys merged into one
// record per index.
void Bones(Json& j, const CVornMdx& m) {
    j.Arr("m_skeleton");
    if (m.m_skeleton)
        for (const auto& bone : m.m_skeleton->lisBone) {
            const XBONEDATA& d = bone.m_data;
            j.Obj();
            j.Text("szBoneName", d.szBoneName);
            // The cast makes a parent id of 0xFFFFFFFF print as -1 instead of 4294967295.
            j.I("dwParentID", static_cast<int32_t>(d.dwParentID));
            j.Key("matFrame0Inv");
            // The matrix goes out as one flat array in the element order of m, with no grouping
            // into rows.
            j.Floats(d.matFrame0Inv.m);
            j.U("TransCot", d.TransCot);
            j.U("QuatsCot", d.QuatsCot);
            j.U("ScalesCot", d.ScalesCot);
            j.U("VisiblesFlagCot", d.VisiblesFlagCot);
            j.Arr("keys");
            // The number of translations drives the loop, and the same index is used for rotation,
            // scale and visibility. Those three containers must therefore hold at least as many
            // entries as pTransOfs. The four counts printed above play no part in the loop.
            for (size_t k = 0; k < d.pTransOfs.size(); ++k) {
                j.Obj();
                // The frame is the index of the key, counted from 0, not a number stored with it.
                j.U("frame", k);
                j.Vec("trans", d.pTransOfs[k]);
                j.Quat("quat", d.pQuatsOfs[k]);
                j.Vec("scale", d.pScalesOfs[k]);
                j.I("visible", d.pVisiblesFlagOfs[k]);
                j.End();
            }
            j.EndArr();
            j.End();
        }
    j.EndArr();
}

// Flattens three levels into one object per emitter: the setting block, the data block around it
// and the emitter itself. The writer doesn't reject repeated keys, so a field added from one level
// must not share its name with a field from another.
void Particles(Json& j, const CVornMdx& m) {
    j.Arr("m_particleEmitters");
    if (m.m_particleEmitters)
        for (const auto& e : m.m_particleEmitters->vectorParticleEmitter) {
            const auto& d = e.m_data;
            const auto& s = d.setting;
            j.Obj();
            j.Text("szName", s.szName);
            j.U("dwFlag", s.dwFlag);
            j.I("nParentBoneId", s.nParentBoneId);
            j.Vec("vPivot", s.vPivot);
            j.I("nCount", s.nCount);
            j.F("fSpeed", s.fSpeed);
            j.F("fVariation", s.fVariation);
            j.F("fConeAngle", s.fConeAngle);
            j.F("fGravity", s.fGravity);
            j.F("fLifeSpan", s.fLifeSpan);
            j.F("fEmissionRate", s.fEmissionRate);
            j.F("fWidth", s.fWidth);
            j.F("fHeight", s.fHeight);
            j.U("dwBlendMode", s.dwBlendMode);
            j.I("nRow", s.nRow);
            j.I("nCol", s.nCol);
            j.U("dwPart", s.dwPart);
            j.F("fTailLength", s.fTailLength);
            j.F("fMiddleTime", s.fMiddleTime);
            j.Ints("nSegmentColor", s.nSegmentColor);
            j.Ints("nAlpha", s.nAlpha);
            j.Key("fParticleScaling");
            j.Floats(s.fParticleScaling);
            j.I("nTextureId", s.nTextureId);
            j.Vec("vPlaneNormal", s.vPlaneNormal);
            j.Vec("vPlaneXAxis", s.vPlaneXAxis);
            j.Vec("vPlaneYAxis", s.vPlaneYAxis);
            j.Vec("vRotateVec", s.vRotateVec);
            j.Vec("vRotateVel", s.vRotateVel);
            j.Key("RotateVecMinMax");
            // Three min/max pairs become one flat array of six numbers, minimum first. The pairs
            // (-1, 1), (0, 2) and (3, 4) give [-1, 1, 0, 2, 3, 4], so entry i starts at position 2
            // * i.
            j.Floats({s.RotateVecMinMax[0].min, s.RotateVecMinMax[0].max, s.RotateVecMinMax[1].min,
                      s.RotateVecMinMax[1].max, s.RotateVecMinMax[2].min, s.RotateVecMinMax[2].max});
            j.Key("RotateVelMinMax");
            j.Floats({s.RotateVelMinMax[0].min, s.RotateVelMinMax[0].max, s.RotateVelMinMax[1].min,
                      s.RotateVelMinMax[1].max, s.RotateVelMinMax[2].min, s.RotateVelMinMax[2].max});
            j.U("bRandomRotateVe", s.bRandomRotateVe);
            j.F("fTailStartLength", s.fTailStartLength);
            j.F("fTailSpeed", s.fTailSpeed);
            j.U("bRandomScale", s.bRandomScale);
            j.F("fRandomScaleBegin", s.fRandomScaleBegin);
            j.F("fRandomScaleEnd", s.fRandomScaleEnd);
            j.U("dwUVAnimFps", s.dwUVAnimFps);
            j.Ints("dwLifeSpanHeadUVAnim", s.dwLifeSpanHeadUVAnim);
            j.Ints("dwDecayHeadUVAnim", s.dwDecayHeadUVAnim);
            j.Ints("dwLifeSpanTailUVAnim", s.dwLifeSpanTailUVAnim);
            j.Ints("dwDecayTailUVAnim", s.dwDecayTailUVAnim);
            j.I("nPriorityPlane", s.nPriorityPlane);
            j.I("iTailMode", s.iTailMode);
            j.Text("szBindPartName", d.szBindPartName);
            j.I("bUseTimeBasedCell", d.bUseTimeBasedCell);
            j.I("nSeqLoopTimes", d.nSeqLoopTimes);
            j.I("bMatchLife", d.bMatchLife);
            j.I("nNumLoop", d.nNumLoop);
            j.I("bUseEmitModel", d.bUseEmitModel);
            j.I("bUseHitGroundModel", d.bUseHitGroundModel);
            j.Text("szEmitModelFile", d.szEmitModelFile);
            j.Text("szExplodeModelFile", d.szExplodeModelFile);
            j.I("nNumPart", d.nNumPart);
            j.U("bParticalLifeRandom", d.bParticalLifeRandom);
            j.F("fParticalLifeRandomBegin", d.fParticalLifeRandomBegin);
            j.F("fParticalLifeRandomEnd", d.fParticalLifeRandomEnd);
            j.F("fGravity_X", d.fGravity_X);
            j.F("fGravity_Y", d.fGravity_Y);
            // From here on the values come from the emitter object itself, not from its data
            // block.
            j.U("m_MaterialType", e.m_MaterialType);
            j.U("m_MotionType", e.m_MotionType);
            j.U("m_GeometryType", e.m_GeometryType);
            j.U("m_RenderOrder", e.m_RenderOrder);
            j.End();
        }
    j.EndArr();
}

// Gathers one ribbon from its setting block, the m_ver6data and m_ver7data blocks and extradata,
// all in one flat object. Nothing here looks at a format version: each block is printed with
// whatever values the model holds.
void Ribbons(Json& j, const CVornMdx& m) {
    j.Arr("m_ribbonEmitters");
    if (m.m_ribbonEmitters)
        for (const auto& e : m.m_ribbonEmitters->vectorRibbonEmitter) {
            const auto& s = e.m_data.setting;
            const auto& x = e.extradata;
            j.Obj();
            j.Text("szBindPartName", e.m_data.szBindPartName);
            j.I("nMaxEdgeCount", e.m_data.nMaxEdgeCount);
            j.Text("szParentBonename", s.szParentBonename);
            j.I("nParentBoneId", s.nParentBoneId);
            j.I("nTextureId", s.nTextureId);
            j.U("dwEdgePerSec", s.dwEdgePerSec);
            j.U("dwEdgeLifeSec", s.dwEdgeLifeSec);
            j.U("dwBlendMode", s.dwBlendMode);
            j.Arr("vLines");
            // Points inside an array take no key, so this calls Floats directly; Vec would write a
            // key where the array expects a value.
            for (const auto& v : s.vLines) j.Floats({v.x, v.y, v.z});
            j.EndArr();
            j.U("dwVertexColor", e.m_ver6data.dwVertexColor);
            j.U("dwVertexAlpha", e.m_ver6data.dwVertexAlpha);
            // A stored count again. The node array below is walked by its own size, so the two
            // numbers can be compared in the output.
            j.U("dwNodeNum", e.m_ver7data.dwNodeNum);
            j.Arr("lstRibbonInitialNodes");
            for (const auto& v : e.m_ver7data.lstRibbonInitialNodes) j.Floats({v.x, v.y, v.z});
            j.EndArr();
            j.Vec("v3RandomOffsetMin", x.v3RandomOffsetMin);
            j.Vec("v3RandomOffsetMax", x.v3RandomOffsetMax);
            j.Vec("v3RandomScaleMin", x.v3RandomScaleMin);
            j.Vec("v3RandomScaleMax", x.v3RandomScaleMax);
            j.Vec("v3RandomRotateMin", x.v3RandomRotateMin);
            j.Vec("v3RandomRotateMax", x.v3RandomRotateMax);
            j.Vec("v3RandomRGBMin", x.v3RandomRGBMin);
            j.Vec("v3RandomRGBMax", x.v3RandomRGBMax);
            j.F("fRandomAlphaMin", x.fRandomAlphaMin);
            j.F("fRandomAlphaMax", x.fRandomAlphaMax);
            j.F("fMaxEdgeLength", x.fMaxEdgeLength);
            j.F("fElementStrideU", x.fElementStrideU);
            j.F("fAnimU", x.fAnimU);
            j.F("fUVRotate", x.fUVRotate);
            j.U("uElementType", x.uElementType);
            j.U("uUpdateType", x.uUpdateType);
            j.U("uUVMode", x.uUVMode);
            j.B("bIsEdgeFollow", x.bIsEdgeFollow);
            j.B("bIsEdgeGroupSeperate", x.bIsEdgeGroupSeperate);
            j.B("bIsEdgeClose", x.bIsEdgeClose);
            j.B("bRenderOutScreen", x.bRenderOutScreen);
            j.U("uRandomType", x.uRandomType);
            j.U("uMaxEdgeNumPerGroup", x.uMaxEdgeNumPerGroup);
            j.U("uExtraEdgeCount", x.uExtraEdgeCount);
            j.Arr("lstKeyFrames");
            for (const auto& k : e.m_ver7data.lstKeyFrames) {
                j.Obj();
                j.Vec("m_v3Offset", k.m_v3Offset);
                j.Vec("m_v3Scale", k.m_v3Scale);
                j.Vec("m_v3Rotate", k.m_v3Rotate);
                j.Key("m_v3RGB");
                // The colour is itself a range of floats, so it goes through Floats after an
                // explicit key instead of through Vec like its neighbours.
                j.Floats(k.m_v3RGB);
                j.F("m_fTimePoint", k.m_fTimePoint);
                j.End();
            }
            j.EndArr();
            j.End();
        }
    j.EndArr();
}

// Lists the named frame ranges in stored order. Start and end are printed as they are, with no
// length worked out and no check that the end follows the start.
void Actions(Json& j, const CVornMdx& m) {
    j.Arr("m_Sequence");
    if (m.m_Sequence)
        for (const auto& a : m.m_Sequence->_ActList) {
            j.Obj();
            j.Text("szName", a.szName);
            j.I("shStartFrame", a.shStartFrame);
            j.I("shEndFrame", a.shEndFrame);
            j.I("shHitpoint", a.shHitpoint);
            j.I("shRibbonStartFrame", a.shRibbonStartFrame);
            j.I("shRibbonEndFrame", a.shRibbonEndFrame);
            j.End();
        }
    j.EndArr();
}

// Writes one geometry chunk as an array element, which is why it opens an object without a key;
// SkinnedMesh must have the array open. The descriptive fields and counts are written on every
// call, and only the bulk data depends on the options.
void Chunk(Json& j, const CZivuRGeoChunk& c, const Options& o) {
    const XGEOCHUNKDATA& d = c.m_data;
    j.Obj();
    // The chunk's name and strScript are written without the GB2312 conversion that szGeoName gets
    // on the next line, so they have to hold text fit for the output already.
    j.Str("name", c.name);
    j.Text("szGeoName", d.szGeoName);
    j.Str("strScript", d.strScript);
    j.U("dwMtlID", d.dwMtlID);
    j.U("dwType", d.dwType);
    j.U("dwFlag", d.dwFlag);
    j.U("dwVisibleCtrlBoneId", d.dwVisibleCtrlBoneId);
    j.Ints("m_uRenderFlag", c.m_uRenderFlag);
    j.U("m_MaterialType", c.m_MaterialType);
    j.U("m_MotionType", c.m_MotionType);
    j.U("m_GeometryType", c.m_GeometryType);
    j.U("m_RenderStyle", c.m_RenderStyle);
    j.U("m_RenderOrder", c.m_RenderOrder);
    j.U("VerticesCot", d.VerticesCot);
    j.U("NormalsCot", d.NormalsCot);
    j.U("UVCot", d.UVCot);
    j.U("VerticesColorCot", d.VerticesColorCot);
    j.U("IndicesCot", d.IndicesCot);
    j.U("BoneGroupIndicesCot", d.BoneGroupIndicesCot);
    j.Ints("pBoneGroupIndicesOfs", d.pBoneGroupIndicesOfs);
    // Off by default, since it adds an object per vertex and an array per triangle. Without it
    // both keys are left out entirely instead of being written as empty arrays.
    if (o.vertices) {
        j.Arr("vertices");
        // Positions set the number of vertices. Normals, the first UV set, colours and bone
        // influences are read at the same index, so each must have at least that many entries.
        for (size_t i = 0; i < d.pVerticesOfs.size(); ++i) {
            j.Obj();
            j.Vec("pos", d.pVerticesOfs[i]);
            j.Vec("normal", d.pNormalsOfs[i]);
            j.Key("uv");
            // Only UV set 0 is written; any further set in pUVOfs does not appear in the output.
            j.Floats({d.pUVOfs[0][i].u, d.pUVOfs[0][i].v});
            j.U("color", d.pVerticesColorOfs[i]);
            j.Ints("byBoneID", d.pBoneInfl[i].byBoneID);
            j.Key("fWeight");
            j.Floats(d.pBoneInfl[i].fWeight);
            j.End();
        }
        j.EndArr();
        j.Arr("triangles");
        // Each triangle becomes its own small array of vertex indices, so indices 0, 1 and 2 print
        // as [0, 1, 2].
        for (const auto& t : d.pIndicesOfs) {
            j.w().StartArray();
            for (uint16_t i : t.nId) j.w().Uint(i);
            j.w().EndArray();
        }
        j.EndArr();
    }
    j.End();
}

// Joins two sources: the vertex and triangle totals come from the CXDATA state, the bone groups
// and chunks from the model. Both arguments must therefore stem from the same load, or the totals
// won't describe the chunks listed under them.
void SkinnedMesh(Json& j, const CXDATA& s, const CVornMdx& m, const Options& o) {
    j.Key("skinnedMesh");
    j.Obj();
    j.U("vertexCount", s.posDatas.size());
    j.U("triangleCount", s.m_vIndices.size());
    j.U("boneGroupCount", m.m_boneGroups ? m.m_boneGroups->vBoneGroupData.size() : 0);
    // Chunks are held as a list of lists, so the total is the sum of the inner sizes: lists of 3
    // and 1 chunks give 4. It needs a pass of its own because the count is written ahead of the
    // chunks.
    size_t chunks = 0;
    if (m.m_geometry)
        for (const auto& list : m.m_geometry->vChunk) chunks += list.size();
    j.U("chunkCount", chunks);
    j.Arr("m_boneGroups");
    if (m.m_boneGroups)
        for (const auto& g : m.m_boneGroups->vBoneGroupData) {
            j.w().StartArray();
            for (int32_t id : g.pBonesIDOfs) j.w().Int(id);
            j.w().EndArray();
        }
    j.EndArr();
    j.Arr("m_geometry");
    if (m.m_geometry)
        for (const auto& list : m.m_geometry->vChunk)
            for (const auto& c : list) Chunk(j, c, o);
    j.EndArr();
    j.End();
}

void BoundingBox(Json& j, const CVornMdx& m) {
    j.Key("m_BoundingBox");
    // The key is already written, so this path must still supply a value before it returns;
    // otherwise the document would be malformed.
    if (!m.m_BoundingBox) {
        j.w().Null();
        return;
    }
    const auto& b = *m.m_BoundingBox;
    j.Obj();
    j.B("m_bHasBBox2", b.m_bHasBBox2);
    j.F("m_npBBoxWidth", b.m_npBBoxWidth);
    j.F("m_npBBoxLength", b.m_npBBoxLength);
    j.F("m_npBBoxHeight", b.m_npBBoxHeight);
    j.F("m_npBBoxLift", b.m_npBBoxLift);
    j.F("m_BodyRadius", b.m_BodyRadius);
    j.Vec("m_vBBoxMax", b.m_vBBoxMax);
    j.Vec("m_vBBoxMin", b.m_vBBoxMin);
    j.End();
}

}  // namespace

// Writes the whole document to a file that the caller opened and keeps owning. It reports no
// result, so the caller has to check the FILE for write errors.
void WriteModelJson(std::FILE* out, const CXDATA& state, const CVornMdx& model, const Options& options) {
    // The stream keeps a pointer to this array rather than a copy, so the array must live until
    // the last flush. Declaring it before the stream ensures that.
    char buffer[65536];
    rapidjson::FileWriteStream stream(out, buffer, sizeof buffer);
    W writer(stream);
    writer.SetIndent(' ', 2);
    // Keeps number arrays on one line, such as [0, 1, 0], instead of giving each number its own.
    // Objects inside arrays still spread their members over indented lines.
    writer.SetFormatOptions(rapidjson::kFormatSingleLineArray);
    Json j(writer);
    j.Obj();
    Header(j, state);
    Textures(j, model);
    Materials(j, model);
    Bones(j, model);
    Particles(j, model);
    Ribbons(j, model);
    Actions(j, model);
    SkinnedMesh(j, state, model, options);
    BoundingBox(j, model);
    j.End();
    // The newline goes through the stream, not straight to the FILE, so that it can't overtake
    // JSON still waiting in the buffer.
    stream.Put('\n');
    // The stream doesn't flush itself when destroyed, so without this call the newline would be
    // lost. It only hands the bytes to the FILE; flushing that is left to the caller.
    stream.Flush();
}

}  // namespace X2Dump
