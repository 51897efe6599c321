// Geometry chunks of the table container.
#include <algorithm>
#include <cmath>

#include "model_format/DataChunkLoader.h"
#include "model_format/TableContainerRecords.h"
#include "model_format/VornMdx.h"

namespace XFILE::Reader {
namespace {

using T = CXfileTool;

using TableRecords::Rec;

}  // namespace

// Needs pSrcMdx set beforehand, and answers false without it. Each record is read in full, then
// the streams it points to, and last the values derived from both.
bool CZivuRGeometry::ReadFromXFile(CXDATA& state) {
    if (!pSrcMdx) return false;
    Rec r(state, state.m_dwGeometryAddr);
    // One record is 31 four-byte fields, which makes the 124 bytes.
    r.Need(state.m_nNumGeoChunk, 124, "geometry chunk record");
    // List 0 holds every chunk in file order and list 1 the refraction chunks. Assigning drops the
    // result of an earlier read.
    vChunk.assign(2, {});
    vChunk[0].resize(state.m_nNumGeoChunk);
    for (auto& chunk : vChunk[0]) {
        XGEOCHUNKDATA& d = chunk.m_data;
        // The reads below follow the stored field order, so a field whose value is dropped must
        // still be read or all later ones shift.
        const uint32_t scriptAddr = r.u32();
        const uint32_t saveFlag = r.u32();
        const uint32_t nameAddr = r.u32();
        d.dwGeoChunkID = r.u32();
        d.dwMtlID = r.u32();
        d.dwType = r.u32();
        d.dwFlag = r.u32();
        const uint32_t nVert = r.u32(), nFace = r.u32();
        const uint32_t vertAddr = r.u32(), cvertAddr = r.u32(), nrmAddr = r.u32(), cnrmAddr = r.u32();
        const uint32_t uvAddr = r.u32(), uv1Addr = r.u32(), colAddr = r.u32();
        r.u32();  // dwCompressedVertCols: no file uses it
        const uint32_t groupAddr = r.u32();
        r.u32();  // dwCompressedBoneGroupIndices: no file uses it
        const uint32_t indexAddr = r.u32();
        r.u32();  // dwCompressedIndices: no file uses it
        d.bSingleBoneInfl = static_cast<int32_t>(r.u32());
        r.u32();  // nNearestAncestorBoneID
        const uint32_t paletteAddr = r.u32();
        XBBOXSAVE box;
        // The maximum corner is stored before the minimum.
        box.vMax = r.vec();
        box.vMin = r.vec();
        box.dwNumSeg = r.u32();

        d.bEnableBonePalette = (saveFlag & XFGEOCHUNKSAVE_ENABLE_BONE_PALETTE) ? 1 : 0;
        d.szGeoName = TableRecords::TextAt(state, nameAddr);
        chunk.name = T::AsciiText(d.szGeoName);
        // The name can add this flag on top of the type bits from the record.
        if (chunk.name.find("_close") != std::string::npos) d.dwType |= XGEO_CLOSEOBJ;
        d.strScript =
            scriptAddr != 0 ? T::AsciiText(TableRecords::ScriptAt(state, scriptAddr)) : std::string();

        if (cvertAddr != 0 || vertAddr != 0) {
            // When both addresses are present the compressed stream wins: 4 bytes per vertex,
            // decoded against the chunk's own box, instead of 12 bytes of plain floats. Hence the
            // box has to be read before this point.
            Rec c(state, cvertAddr != 0 ? cvertAddr : vertAddr);
            c.Need(nVert, cvertAddr != 0 ? 4 : 12, "chunk vertex");
            d.pVerticesOfs.resize(nVert);
            for (auto& v : d.pVerticesOfs) v = cvertAddr != 0 ? box.Decode(c.u32()) : c.vec();
        }
        if (cnrmAddr != 0 || nrmAddr != 0) {
            Rec c(state, cnrmAddr != 0 ? cnrmAddr : nrmAddr);
            c.Need(nVert, cnrmAddr != 0 ? 3 : 12, "chunk normal");
            d.pNormalsOfs.resize(nVert);
            for (auto& n : d.pNormalsOfs) {
                if (cnrmAddr != 0) {
                    n = {c.u8() / 127.0f, c.u8() / 127.0f, c.u8() / 127.0f};
                    n.normalize();
                } else {
                    n = c.vec();
                }
            }
        }
        auto uvs = [&](uint32_t address, std::vector<XUVDATA>& out) {
            Rec c(state, address);
            c.Need(nVert, 8, "chunk texture coordinate");
            out.resize(nVert);
            // A braced list is evaluated left to right, so the first float read goes to the first
            // member.
            for (auto& uv : out) uv = {c.f32(), c.f32()};
        };
        if (uvAddr != 0) uvs(uvAddr, d.pUVOfs[0]);
        // The second set needs its flag bit as well as an address; an address alone is ignored.
        if ((d.dwFlag & 0x80) && uv1Addr != 0) uvs(uv1Addr, d.pUVOfs[1]);
        if (colAddr != 0) {
            Rec c(state, colAddr);
            c.Need(nVert, 4, "chunk vertex colour");
            d.pVerticesColorOfs.resize(nVert);
            for (auto& col : d.pVerticesColorOfs) col = c.u32();
        }
        if (groupAddr != 0) {
            Rec c(state, groupAddr);
            c.Need(nVert, 1, "chunk bone group index");
            d.pBoneGroupIndicesOfs.resize(nVert);
            for (auto& g : d.pBoneGroupIndicesOfs) g = c.u8();
        }
        if (indexAddr != 0) {
            Rec c(state, indexAddr);
            // Each triangle takes 6 bytes, that is three 16-bit vertex indices.
            c.Need(nFace, 6, "chunk triangle");
            d.pIndicesOfs.resize(nFace);
            for (auto& t : d.pIndicesOfs)
                for (auto& i : t.nId) i = c.u16();
        }
        if (paletteAddr != 0) {
            Rec c(state, paletteAddr);
            // 21 bytes per vertex: one count, four bone ids of a byte each and four float weights,
            // 1 + 4 + 16.
            c.Need(nVert, 21, "chunk bone palette");
            d.pBoneInfl.resize(nVert);
            for (auto& p : d.pBoneInfl) {
                p.byNumBone = c.u8();
                for (auto& b : p.byBoneID) b = c.u8();
                for (auto& w : p.fWeight) w = c.f32();
            }
            // Weighted positions and joint entries, one per influence.
            for (uint32_t v = 0; v < nVert; ++v) {
                const XFBONEPALETTESAVE& p = d.pBoneInfl[v];
                // A chunk may carry a palette without positions; its weighted positions are then
                // built from a zero vector.
                const KX3D_Vector3 pos = v < d.pVerticesOfs.size() ? d.pVerticesOfs[v] : KX3D_Vector3();
                // The count comes from the file and may exceed the four stored slots, so it is
                // capped before it is used as an index limit.
                const int n = std::min<int>(p.byNumBone, 4);
                for (int i = 0; i < n; ++i) {
                    const float w = p.fWeight[size_t(i)];
                    // The position is scaled by the weight, and the weight itself goes in the
                    // fourth component. A vertex at (4, 0, 0) with weights 0.75 and 0.25 gives (3,
                    // 0, 0, 0.75) and (1, 0, 0, 0.25).
                    d.m_pWeightVertex[0].push_back({w * pos.x, w * pos.y, w * pos.z, w});
                    const uint8_t id = p.byBoneID[size_t(i)];
                    // Bone id 2 becomes offset 96, and id 255 becomes offset 0. The last field is
                    // non-zero only on a vertex's final influence, which marks where the next
                    // vertex's entries begin.
                    d.m_pJointWeight.push_back(
                        {w, id == 255 ? 0 : int32_t(id) * 48, i == n - 1 ? int32_t(sizeof(JointWeight)) : 0});
                }
            }
        }
        // End points of the normals, position plus normal. The loop stops at the shorter list, so
        // a chunk lacking either stream gets none.
        for (size_t v = 0; v < d.pVerticesOfs.size() && v < d.pNormalsOfs.size(); ++v)
            d.pNormalPointsOfs.push_back(d.pVerticesOfs[v] + d.pNormalsOfs[v]);

        // The counts are taken from the filled lists and not from the record, so a stream that is
        // absent counts 0.
        d.VerticesCot = static_cast<uint32_t>(d.pVerticesOfs.size());
        d.NormalsCot = static_cast<uint32_t>(d.pNormalsOfs.size());
        d.NormalPointsCot = static_cast<uint32_t>(d.pNormalPointsOfs.size());
        d.UVCot = static_cast<uint32_t>(d.pUVOfs[0].size());
        d.VerticesColorCot = static_cast<uint32_t>(d.pVerticesColorOfs.size());
        d.IndicesCot = static_cast<uint32_t>(d.pIndicesOfs.size());
        d.BoneGroupIndicesCot = static_cast<uint32_t>(d.pBoneGroupIndicesOfs.size());

        chunk.m_uRenderFlag = {1023, 8};
        // The name is parsed first and the script second into the same fields, so the script's
        // pass starts from what the name has set.
        for (const std::string* text : {&chunk.name, &d.strScript})
            CVornMdx::AnalyzeParameter(*text, chunk.m_uRenderFlag[0], chunk.m_uRenderFlag[1],
                                       chunk.m_MaterialType, chunk.m_MotionType, chunk.m_GeometryType,
                                       chunk.m_RenderStyle, chunk.m_RenderOrder, chunk.m_ShaderData);
        if (const CZivuRBone* bone = pSrcMdx->GetBone(static_cast<int>(d.dwVisibleCtrlBoneId)))
            CVornMdx::AnalyzeName(bone->m_data.szBoneName, chunk.m_uModelLodLevel);
        if (chunk.m_uRenderFlag[1] & RENDERFLAG_RROTATION) chunk.m_fRotation = 2.6179938f;
        chunk.m_pSrcMdx = pSrcMdx;

        if (chunk.m_GeometryType == EGEOMETRYTYPE_CLOTH) {
            // Each colour contributes the first vertex painted with it, in this fixed order. A
            // colour that no vertex has is skipped, so there can be fewer than three points and
            // their index does not tell the colour.
            for (uint32_t colour : {0xFFFF0000u, 0xFF00FF00u, 0xFF0000FFu}) {
                auto it = std::find(d.pVerticesColorOfs.begin(), d.pVerticesColorOfs.end(), colour);
                if (it == d.pVerticesColorOfs.end()) continue;
                const size_t v = size_t(it - d.pVerticesColorOfs.begin());
                // Colours and positions are separate streams, and a chunk may have colours without
                // positions.
                if (v < d.pVerticesOfs.size())
                    chunk.m_vControlPoints.emplace_back(d.pVerticesOfs[v].x, d.pVerticesOfs[v].y,
                                                        d.pVerticesOfs[v].z);
            }
        } else if (chunk.m_GeometryType == EGEOMETRYTYPE_PROJECT && !d.pVerticesOfs.empty()) {
            auto [minX, maxX] = std::minmax_element(d.pVerticesOfs.begin(), d.pVerticesOfs.end(),
                                                    [](auto& a, auto& b) { return a.x < b.x; });
            auto [minY, maxY] = std::minmax_element(d.pVerticesOfs.begin(), d.pVerticesOfs.end(),
                                                    [](auto& a, auto& b) { return a.y < b.y; });
            // Only z carries a value, the larger of the x and y extents: x from -1 to 3 and y from
            // 0 to 2 give 4.
            chunk.m_vControlPoints.emplace_back(0.0f, 0.0f, std::max(maxX->x - minX->x, maxY->y - minY->y));
        }
    }
    // Runs after the main loop so that the copies are complete. They are separate objects, and a
    // later change to a chunk in list 0 does not reach its copy in list 1.
    for (const auto& chunk : vChunk[0])
        if (chunk.m_MaterialType == EMATERIALTYPE_REFRACTION) vChunk[1].push_back(chunk);
    return true;
}

}  // namespace XFILE::Reader
