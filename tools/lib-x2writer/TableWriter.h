#pragma once
// Writer of the older table container ("ZIVUR"): records are appended to the head or the data
// block and addressed as the container does (data-block addresses start at 1,000,000,000).
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace X2Writer {

class TableWriter {
public:
    static constexpr uint32_t kDataBase = 1000000000u;

    // A block being filled; each Put answers the address of what it wrote.
    class Block {
    public:
        explicit Block(uint32_t base) : base_(base) {}
        uint32_t Here() const { return base_ + uint32_t(bytes.size()); }
        Block& u8(uint8_t v);
        Block& u16(uint16_t v);
        Block& u32(uint32_t v);
        Block& i32(int32_t v) { return u32(uint32_t(v)); }
        Block& f32(float v);
        Block& text(const std::string& s);                // with its terminating zero
        Block& fixed(const std::string& s, size_t size);  // cut or zero-padded
        Block& zeros(size_t n);
        std::vector<uint8_t> bytes;

    private:
        uint32_t base_;
    };

    uint32_t version = 8;
    Block head{0}, data{kDataBase};
    std::vector<std::pair<std::string, uint32_t>> tags;  // tag in reading order, value
    bool packHead = true, packData = true;

    void Tag(const std::string& tag, uint32_t value) { tags.emplace_back(tag, value); }
    std::vector<uint8_t> Write() const;
};

}  // namespace X2Writer
