/*
 * Reads a model file front to back into a model and its read state. A single position runs through
 * the whole image: each section starts where the one before it stopped, so the order of the calls
 * is the layout of the file. The header fills the counts and feature bits in the state, and the
 * section readers use them to decide whether to run and how much to read. Failures surface as
 * XFileReadError, and the caller's model is replaced only after the last section has been read.
 */
#include "model_format/Xfile.h"

#include <filesystem>
#include <fstream>

#include "model_format/DataChunkLoader.h"
#include "model_format/VornMdx.h"

namespace XFILE {
namespace {

using T = CXfileTool;
using namespace Reader;

}  // namespace

CXfile& CXfile::getSingleton() {
    static CXfile instance;
    return instance;
}

std::vector<uint8_t> CXfile::ReadWholeFile(const std::string& path) {
    std::error_code ec;
    if (std::filesystem::is_directory(path, ec)) T::Fail("\"" + path + "\" is a directory");
    // Opened at the end so that tellg gives the size; the seek to 0 below is needed before
    // reading.
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    if (!in) T::Fail("cannot open \"" + path + "\"");
    std::streamoff size = in.tellg();
    if (size < 0) T::Fail("cannot read \"" + path + "\"");
    if (static_cast<uint64_t>(size) > UINT32_MAX) T::Fail("\"" + path + "\" is larger than 4 GiB");
    std::vector<uint8_t> bytes(static_cast<size_t>(size));
    in.seekg(0);
    if (size > 0 && !in.read(reinterpret_cast<char*>(bytes.data()), size))
        T::Fail("cannot read \"" + path + "\"");
    return bytes;
}

void CXfile::Loader(const std::string& path, CXDATA& state, CVornMdx& model) {
    std::vector<uint8_t> bytes = ReadWholeFile(path);
    // An empty file is no error here: state and model stay as they were.
    if (bytes.empty()) return;
    Load(bytes, state, model);
}

void CXfile::Load(XBytes bytes, CXDATA& state, CVornMdx& model) {
    if (bytes.size() > UINT32_MAX) T::Fail("model image is larger than 4 GiB");
    // Read into a model of our own and hand it over only when the whole file has been read:
    // a file that fails part way leaves no half-filled model behind.
    CVornMdx fresh;
    // Only the model is protected this way. The state is filled directly and is neither cleared
    // first nor restored on failure, so pass a fresh one for each file.
    ReadSequential(bytes, state, fresh);
    model.AdoptSections(std::move(fresh));
}

void CXfile::ReadSequential(XBytes bytes, CXDATA& state, CVornMdx& model) {
    const char* section = "header";
    try {
        uint32_t position = 0;
        {
            const uint32_t n = T::getUInt32(bytes, position);
            // The sum is done in 64 bits because a length of 0xFFFFFFFF plus one would wrap to 0
            // and pass. A length of 5 moves the position from 4 to 10: the string and one more
            // byte.
            if (n != 0 && uint64_t(n) + 1 > bytes.size() - position)
                T::Fail("leading string of " + std::to_string(n) +
                        " bytes at offset 0 runs past the end of the data (" + std::to_string(bytes.size()) +
                        " bytes): cut short, or not a model file");
            if (n != 0) position += n + 1;
        }
        // With the vers tag come a version, the feature bits and a tagged texture count. Otherwise
        // this word is dropped, the next one is the texture count, and the feature bits keep the
        // value the state came with.
        const uint32_t first = T::getUInt32(bytes, position);
        if (first == CDataChunkLoader::DC_TAGNormal("vers")) {
            T::skip(bytes, position, 4);  // version, not kept
            CDataChunkLoader::DataChunkNormal(bytes, position, "flag", state.m_uX2Flags);
            CDataChunkLoader::DataChunkNormal(bytes, position, "ntxt", state.m_nNumTexture);
        } else {
            state.m_nNumTexture = T::getUInt32(bytes, position);
        }
        CDataChunkLoader::DataChunkNormal(bytes, position, "nmtl", state.m_nNumMtl);
        CDataChunkLoader::DataChunkNormal(bytes, position, "ngeo", state.m_nNumGeoChunk);
        CDataChunkLoader::DataChunkNormal(bytes, position, "nbon", state.m_nNumBone);
        state.m_nNumFrame = T::getUInt32(bytes, position);
        CDataChunkLoader::DataChunkNormal(bytes, position, "npem", state.m_nNumParticleEmitter);
        // The count is present only with this bit, so the flags must be read first; without it the
        // count keeps its value, 0 in a cleared state, and the ribbon section is skipped.
        if (state.HasFlag(X2_FLAG_HASRIBBON))
            CDataChunkLoader::DataChunkNormal(bytes, position, "nrem", state.m_nNumRibbonEmitter);
        CDataChunkLoader::DataChunkNormal(bytes, position, "nact", state.m_nNumAction);

        section = "textures";
        ReadTextureData(bytes, position, state, model);
        section = "materials";
        ReadMtlData(bytes, position, state, model);
        section = "frame lists";
        ReadFrameData(bytes, position, state);
        section = "bones";
        ReadBoneData(bytes, position, state, model);
        section = "particle emitters";
        ReadParticleEmitterData(bytes, position, state, model);
        section = "ribbon emitters";
        ReadRibbonEmitterData(bytes, position, state, model);
        section = "actions";
        ReadActionData(bytes, position, state, model);
        section = "skinned mesh";
        ReadSkinMeshData(bytes, position, state, model);
        section = "bounding box";
        ReadModeBoundingBoxData(bytes, position, state, model);
    } catch (const XFileReadError& e) {
        // The section name is put in front to show where reading stopped. The two handlers below
        // turn allocation failures into the same type, so callers need to catch only one.
        throw XFileReadError(std::string(section) + ": " + e.what());
    } catch (const std::bad_alloc&) {
        throw XFileReadError(std::string(section) + ": out of memory");
    } catch (const std::length_error&) {
        throw XFileReadError(std::string(section) + ": a count is too large");
    }
}

void CXfile::ReadTextureData(XBytes bytes, uint32_t& position, CXDATA& state, CVornMdx& model) {
    // A count of zero takes no bytes and leaves the model's pointer null, so users of the model
    // must test it. The material, bone, emitter and action readers work the same way.
    if (state.m_nNumTexture == 0) return;
    model.m_textures = std::make_unique<CZivuRTextures>();
    model.m_textures->ReadFromXFile(bytes, position, state);
}

void CXfile::ReadMtlData(XBytes bytes, uint32_t& position, CXDATA& state, CVornMdx& model) {
    if (state.m_nNumMtl == 0) return;
    model.m_mtls = std::make_unique<CZivuRMaterials>();
    model.m_mtls->ReadFromXFile(bytes, position, state);
}

void CXfile::ReadFrameData(XBytes bytes, uint32_t& position, CXDATA& state) {
    // Frames to read are the full count unless the file is sampled: with 300 frames of which 20
    // are sampled, this ends as 20.
    state.m_iReadFrame = state.m_nNumFrame;
    if (!state.HasFlag(X2_FLAG_SAMPLEANIM)) return;
    state.m_nSampleRate = T::getUInt32(bytes, position);
    const uint32_t s = T::getUInt32(bytes, position);
    // Checked before the resize, so a damaged count fails here instead of first allocating a huge
    // list.
    T::CheckCount(bytes, position, s, 4, "sampled frame");
    state.m_lstSampleFrames.resize(s);
    for (auto& f : state.m_lstSampleFrames) f = T::getInt32(bytes, position);
    state.m_hasSampleFrames = true;
    // Four bytes is the least an action can take here, its own frame count with no frames after
    // it.
    T::CheckCount(bytes, position, state.m_nNumAction, 4, "action frame list");
    state.m_lstActionFrameList.resize(state.m_nNumAction);
    for (auto& list : state.m_lstActionFrameList) {
        const uint32_t c = T::getUInt32(bytes, position);
        T::CheckCount(bytes, position, c, 4, "action frame");
        list.resize(c);
        for (auto& f : list) f = T::getInt32(bytes, position);
    }
    state.m_iReadFrame = s;
}

void CXfile::ReadBoneData(XBytes bytes, uint32_t& position, CXDATA& state, CVornMdx& model) {
    if (state.m_nNumBone == 0) return;
    model.m_skeleton = std::make_unique<CZivuRSkeleton>();
    model.m_skeleton->ReadFromXFile(bytes, position, state);
}

void CXfile::ReadParticleEmitterData(XBytes bytes, uint32_t& position, CXDATA& state, CVornMdx& model) {
    if (state.m_nNumParticleEmitter == 0) return;
    model.m_particleEmitters = std::make_unique<CZivuRParticleEmitters>();
    model.m_particleEmitters->ReadFromXFile(bytes, position, state);
}

void CXfile::ReadRibbonEmitterData(XBytes bytes, uint32_t& position, CXDATA& state, CVornMdx& model) {
    if (state.m_nNumRibbonEmitter == 0) return;
    model.m_ribbonEmitters = std::make_unique<CZivuRRibbonEmitters>();
    model.m_ribbonEmitters->ReadFromXFile(bytes, position, state);
}

void CXfile::ReadActionData(XBytes bytes, uint32_t& position, CXDATA& state, CVornMdx& model) {
    if (state.m_nNumAction == 0) return;
    model.m_Sequence = std::make_unique<CZivuRSequence>();
    model.m_Sequence->ReadFromXFile(bytes, position, state);
}

void CXfile::ReadSkinMeshData(XBytes bytes, uint32_t& position, CXDATA& state, CVornMdx& model) {
    if (T::getUInt32(bytes, position) != CDataChunkLoader::DC_TAGNormal("skmh")) return;
    const uint32_t v = T::getUInt32(bytes, position);
    // One vertex takes 56 bytes: position 12, normal 12, texture coordinates 8, colour 4, weights
    // 16 and bone ids 4. Any change to the loop below has to keep this sum in step.
    T::CheckCount(bytes, position, v, 56, "pool vertex");
    state.posDatas.resize(v);
    state.nrmDatas.resize(v);
    state.uvDatas.resize(v);
    state.colorDatas.resize(v);
    state.saveDatas.resize(v);
    for (uint32_t i = 0; i < v; ++i) {
        auto& p = state.posDatas[i];
        T::getXYZ(bytes, position, p);
        auto& n = state.nrmDatas[i];
        T::getXYZ(bytes, position, n);
        state.uvDatas[i].u = T::getFloat(bytes, position);
        state.uvDatas[i].v = T::getFloat(bytes, position);
        state.colorDatas[i] = T::getUInt32(bytes, position);
        auto& pal = state.saveDatas[i];
        // The file holds the weights before the bone ids, the reverse of the struct, so the record
        // cannot be copied in one piece.
        for (float& w : pal.fWeight) w = T::getFloat(bytes, position);
        for (uint8_t& b : pal.byBoneID) b = T::getByte(bytes, position);
        pal.byNumBone = 2;  // whatever the weights say
    }
    const uint32_t t = T::getUInt32(bytes, position);
    T::CheckCount(bytes, position, t, 6, "triangle");
    state.m_vIndices.resize(t);
    for (auto& tri : state.m_vIndices)
        for (auto& i : tri.nId) i = T::getUInt16(bytes, position);

    state.m_nNumBoneGroup = T::getUInt32(bytes, position);
    if (state.m_nNumBoneGroup != 0) {
        model.m_boneGroups = std::make_unique<CZivuRBoneGroups>();
        model.m_boneGroups->ReadFromXFile(bytes, position, state);
    }
    // Replaces the count from the header. Geometry comes last and is also given the model, which
    // by now holds the sections read before it.
    state.m_nNumGeoChunk = T::getUInt32(bytes, position);
    if (state.m_nNumGeoChunk != 0) {
        model.m_geometry = std::make_unique<CZivuRGeometry>();
        model.m_geometry->ReadFromXFile(bytes, position, state, model);
    }
}

void CXfile::ReadModeBoundingBoxData(XBytes bytes, uint32_t& position, CXDATA& state, CVornMdx& model) {
    // No count or flag is tested here, so a model read to the end has a box object.
    model.m_BoundingBox = std::make_unique<CZivuRModeBoundingBox>();
    model.m_BoundingBox->ReadFromXFile(bytes, position, state);
}

}  // namespace XFILE
