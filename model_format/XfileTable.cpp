// The table container ("ZIVUR"): a fixed header, a tag table and two zlib blocks. Nothing in the
// client reads models this way; the reader is kept for tools and old files.
#include <algorithm>

#include "model_format/DataChunkLoader.h"
#include "model_format/VornMdx.h"
#include "model_format/XFileSettings.h"
#include "model_format/Xfile.h"

namespace XFILE {
namespace {

using T = CXfileTool;

// Loads a model from the table container in two stages. Load checks the magic, lets DataChunk copy
// counts and addresses from the tag table into CXDATA, and then inflates the two blocks into
// Headbuffer and Databuffer. After that, ReadTableSections builds a section object for each count
// that is not zero, and each object reads its records from the same CXDATA, so the state must be
// filled first. The LoadFromXFile methods do this on a fresh model and call AdoptSections last, so
// an error raised while reading leaves the target model as it was.
struct TagField {
    const char* tag;
    uint32_t CXDATA::*field;
};

constexpr TagField kTags[] = {
    {"ntex", &CXDATA::m_nNumTexture},
    {"atex", &CXDATA::m_dwTextureSetAddr},
    {"nmtl", &CXDATA::m_nNumMtl},
    {"amtl", &CXDATA::m_dwMtlSetAddr},
    {"ngeo", &CXDATA::m_nNumGeoChunk},
    {"ageo", &CXDATA::m_dwGeometryAddr},
    {"nbon", &CXDATA::m_nNumBone},
    {"abon", &CXDATA::m_dwSkeletonAddr},
    {"nbgp", &CXDATA::m_nNumBoneGroup},
    {"abgp", &CXDATA::m_dwBoneGroupSetAddr},
    {"natt", &CXDATA::m_nNumAttachment},
    {"aatt", &CXDATA::m_dwAttachmentSetAddr},
    {"nrib", &CXDATA::m_nNumRibbonEmitter},
    {"arib", &CXDATA::m_dwRibbonEmitterSetAddr},
    {"nprt", &CXDATA::m_nNumParticleEmitter},
    {"aprt", &CXDATA::m_dwParticleEmitterSetAddr},
    {"nact", &CXDATA::m_nNumAction},
    {"aact", &CXDATA::m_dwActionListAddr},
    {"bobj", &CXDATA::m_dwBObjAddr},
    {"bob2", &CXDATA::m_dwBObj2Addr},
    {"acfg", &CXDATA::m_dwCfgAddr},
    {"cfgs", &CXDATA::m_dwCfgSize},
    {"desc", &CXDATA::m_dwDescAddr},
    {"rib6", &CXDATA::m_dwRibbonEmitterSetAddrVer6Ex},
    {"mtsi", &CXDATA::m_dwMtlSetAddr_SelfIllminateEx},
};

// One packed block: a zeroed array of the stated size, replaced by the inflated content. A damaged
// stream keeps the zeroed array, as the container's users expect.
std::vector<uint8_t> ReadBlock(XBytes bytes, uint32_t& position, uint32_t statedSize, uint32_t packedSize) {
    // A packed size of 0 gives an empty block, whatever the stated size is.
    if (packedSize == 0) return {};
    T::Require(bytes, position, packedSize);
    // The stated size comes from the file, so it is limited before the array is allocated.
    if (statedSize > XFileSettings::MaxInflatedBytes())
        T::Fail("table container block of " + std::to_string(statedSize) + " bytes is larger than the limit");
    const XBytes packed = bytes.subspan(position, packedSize);
    // Moves past the block before inflating it, so the next block is still found when this one is
    // damaged.
    position += packedSize;
    std::vector<uint8_t> block(statedSize, 0);
    try {
        // Offset 2 skips the two-byte zlib header, since UnZipData takes raw deflate. The result
        // replaces the whole array, so its length is that of the inflated data and is not compared
        // with the stated size.
        block = CXfile::UnZipData(packed, 2, 4096);
    } catch (const XFileReadError&) {
    }
    return block;
}

}  // namespace

// Walks the table by tag. A known entry takes 12 bytes: the tag, 4 skipped bytes and the value, so
// a length of 24 holds two of them. After an unknown tag the next 4 bytes are tried as a tag,
// which is how the walk finds the following known entry. If a tag is repeated, the last value
// stays.
void CXfile::DataChunk(XBytes bytes, uint32_t begin, uint32_t length, CXDATA& state) {
    uint32_t position = begin;
    // Summed in 64 bits, because a large length from the file could wrap a 32-bit end and stop the
    // walk early.
    const uint64_t end = uint64_t(begin) + length;
    while (position < end) {
        const uint32_t tag = T::getUInt32(bytes, position);
        for (const TagField& t : kTags) {
            if (tag != CDataChunkLoader::DC_TAG(t.tag)) continue;
            T::skip(bytes, position, 4);  // not read
            state.*(t.field) = T::getUInt32(bytes, position);
            break;
        }
        // An entry with an unknown tag moves on by its 4 tag bytes only.
    }
}

// Data without the magic returns quietly and leaves `state` untouched. The version is at offset
// 80, the table size at 84 and the table itself at 88.
void CXfile::Load(XBytes bytes, CXDATA& state) {
    static constexpr uint8_t kMagic[] = {'Z', 'I', 'V', 'U', 'R'};
    if (bytes.size() < 5 || !std::equal(kMagic, kMagic + 5, bytes.begin())) return;
    uint32_t position = XF_MAXNAME;
    state.m_dwVersion = T::getUInt32(bytes, position);
    state.m_dwTableSize = T::getUInt32(bytes, position);
    DataChunk(bytes, 88, state.m_dwTableSize, state);
    // The 64-bit test comes before the 32-bit sum below, which could otherwise wrap to an offset
    // inside the file.
    if (uint64_t(88) + state.m_dwTableSize > bytes.size())
        T::Fail("table container: tag table runs past the end");
    position = 88 + state.m_dwTableSize;
    // Four sizes follow the table, both unpacked sizes first and then both packed ones. With a
    // table of 24 bytes they start at 112 and the first block at 128.
    const uint32_t headSize = T::getUInt32(bytes, position);
    const uint32_t dataSize = T::getUInt32(bytes, position);
    const uint32_t headPacked = T::getUInt32(bytes, position);
    const uint32_t dataPacked = T::getUInt32(bytes, position);
    state.Headbuffer = ReadBlock(bytes, position, headSize, headPacked);
    state.Databuffer = ReadBlock(bytes, position, dataSize, dataPacked);
}

void CXfile::Loader(const std::string& path, CXDATA& state) {
    std::vector<uint8_t> bytes = ReadWholeFile(path);
    if (bytes.empty()) return;
    Load(bytes, state);
}

}  // namespace XFILE

