/*
 * Keeps buffer and texture-array contents in ordinary memory and polices what goes in. The
 * constructors fix the sizes, and later writes are checked against them, with refusals leaving the
 * stored bytes as they were. A buffer's counter ties several methods together: append uses it as
 * the next write slot, setCounterValue moves it, and copyCount passes it through setData so the
 * same bounds check covers the destination.
 */
#include "engine/GpuData.h"

#include <algorithm>

#include "engine/EngineLog.h"

ComputeBuffer::ComputeBuffer(std::string name, int count, int stride, ComputeBufferType type)
    : Object(std::move(name)), count_(count), stride_(stride), type_(type) {
    // Dividing the limit by the stride avoids a product that could overflow, and testing stride >
    // 0 first keeps the division from hitting zero. With a stride of 16, at most 67108864 elements
    // pass.
    const bool ok =
        count > 0 && stride > 0 && static_cast<size_t>(count) <= kMaxBytes / static_cast<size_t>(stride);
    if (!ok) {
        // The parameter was moved into Object and hides the method of the same name, hence
        // this->name().
        EngineLog::error("buffer " + this->name() + ": " + std::to_string(count) + " elements of " +
                         std::to_string(stride) + " bytes is no valid size; the buffer is empty");
        // A count of 0 matches the empty bytes_, so append refuses at once instead of writing past
        // the storage.
        count_ = 0;
        stride_ = std::max(stride, 0);
        return;
    }
    bytes_.assign(static_cast<size_t>(count) * static_cast<size_t>(stride), 0);
}

bool ComputeBuffer::setData(const void* data, size_t size, size_t offset) {
    // Testing offset first keeps the subtraction from wrapping below zero. In a 16-byte buffer, 8
    // bytes at offset 12 are refused because only 4 remain, while 0 bytes at offset 16 pass.
    if (offset > bytes_.size() || size > bytes_.size() - offset) {
        EngineLog::error("buffer " + name() + ": " + std::to_string(size) + " bytes at " +
                         std::to_string(offset) + " do not fit in " + std::to_string(bytes_.size()) +
                         "; nothing is written");
        return false;
    }
    // A zero size skips memcpy, whose pointers must be valid even when nothing is copied.
    if (size) std::memcpy(bytes_.data() + offset, data, size);
    return true;
}

bool ComputeBuffer::getData(void* out, size_t size, size_t offset) const {
    if (offset > bytes_.size() || size > bytes_.size() - offset) return false;
    if (size) std::memcpy(out, bytes_.data() + offset, size);
    return true;
}

void ComputeBuffer::setCounterValue(uint32_t v) {
    // The value isn't limited to count_; a counter at or above it just makes append answer false.
    if (type_ == ComputeBufferType::Append || type_ == ComputeBufferType::Counter) counter_ = v;
}

bool ComputeBuffer::append(const void* element) {
    // This test is the only bounds check before the copy. The element must supply stride_ readable
    // bytes; with stride 16 and counter 3 they land at bytes 48 to 63.
    if (type_ != ComputeBufferType::Append || counter_ >= static_cast<uint32_t>(count_)) return false;
    std::memcpy(bytes_.data() + static_cast<size_t>(counter_) * static_cast<size_t>(stride_), element,
                static_cast<size_t>(stride_));
    ++counter_;
    return true;
}

bool ComputeBuffer::copyCount(const ComputeBuffer& src, ComputeBuffer& dst, size_t dstOffset) {
    if (src.type_ != ComputeBufferType::Append && src.type_ != ComputeBufferType::Counter) {
        EngineLog::error("buffer " + src.name() + " has no counter to copy");
        return false;
    }
    const uint32_t v = src.counter_;
    return dst.setData(&v, sizeof v, dstOffset);
}

Texture2DArray::Texture2DArray(std::string name, int width, int height, int depth, TextureFormat format,
                               bool mipChain)
    : Object(std::move(name)),
      width_(std::max(width, 1)),
      height_(std::max(height, 1)),
      format_(format),
      mipChain_(mipChain),
      slices_(static_cast<size_t>(std::max(depth, 1))) {}

// The pointer refers to the live slice, so a later copyTexture into the same index changes what
// the caller sees.
const Texture2DArray::Slice* Texture2DArray::slice(int index) const {
    return index >= 0 && static_cast<size_t>(index) < slices_.size() ? &slices_[static_cast<size_t>(index)]
                                                                     : nullptr;
}

bool Texture2DArray::copyTexture(const Texture2D& src, int dstSlice) {
    auto refuse = [&](const std::string& why) {
        EngineLog::error("texture array " + name() + ": cannot copy " + src.name() + ": " + why);
        return false;
    };
    // Every check comes before the first write to the slice, which is what leaves it unchanged on
    // refusal.
    if (dstSlice < 0 || static_cast<size_t>(dstSlice) >= slices_.size())
        return refuse("slice " + std::to_string(dstSlice) + " is outside the " +
                      std::to_string(slices_.size()) + " slices");
    if (src.width() != width_ || src.height() != height_)
        return refuse("its size " + std::to_string(src.width()) + "x" + std::to_string(src.height()) +
                      " is not " + std::to_string(width_) + "x" + std::to_string(height_));
    if (src.format() != format_) return refuse("its format differs");
    Slice& s = slices_[static_cast<size_t>(dstSlice)];
    s.source = src.name();
    if (src.hasPixels()) {
        // Decoded pixels take four bytes each whatever format_ says, so a 2x2 texture gives 16
        // bytes and pixel (1, 0) fills bytes 4 to 7.
        s.bytes.resize(static_cast<size_t>(width_) * static_cast<size_t>(height_) * 4);
        size_t at = 0;
        for (int y = 0; y < height_; ++y) {
            for (int x = 0; x < width_; ++x) {
                const Color32 c = src.getPixel(x, y);
                s.bytes[at++] = static_cast<char>(c.r);
                s.bytes[at++] = static_cast<char>(c.g);
                s.bytes[at++] = static_cast<char>(c.b);
                s.bytes[at++] = static_cast<char>(c.a);
            }
        }
    } else {
        s.bytes = src.rawData();
    }
    s.filled = true;
    return true;
}
