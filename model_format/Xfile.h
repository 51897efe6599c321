#pragma once
// The model-file reader. It keeps no state between calls: everything of one read lives in the
// CXDATA the caller passes, and the result goes into the caller's model object.
#include <cstdint>
#include <string>
#include <vector>

#include "model_format/XData.h"

namespace XFILE::Reader {
class CVornMdx;
}

namespace XFILE {

class CXfile {
public:
    static constexpr uint32_t XF_MAXNAME = 80;
    static constexpr uint32_t XF_BEGINNAME = 96;

    static CXfile& getSingleton();

    // ".x2": reads the whole image into `model`. A malformed image raises XFileReadError (the
    // message names the section and the offset) and leaves `model` unchanged.
    void Load(XBytes bytes, CXDATA& state, Reader::CVornMdx& model);
    // ".x2" from a file path; an empty file does nothing.
    void Loader(const std::string& path, CXDATA& state, Reader::CVornMdx& model);

    // Table container ("ZIVUR"): reads the header, the tag table and the two blocks into `state`.
    void Load(XBytes bytes, CXDATA& state);
    void Loader(const std::string& path, CXDATA& state);
    void DataChunk(XBytes bytes, uint32_t begin, uint32_t length, CXDATA& state);

    // Section hand-offs of the ".x2" reader.
    void ReadTextureData(XBytes bytes, uint32_t& position, CXDATA& state, Reader::CVornMdx& model);
    void ReadMtlData(XBytes bytes, uint32_t& position, CXDATA& state, Reader::CVornMdx& model);
    void ReadFrameData(XBytes bytes, uint32_t& position, CXDATA& state);
    void ReadBoneData(XBytes bytes, uint32_t& position, CXDATA& state, Reader::CVornMdx& model);
    void ReadParticleEmitterData(XBytes bytes, uint32_t& position, CXDATA& state, Reader::CVornMdx& model);
    void ReadRibbonEmitterData(XBytes bytes, uint32_t& position, CXDATA& state, Reader::CVornMdx& model);
    void ReadActionData(XBytes bytes, uint32_t& position, CXDATA& state, Reader::CVornMdx& model);
    void ReadSkinMeshData(XBytes bytes, uint32_t& position, CXDATA& state, Reader::CVornMdx& model);
    void ReadModeBoundingBoxData(XBytes bytes, uint32_t& position, CXDATA& state, Reader::CVornMdx& model);

    // Inflates the raw deflate stream from `offset` to the end of `bytes`; `length` is the size
    // of each copy step (0 answers an empty array). A damaged or cut stream, or one larger than
    // XFileSettings::MaxInflatedBytes, raises XFileReadError.
    static std::vector<uint8_t> UnZipData(XBytes bytes, uint32_t offset, int32_t length);

    static std::vector<uint8_t> ReadWholeFile(const std::string& path);

private:
    CXfile() = default;
    void ReadSequential(XBytes bytes, CXDATA& state, Reader::CVornMdx& model);
};

}  // namespace XFILE
