// Any bytes given to the ".x2" reader either read or raise XFileReadError; nothing else may happen.
#include <cstddef>
#include <cstdint>

#include "model_format/VornMdx.h"
#include "model_format/Xfile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    XFILE::CXDATA state;
    XFILE::Reader::CVornMdx model;
    try {
        XFILE::CXfile::getSingleton().Load(XFILE::XBytes(data, size), state, model);
    } catch (const XFILE::XFileReadError&) {
        return 0;
    }
    // A model that reads must be whole.
    if (!model.m_BoundingBox) __builtin_trap();
    return 0;
}
