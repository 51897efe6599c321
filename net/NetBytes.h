#pragma once
// Byte arrays as the network layer passes them around: a received body travels from the receive
// thread to the handler as one shared, immutable array, never copied on the way.
#include <cstdint>
#include <memory>
#include <vector>

using Bytes = std::vector<uint8_t>;
using BytesPtr = std::shared_ptr<const Bytes>;

inline BytesPtr MakeBytes(Bytes b) {
    return std::make_shared<const Bytes>(std::move(b));
}
