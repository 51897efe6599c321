#pragma once
// Texture names of a model; the position in the array is the texture id materials use.
#include <cstdint>
#include <string>
#include <vector>

#include "model_format/XData.h"

namespace XFILE::Reader {

struct XFTEXTUREDATA {
    std::string szTexName;  // GB2312 bytes without terminator; empty when absent
};

struct XFTEXTURESAVE {
    uint32_t dwDataChunkAddr = 0;
    uint32_t dwBitmapNameAddr = 0;
};

class CZivuRTextures {
public:
    static constexpr int MDX_MAX_PATH = 260;
    static constexpr uint32_t MDX_TEXTURE_NUM_MAX = 256;

    std::vector<XFTEXTUREDATA> TexNameArray;
    std::vector<XFTEXTURESAVE> TextureAddrArray;

    bool ReadFromXFile(XBytes bytes, uint32_t& position, CXDATA& state);
    bool ReadFromXFile(CXDATA& state);  // table container
};

}  // namespace XFILE::Reader
