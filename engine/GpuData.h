// GPU data holders: buffers and texture arrays as the code that fills them sees them. Headless:
// they keep their bytes and what was copied where; nothing is uploaded, and no shader reads them.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "engine/Object.h"
#include "engine/Texture.h"

// What a buffer is for. Append and Counter buffers carry a hidden element counter.
enum class ComputeBufferType : uint8_t {
    Structured = 0,
    Append = 1,
    Counter = 2,
    IndirectArguments = 3,
    Vertex = 4,
    Index = 5,
};

// A buffer of count elements of stride bytes, zero-filled at creation. Serves for compute and
// graphics buffers alike.
class ComputeBuffer : public Object {
public:
    // At most this many bytes per buffer; larger (or non-positive) sizes make an empty buffer and
    // log an error.
    static constexpr size_t kMaxBytes = size_t(1) << 30;

    ComputeBuffer(std::string name, int count, int stride,
                  ComputeBufferType type = ComputeBufferType::Structured);

    int count() const { return count_; }
    int stride() const { return stride_; }
    ComputeBufferType type() const { return type_; }
    const std::vector<uint8_t>& bytes() const { return bytes_; }

    // Writes bytes at a byte offset; refused (error, nothing written) past the end.
    bool setData(const void* data, size_t size, size_t offset = 0);
    template <class T>
    bool setData(const std::vector<T>& items) {
        return setData(items.data(), items.size() * sizeof(T));
    }
    // Reads bytes at a byte offset; false (out untouched) past the end.
    bool getData(void* out, size_t size, size_t offset = 0) const;
    template <class T>
    std::vector<T> getData() const {
        std::vector<T> out(bytes_.size() / sizeof(T));
        if (!out.empty()) std::memcpy(out.data(), bytes_.data(), out.size() * sizeof(T));
        return out;
    }

    // The hidden counter of Append and Counter buffers (0 for other kinds, and writes ignored).
    uint32_t counterValue() const { return counter_; }
    void setCounterValue(uint32_t v);
    // Appends one element (Append buffers): written at the counter's slot, the counter raised.
    // False when full or not an Append buffer.
    bool append(const void* element);

    // Writes src's counter as a 32-bit value into dst at a byte offset. Refused with an error when
    // src has no counter or the value does not fit.
    static bool copyCount(const ComputeBuffer& src, ComputeBuffer& dst, size_t dstOffset);

private:
    int count_;
    int stride_;
    ComputeBufferType type_;
    uint32_t counter_ = 0;
    std::vector<uint8_t> bytes_;
};

// Slices of equal size and format. A slice holds what was copied into it: the source texture's
// name and bytes (its raw data, or its RGBA pixels bottom row first when it has decoded pixels).
class Texture2DArray : public Object {
public:
    struct Slice {
        bool filled = false;
        std::string source;
        std::string bytes;
    };
    // Sizes below 1 are raised to 1.
    Texture2DArray(std::string name, int width, int height, int depth, TextureFormat format,
                   bool mipChain = false);

    int width() const { return width_; }
    int height() const { return height_; }
    int depth() const { return static_cast<int>(slices_.size()); }
    TextureFormat format() const { return format_; }
    bool mipChain() const { return mipChain_; }
    // Null outside the array.
    const Slice* slice(int index) const;

    // Copies a texture's level 0 into a slice. Refused (error, slice unchanged) for a slice outside
    // the array or a texture of another size or format.
    bool copyTexture(const Texture2D& src, int dstSlice);

private:
    int width_;
    int height_;
    TextureFormat format_;
    bool mipChain_;
    std::vector<Slice> slices_;
};
