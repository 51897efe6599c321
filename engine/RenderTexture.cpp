#include "engine/RenderTexture.h"

#include <algorithm>

namespace {
int depthBitsFrom(int bits) {
    if (bits >= 32) return 32;
    if (bits >= 24) return 24;
    if (bits >= 16) return 16;
    return 0;
}
}  // namespace

RenderTexture::RenderTexture(std::string name, int width, int height, int depthBits)
    : Object(std::move(name)),
      width_(std::max(width, 1)),
      height_(std::max(height, 1)),
      depthBits_(depthBitsFrom(depthBits)) {}
