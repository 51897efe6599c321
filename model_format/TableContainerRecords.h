// Shared readers of the table container's sections: a checked cursor over the inflated block an
// address points into, and the two text forms stored by address.
#pragma once

#include <algorithm>
#include <string>

#include "model_format/DataChunkLoader.h"
#include "model_format/VornMdx.h"

namespace XFILE::Reader::TableRecords {

using T = CXfileTool;

// A cursor over the block an address points into.
class Rec {
public:
    Rec(const CXDATA& s, uint32_t address) : block_(s.GetBuffer(address)), pos_(CXDATA::getdwAddr(address)) {}
    // Raises unless `count` records of `size` bytes start here.
    Rec& Need(uint64_t count, uint64_t size, const char* what) {
        T::CheckCount(block_, pos_, count, size, what);
        return *this;
    }
    uint32_t u32() { return T::getUInt32(block_, pos_); }
    int32_t i32() { return T::getInt32(block_, pos_); }
    int16_t i16() { return T::getInt16(block_, pos_); }
    uint16_t u16() { return T::getUInt16(block_, pos_); }
    uint8_t u8() { return T::getByte(block_, pos_); }
    float f32() { return T::getFloat(block_, pos_); }
    KX3D_Vector3 vec() {
        KX3D_Vector3 v;
        v.x = f32();
        v.y = f32();
        v.z = f32();
        return v;
    }
    std::string bytes(uint32_t n) { return T::getBytes(block_, pos_, n); }
    void skip(uint32_t n) { T::skip(block_, pos_, n); }
    uint32_t pos() const { return pos_; }

private:
    XBytes block_;
    uint32_t pos_;
};

// Zero-terminated text at an address (to the end of the block when there is no zero).
inline std::string TextAt(const CXDATA& s, uint32_t address) {
    const auto& block = s.GetBuffer(address);
    const uint32_t off = CXDATA::getdwAddr(address);
    if (off > block.size()) T::Fail("name address " + std::to_string(address) + " lies outside its block");
    auto begin = block.begin() + off;
    auto end = std::find_if(begin, block.end(), CXfileTool::byteEquals0);
    return std::string(begin, end);
}

// The "scrp" text of a script block: a u32 size, then tagged string chunks.
inline std::string ScriptAt(const CXDATA& s, uint32_t address) {
    const auto& block = s.GetBuffer(address);
    uint32_t pos = CXDATA::getdwAddr(address);
    const uint32_t size = T::getUInt32(block, pos);
    const uint64_t end = uint64_t(pos) + size;
    CDataChunkLoader loader;
    std::string text;
    while (pos < end) {
        loader.SetChunkName(block, pos);
        if (loader.TryReadStringChunk(block, "scrp", pos, text)) return text;
    }
    return {};
}

}  // namespace XFILE::Reader::TableRecords
