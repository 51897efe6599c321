/*
 * Appends little-endian values to byte blocks and joins the head and data blocks into one
 * container. Write puts the fixed-size fields and tags first, then the four block sizes, then the
 * zlib streams.
 */
#include "tools/lib-x2writer/TableWriter.h"

#include <zlib.h>

#include <cstring>
#include <stdexcept>

namespace X2Writer {

using B = TableWriter::Block;

B& B::u8(uint8_t v) {
    bytes.push_back(v);
    return *this;
}
B& B::u16(uint16_t v) {
    // Low byte first: 0x1234 is stored as 34 12.
    return u8(uint8_t(v)).u8(uint8_t(v >> 8));
}
B& B::u32(uint32_t v) {
    return u16(uint16_t(v)).u16(uint16_t(v >> 16));
}
B& B::f32(float f) {
    uint32_t v;
    std::memcpy(&v, &f, 4);
    return u32(v);
}
B& B::text(const std::string& s) {
    bytes.insert(bytes.end(), s.begin(), s.end());
    return u8(0);
}
B& B::fixed(const std::string& s, size_t size) {
    // Text that fills the field gets no terminating zero.
    for (size_t i = 0; i < size; ++i) u8(i < s.size() ? uint8_t(s[i]) : 0);
    return *this;
}
B& B::zeros(size_t n) {
    bytes.insert(bytes.end(), n, 0);
    return *this;
}

namespace {
std::vector<uint8_t> Zlib(const std::vector<uint8_t>& in) {
    // compressBound gives the worst-case size; compress2 then replaces cap with the size really
    // used.
    uLongf cap = compressBound(uLong(in.size()));
    std::vector<uint8_t> out(cap);
    if (compress2(out.data(), &cap, in.data(), uLong(in.size()), 6) != Z_OK)
        throw std::runtime_error("compress2");
    out.resize(cap);
    return out;
}
}  // namespace

std::vector<uint8_t> TableWriter::Write() const {
    Block out(0);
    out.fixed("ZIVUR", 80);
    out.u32(version);
    // Each tag takes 12 bytes (name, zero, value), so three tags give 36.
    out.u32(uint32_t(tags.size() * 12));
    for (const auto& [tag, value] : tags) {
        out.fixed(tag, 4);
        out.u32(0);
        out.u32(value);
    }
    // An empty block skips zlib and so has a packed size of 0.
    const auto h = packHead && !head.bytes.empty() ? Zlib(head.bytes) : std::vector<uint8_t>{};
    const auto d = packData && !data.bytes.empty() ? Zlib(data.bytes) : std::vector<uint8_t>{};
    out.u32(uint32_t(head.bytes.size()));
    out.u32(uint32_t(data.bytes.size()));
    out.u32(uint32_t(h.size()));
    out.u32(uint32_t(d.size()));
    out.bytes.insert(out.bytes.end(), h.begin(), h.end());
    out.bytes.insert(out.bytes.end(), d.begin(), d.end());
    return out.bytes;
}

}  // namespace X2Writer
