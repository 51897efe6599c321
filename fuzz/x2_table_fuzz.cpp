// The table container ("ZIVUR") and its section readers on any bytes: a model or XFileReadError.
#include <cstddef>
#include <cstdint>

#include "model_format/VornMdx.h"
#include "model_format/XFileSettings.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool limited = [] {
        XFILE::XFileSettings::SetMaxInflatedBytes(8u << 20);
        return true;
    }();
    (void)limited;
    XFILE::Reader::CVornMdx model;
    try {
        model.LoadFromXFile("fuzz", 0, XFILE::XBytes(data, size));
    } catch (const XFILE::XFileReadError&) {
    }
    return 0;
}
