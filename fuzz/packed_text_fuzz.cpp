// The packed-text unpacker and raw inflate on any bytes: an answer or XFileReadError, and the
// caller's bytes never change.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "model_format/XFileSettings.h"
#include "model_format/Xfile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool limited = [] {
        XFILE::XFileSettings::SetMaxInflatedBytes(8u << 20);
        return true;
    }();
    (void)limited;
    const std::vector<uint8_t> copy(data, data + size);
    auto result = XFILE::CXfileTool::UnpackPackedText(copy);
    if (result.status != XFILE::CXfileTool::PackedTextStatus::Unpacked && result.bytes.size() != size)
        __builtin_trap();
    if (size && std::memcmp(copy.data(), data, size) != 0) __builtin_trap();
    try {
        XFILE::CXfile::UnZipData(copy, 0, 4096);
    } catch (const XFILE::XFileReadError&) {
    }
    return 0;
}