namespace XFILE::Reader {

// Failures are reported by exceptions; whenever this returns, the answer is true.
bool CVornMdx::LoadFromXFile(const std::string& path, int /*flag*/) {
    CXDATA state;
    CXfile::getSingleton().Loader(path, state);
    CVornMdx fresh;
    fresh.m_strFilename = path;
    fresh.ReadTableSections(state);
    AdoptSections(std::move(fresh));
    return true;
}

// Reads from memory; `path` is only stored as the model's file name. Unlike the overload above, it
// also reads a bounding box, but only when the table gave no address for "acfg".
bool CVornMdx::LoadFromXFile(const std::string& path, int /*flag*/, XBytes bytes) {
    CXDATA state;
    CXfile::getSingleton().Load(bytes, state);
    CVornMdx fresh;
    fresh.m_strFilename = path;
    fresh.ReadTableSections(state);
    if (state.m_dwCfgAddr == 0) {
        fresh.m_BoundingBox = std::make_unique<CZivuRModeBoundingBox>();
        fresh.m_BoundingBox->ReadFromXFile(state);
    }
    AdoptSections(std::move(fresh));
    return true;
}

// A section whose count is zero is not created, so its pointer stays as it was, and users must
// test it. Where a section has pSrcMdx, it is set before the read so that it is valid while the
// records are read.
void CVornMdx::ReadTableSections(CXDATA& state) {
    try {
        if (state.m_nNumTexture) {
            m_textures = std::make_unique<CZivuRTextures>();
            m_textures->ReadFromXFile(state);
        }
        if (state.m_nNumBone) {
            m_skeleton = std::make_unique<CZivuRSkeleton>();
            m_skeleton->ReadFromXFile(state);
        }
        if (state.m_nNumMtl) {
            m_mtls = std::make_unique<CZivuRMaterials>();
            m_mtls->ReadFromXFile(state);
        }
        if (state.m_nNumBoneGroup) {
            m_boneGroups = std::make_unique<CZivuRBoneGroups>();
            m_boneGroups->ReadFromXFile(state);
        }
        if (state.m_nNumGeoChunk) {
            m_geometry = std::make_unique<CZivuRGeometry>();
            m_geometry->pSrcMdx = this;
            m_geometry->ReadFromXFile(state);
        }
        if (state.m_nNumAttachment) {
            m_attachments = std::make_unique<CZivuRAttachments>();
            m_attachments->ReadFromXFile(state);
        }
        if (state.m_nNumRibbonEmitter) {
            m_ribbonEmitters = std::make_unique<CZivuRRibbonEmitters>();
            m_ribbonEmitters->pSrcMdx = this;
            m_ribbonEmitters->ReadFromXFile(state);
        }
        if (state.m_nNumParticleEmitter) {
            m_particleEmitters = std::make_unique<CZivuRParticleEmitters>();
            m_particleEmitters->pSrcMdx = this;
            m_particleEmitters->ReadFromXFile(state);
        }
        if (state.m_nNumAction) {
            m_Sequence = std::make_unique<CZivuRSequence>();
            m_Sequence->ReadFromXFile(state);
        }
    } catch (const std::bad_alloc&) {
        // Counts from the file can ask for more memory than there is; turning both allocation
        // errors into XFileReadError leaves callers one type to handle for bad data.
        throw XFileReadError("table container: out of memory");
    } catch (const std::length_error&) {
        throw XFileReadError("table container: a count is too large");
    }
}

}  // namespace XFILE::Reader
