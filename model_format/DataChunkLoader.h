#pragma once
// Four-character tags. DC_TAG is the little-endian value of the name's bytes (table container);
// DC_TAGNormal the same with the bytes swapped (".x2" files store their tags reversed).
#include <cstdint>
#include <string>
#include <string_view>

#include "model_format/XfileTool.h"

namespace XFILE {

class CDataChunkLoader {
public:
    uint32_t m_dwChunkName = 0;

    static constexpr uint32_t DC_TAG(std::string_view name) {
        if (name.size() != 4) return 0;
        return uint32_t(uint8_t(name[0])) | uint32_t(uint8_t(name[1])) << 8 |
               uint32_t(uint8_t(name[2])) << 16 | uint32_t(uint8_t(name[3])) << 24;
    }
    static constexpr uint32_t DC_TAGNormal(std::string_view name) {
        uint32_t v = DC_TAG(name);
        return (v >> 24) | ((v >> 8) & 0xFF00) | ((v << 8) & 0xFF0000) | (v << 24);
    }

    void SetChunkName(XBytes bytes, uint32_t& position) {
        m_dwChunkName = CXfileTool::getUInt32(bytes, position);
    }
    uint32_t GetChunkName() const { return m_dwChunkName; }
    bool IsChunk(std::string_view name) const { return m_dwChunkName == DC_TAG(name); }
    bool IsChunkNormal(std::string_view name) const { return m_dwChunkName == DC_TAGNormal(name); }

    bool TryReadUint32Chunk(XBytes bytes, std::string_view name, uint32_t& position, uint32_t& value) const;
    bool TryReadUint32ChunkNormal(XBytes bytes, std::string_view name, uint32_t& position,
                                  uint32_t& value) const;
    bool TryReadStringChunk(XBytes bytes, std::string_view name, uint32_t& position, std::string& text) const;
    bool TryReadStringChunkNormal(XBytes bytes, std::string_view name, uint32_t& position,
                                  std::string& text) const;
    void SkipChunk(uint32_t& position) const {}
    static uint32_t GetStringCount(XBytes bytes, uint32_t position);

    // Optional tagged value: when the four bytes at the position are the reversed tag of `name`,
    // reads the u32 after it into `value` and advances by 8; otherwise changes nothing.
    static bool DataChunkNormal(XBytes bytes, uint32_t& position, std::string_view name, uint32_t& value);

private:
    bool ReadUint32If(bool match, XBytes bytes, uint32_t& position, uint32_t& value) const;
    bool ReadStringIf(bool match, XBytes bytes, uint32_t& position, std::string& text) const;
};

}  // namespace XFILE
