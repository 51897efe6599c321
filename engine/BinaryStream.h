// Little-endian byte writer and a bounds-checked reader for the engine's own asset formats.
// A read that does not fit marks the reader failed and yields zero or empty values; callers check
// ok() once at the end of a record instead of after every field.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

class ByteWriter {
public:
    void u8(uint8_t v) { out_.push_back(static_cast<char>(v)); }
    void u16(uint16_t v) { raw(&v, 2); }
    void u32(uint32_t v) { raw(&v, 4); }
    void u64(uint64_t v) { raw(&v, 8); }
    void i32(int32_t v) { raw(&v, 4); }
    void f32(float v) { raw(&v, 4); }
    // A text with a 32-bit length.
    void str(std::string_view s) {
        u32(static_cast<uint32_t>(s.size()));
        out_.append(s.data(), s.size());
    }
    void bytes(std::string_view s) { out_.append(s.data(), s.size()); }
    void patchU32(size_t at, uint32_t v) { std::memcpy(out_.data() + at, &v, 4); }
    size_t size() const { return out_.size(); }
    const std::string& data() const { return out_; }
    std::string take() { return std::move(out_); }

private:
    // The formats are little-endian; every supported target is too.
    void raw(const void* p, size_t n) { out_.append(static_cast<const char*>(p), n); }
    std::string out_;
};

class ByteReader {
public:
    explicit ByteReader(std::string_view data) : data_(data) {}

    uint8_t u8() {
        uint8_t v = 0;
        raw(&v, 1);
        return v;
    }
    uint16_t u16() {
        uint16_t v = 0;
        raw(&v, 2);
        return v;
    }
    uint32_t u32() {
        uint32_t v = 0;
        raw(&v, 4);
        return v;
    }
    uint64_t u64() {
        uint64_t v = 0;
        raw(&v, 8);
        return v;
    }
    int32_t i32() {
        int32_t v = 0;
        raw(&v, 4);
        return v;
    }
    float f32() {
        float v = 0;
        raw(&v, 4);
        return v;
    }
    std::string str() { return std::string(view()); }
    // A length-prefixed text as a view into the data.
    std::string_view view() {
        uint32_t n = u32();
        return take(n);
    }
    std::string_view take(size_t n) {
        if (failed_ || n > remaining()) {
            failed_ = true;
            return {};
        }
        std::string_view v = data_.substr(pos_, n);
        pos_ += n;
        return v;
    }
    // A count of records of at least minBytes each: refused (reader failed, 0) when the rest of
    // the data cannot hold them, so a damaged count never drives a huge allocation.
    uint32_t count(size_t minBytes) {
        uint32_t n = u32();
        if (minBytes > 0 && n > remaining() / minBytes) {
            failed_ = true;
            return 0;
        }
        return n;
    }
    size_t remaining() const { return failed_ ? 0 : data_.size() - pos_; }
    size_t position() const { return pos_; }
    bool ok() const { return !failed_; }
    bool atEnd() const { return pos_ == data_.size(); }
    void fail() { failed_ = true; }

private:
    void raw(void* p, size_t n) {
        if (failed_ || n > data_.size() - pos_) {
            failed_ = true;
            return;
        }
        std::memcpy(p, data_.data() + pos_, n);
        pos_ += n;
    }
    std::string_view data_;
    size_t pos_ = 0;
    bool failed_ = false;
};
