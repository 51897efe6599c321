#pragma once
// One entry of a socket's send queue: a frame and how much of it has gone out.
#include <cstdint>
#include <vector>

class ByteArray {
public:
    static constexpr int32_t DEFAULT_SIZE = 1024;

    ByteArray()
        : Bytes(DEFAULT_SIZE), ReadIdx(0), WriteIdx(0), Capacity(DEFAULT_SIZE), m_InitSize(DEFAULT_SIZE) {}
    // Takes the array over without copying it.
    explicit ByteArray(std::vector<uint8_t>&& bytes)
        : Bytes(std::move(bytes)),
          ReadIdx(0),
          WriteIdx(static_cast<int32_t>(Bytes.size())),
          Capacity(WriteIdx),
          m_InitSize(WriteIdx) {}

    std::vector<uint8_t> Bytes;
    int32_t ReadIdx;
    int32_t WriteIdx;
    int32_t Capacity;
    int32_t m_InitSize;

    int32_t Remain() const { return Capacity - WriteIdx; }
    int32_t Length() const { return WriteIdx - ReadIdx; }
};
