/*
 * Builds the geometry chunks of a model from pools of vertices and triangles that earlier sections
 * have put into CXDATA. Each chunk record lists parts, and each part names a vertex range, a
 * triangle range and a bone group. The ranges are copied into the chunk's own arrays, bone indices
 * are turned into skeleton ids through the group, and triangle indices are rebased once all parts
 * are in. The pools and the model's bone groups must therefore be read before this runs.
 */
#include "model_format/ZivuRGeometry.h"

#include "model_format/VornMdx.h"

namespace XFILE::Reader {
namespace {

using T = CXfileTool;

// Chunks normally split the pool between them; overlapping ranges are allowed, but all chunks
// together may copy at most this many times the pool, so a small file cannot ask for gigabytes.
constexpr uint64_t kMaxCopiesPerPoolEntry = 16;
// Keeps the limit from being too tight for small pools: 100 entries would allow 1600 copies, so
// the budget is raised to 65536.
constexpr uint64_t kMinCopyBudget = 65536;

// Adds in 64 bits after the sign tests, so the sum cannot overflow. An empty range that starts
// exactly at the end of the pool passes.
void CheckRange(int32_t start, int32_t count, std::size_t size, const char* what, uint32_t chunk) {
    if (start < 0 || count < 0 || uint64_t(start) + uint64_t(count) > size)
        T::Fail("geometry chunk " + std::to_string(chunk) + ": " + what + " range " + std::to_string(start) +
                "+" + std::to_string(count) + " lies outside the pool of " + std::to_string(size));
}

}  // namespace

bool CZivuRGeometry::ReadFromXFile(XBytes bytes, uint32_t& position, CXDATA& state, const CVornMdx& model) {
    const uint32_t flags = state.m_uX2Flags;
    // Smallest possible record: two empty strings, material id, kind byte, control bone and part
    // count make 21 bytes, and each optional field adds 4, up to 33. It must follow the reads in
    // the loop, or CheckCount would refuse good files or let larger counts through.
    const uint32_t fixed = 4 + 4 + 4 + 1 + 4 + 4 + ((flags & X2_FLAG_HASRENDERFLAG) ? 4 : 0) +
                           ((flags & X2_FLAG_HASMTLFLAG) ? 4 : 0) + ((flags & X2_FLAG_HASGEOFLAG) ? 4 : 0);
    T::CheckCount(bytes, position, state.m_nNumGeoChunk, fixed, "geometry chunk");

    // Only the position pool's size is used to check vertex ranges, so the normal, UV, colour and
    // bone pools must be at least as long.
    const uint64_t poolVerts = state.posDatas.size(), poolTris = state.m_vIndices.size();
    // The budgets live outside the loop because all chunks draw on them together.
    uint64_t vertBudget = std::max(poolVerts * kMaxCopiesPerPoolEntry, kMinCopyBudget);
    uint64_t triBudget = std::max(poolTris * kMaxCopiesPerPoolEntry, kMinCopyBudget);
    const CZivuRBoneGroups* groups = model.m_boneGroups.get();

    vChunk.assign(1, {});
    auto& list = vChunk[0];
    list.resize(state.m_nNumGeoChunk);
    for (uint32_t ci = 0; ci < list.size(); ++ci) {
        CZivuRGeoChunk& chunk = list[ci];
        XGEOCHUNKDATA& d = chunk.m_data;
        d.szGeoName = T::GetStringToByte(bytes, position);
        chunk.name = T::AsciiText(d.szGeoName);
        const std::string script = T::GetStringToByte(bytes, position);
        // An absent script is stored as "0", not as an empty string.
        d.strScript = script.empty() ? "0" : T::AsciiText(script);
        d.dwMtlID = static_cast<uint32_t>(T::getInt32(bytes, position));
        const uint8_t kind = T::getByte(bytes, position);
        // Bit 4 counts only together with bit 2: a kind of 6 gives a billboard with the
        // vertical-ground flag, while 4 alone sets nothing. Bit 8 is handled after the arrays are
        // filled.
        if (kind & 1) d.dwType |= XGEO_ALPHA_MESH;
        if (kind & 2) {
            d.dwType |= XGEO_BILLBOARD;
            if (kind & 4) d.dwFlag = XGEO_FLAG_VERTICALGROUND;
        }
        // The optional fields have no marker of their own; the flags alone decide whether they are
        // present, so a wrong test here would shift every later read.
        if (flags & X2_FLAG_HASRENDERFLAG) chunk.m_uRenderFlag[1] = T::getUInt32(bytes, position);
        if (flags & X2_FLAG_HASMTLFLAG)
            chunk.m_MaterialType = static_cast<eMaterialType>(T::getUInt32(bytes, position));
        if (flags & X2_FLAG_HASGEOFLAG)
            chunk.m_GeometryType = static_cast<eGeometryType>(T::getUInt32(bytes, position));
        d.dwVisibleCtrlBoneId = static_cast<uint32_t>(T::getInt32(bytes, position));
        const uint32_t parts = T::getUInt32(bytes, position);
        // A part is five 4-byte integers, hence 20.
        T::CheckCount(bytes, position, parts, 20, "geometry part");

        uint16_t base = 0;
        for (uint32_t p = 0; p < parts; ++p) {
            const int32_t vStart = T::getInt32(bytes, position), vCount = T::getInt32(bytes, position);
            const int32_t tStart = T::getInt32(bytes, position), tCount = T::getInt32(bytes, position);
            const int32_t group = T::getInt32(bytes, position);
            CheckRange(vStart, vCount, poolVerts, "vertex", ci);
            CheckRange(tStart, tCount, poolTris, "triangle", ci);
            if (p == 0) {
                // CheckRange lets an empty range start at the end of the pool, but the line below
                // reads that triangle, so the first part needs a start strictly inside.
                if (uint64_t(tStart) >= poolTris)
                    T::Fail("geometry chunk " + std::to_string(ci) + ": first triangle " +
                            std::to_string(tStart) + " lies outside the pool of " + std::to_string(poolTris));
                // The first index of the chunk's first triangle becomes the base for the triangles
                // of all its parts.
                base = state.m_vIndices[static_cast<size_t>(tStart)].nId[0];
            }
            if (uint64_t(vCount) > vertBudget || uint64_t(tCount) > triBudget)
                T::Fail("geometry chunk " + std::to_string(ci) + ": the chunks copy more than " +
                        std::to_string(kMaxCopiesPerPoolEntry) + " times the vertex pool");
            vertBudget -= uint64_t(vCount);
            triBudget -= uint64_t(tCount);

            d.pBoneGroupIndicesOfs.push_back(static_cast<uint8_t>(group));
            // Stays null for a part without vertices, which may name a missing group; the loop
            // that uses it then does not run.
            const XBONEGROUPDATA* g = nullptr;
            if (vCount > 0) {
                if (!groups || group < 0 || static_cast<size_t>(group) >= groups->vBoneGroupData.size())
                    T::Fail("geometry chunk " + std::to_string(ci) + ": bone group " + std::to_string(group) +
                            " does not exist");
                g = &groups->vBoneGroupData[static_cast<size_t>(group)];
            }
            const auto vb = static_cast<size_t>(vStart), ve = vb + static_cast<size_t>(vCount);
            d.pVerticesOfs.insert(d.pVerticesOfs.end(), state.posDatas.begin() + vb,
                                  state.posDatas.begin() + ve);
            d.pNormalsOfs.insert(d.pNormalsOfs.end(), state.nrmDatas.begin() + vb,
                                 state.nrmDatas.begin() + ve);
            d.pUVOfs[0].insert(d.pUVOfs[0].end(), state.uvDatas.begin() + vb, state.uvDatas.begin() + ve);
            d.pVerticesColorOfs.insert(d.pVerticesColorOfs.end(), state.colorDatas.begin() + vb,
                                       state.colorDatas.begin() + ve);
            // Each chunk remaps its own copy from the pool's group indices, so a vertex shared by
            // two parts or chunks gets the ids of the group that uses it, once.
            for (size_t v = vb; v < ve; ++v) {
                // Works on a copy, because remapping the pool entry would make a second part that
                // shares the vertex look up an id as if it were an index. For a group holding 7,
                // 12 and 30, index 2 becomes 30.
                XFBONEPALETTESAVE pal = state.saveDatas[v];
                for (auto& b : pal.byBoneID) {
                    if (b >= g->pBonesIDOfs.size())
                        T::Fail("geometry chunk " + std::to_string(ci) + ": bone index " + std::to_string(b) +
                                " is outside bone group " + std::to_string(group) + " of " +
                                std::to_string(g->pBonesIDOfs.size()));
                    b = static_cast<uint8_t>(g->pBonesIDOfs[b]);
                }
                d.pBoneInfl.push_back(pal);
            }
            const auto tb = static_cast<size_t>(tStart), te = tb + static_cast<size_t>(tCount);
            d.pIndicesOfs.insert(d.pIndicesOfs.end(), state.m_vIndices.begin() + tb,
                                 state.m_vIndices.begin() + te);
        }
        // Runs once after all parts, so no triangle is shifted twice. With a base of 500, the
        // triangle 500, 501, 502 becomes 0, 1, 2.
        for (auto& tri : d.pIndicesOfs)
            for (auto& i : tri.nId) i = static_cast<uint16_t>(i - base);

        d.VerticesCot = static_cast<uint32_t>(d.pVerticesOfs.size());
        d.NormalsCot = static_cast<uint32_t>(d.pNormalsOfs.size());
        d.UVCot = static_cast<uint32_t>(d.pUVOfs[0].size());
        d.VerticesColorCot = static_cast<uint32_t>(d.pVerticesColorOfs.size());
        d.IndicesCot = static_cast<uint32_t>(d.pIndicesOfs.size());
        d.BoneGroupIndicesCot = parts;
        // Only the two counts are overridden, so from here on they may differ from the array
        // sizes, and code that walks the arrays must not assume they match.
        if (kind & 8) {  // a single quad, whatever the arrays hold
            d.VerticesCot = 4;
            d.IndicesCot = 2;
        }
    }
    return true;
}

}  // namespace XFILE::Reader
