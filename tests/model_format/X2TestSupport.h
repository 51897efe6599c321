#pragma once
// Helpers of the model-format tests: read a writer model or raw bytes into a fresh model.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "model_format/VornMdx.h"
#include "model_format/Xfile.h"
#include "tools/lib-x2writer/X2Writer.h"

namespace X2Test {

struct Parsed {
    XFILE::CXDATA state;
    std::unique_ptr<XFILE::Reader::CVornMdx> model = std::make_unique<XFILE::Reader::CVornMdx>();
};

inline std::unique_ptr<Parsed> ReadBytes(const std::vector<uint8_t>& bytes) {
    auto p = std::make_unique<Parsed>();
    XFILE::CXfile::getSingleton().Load(bytes, p->state, *p->model);
    return p;
}

inline std::unique_ptr<Parsed> Read(const X2Writer::Model& m) {
    return ReadBytes(X2Writer::Write(m));
}

// The smallest file: a version block with the given flags and nothing else.
inline X2Writer::Model Empty(uint32_t flags = X2Writer::kDefaultFlags) {
    X2Writer::Model m;
    m.flags = flags;
    m.skinnedMesh = false;
    return m;
}

inline void Append(std::vector<uint8_t>& b, std::initializer_list<uint32_t> words) {
    for (uint32_t w : words)
        for (int i = 0; i < 4; ++i) b.push_back(uint8_t(w >> (8 * i)));
}

// The stored (reversed) form of a tag.
inline uint32_t Tag(const char* t) {
    return uint32_t(uint8_t(t[3])) | uint32_t(uint8_t(t[2])) << 8 | uint32_t(uint8_t(t[1])) << 16 |
           uint32_t(uint8_t(t[0])) << 24;
}

}  // namespace X2Test
