/*
 * Reads tagged values and strings from a byte buffer, moving the caller's position past what was
 * read. The TryRead methods compare the name held in m_dwChunkName, so SetChunkName has to run
 * first; DataChunkNormal keeps no state and compares the bytes at the position instead. A tag that
 * does not match leaves position and output as they were, so callers can try one name after
 * another.
 */
#include "model_format/DataChunkLoader.h"

namespace XFILE {

bool CDataChunkLoader::ReadUint32If(bool match, XBytes bytes, uint32_t& position, uint32_t& value) const {
    if (!match) return false;
    CXfileTool::Require(bytes, position, 8);
    // The value is the second of the two four-byte words; the first is passed over unread.
    value = CXfileTool::getUInt32At(bytes, position + 4);
    position += 8;
    return true;
}

bool CDataChunkLoader::ReadStringIf(bool match, XBytes bytes, uint32_t& position, std::string& text) const {
    uint32_t n = 0;
    // The number read first is the byte length of the text. With position 10 and a length of 3,
    // the text is taken from offset 18.
    if (!ReadUint32If(match, bytes, position, n)) return false;
    text = CXfileTool::getBytes(bytes, position, n);
    return true;
}

bool CDataChunkLoader::TryReadUint32Chunk(XBytes bytes, std::string_view name, uint32_t& position,
                                          uint32_t& value) const {
    return ReadUint32If(IsChunk(name), bytes, position, value);
}
bool CDataChunkLoader::TryReadUint32ChunkNormal(XBytes bytes, std::string_view name, uint32_t& position,
                                                uint32_t& value) const {
    return ReadUint32If(IsChunkNormal(name), bytes, position, value);
}
bool CDataChunkLoader::TryReadStringChunk(XBytes bytes, std::string_view name, uint32_t& position,
                                          std::string& text) const {
    return ReadStringIf(IsChunk(name), bytes, position, text);
}
bool CDataChunkLoader::TryReadStringChunkNormal(XBytes bytes, std::string_view name, uint32_t& position,
                                                std::string& text) const {
    return ReadStringIf(IsChunkNormal(name), bytes, position, text);
}

uint32_t CDataChunkLoader::GetStringCount(XBytes bytes, uint32_t position) {
    uint32_t n = CXfileTool::getUInt32At(bytes, position);
    // A length of 7 gives 12, and 0 gives 4. Lengths whose sum would wrap past 32 bits give
    // UINT32_MAX instead of a small number.
    return n == 0 ? 4 : (n > UINT32_MAX - 5 ? UINT32_MAX : n + 5);
}

bool CDataChunkLoader::DataChunkNormal(XBytes bytes, uint32_t& position, std::string_view name,
                                       uint32_t& value) {
    // The four bytes are always looked at: a header cut before them fails the read.
    if (CXfileTool::getUInt32At(bytes, position) != DC_TAGNormal(name)) return false;
    value = CXfileTool::getUInt32At(bytes, position + 4);
    position += 8;
    return true;
}

}  // namespace XFILE
