/*
 * Reads the texture names in stored order, one length-checked string per texture, so array
 * positions match the order in the file.
 */
#include "model_format/ZivuRTextures.h"

namespace XFILE::Reader {

bool CZivuRTextures::ReadFromXFile(XBytes bytes, uint32_t& position, CXDATA& state) {
    CXfileTool::CheckCount(bytes, position, state.m_nNumTexture, 4, "texture");
    TexNameArray.resize(state.m_nNumTexture);
    for (auto& t : TexNameArray) t.szTexName = CXfileTool::GetStringToByte(bytes, position);
    return true;
}

}  // namespace XFILE::Reader
