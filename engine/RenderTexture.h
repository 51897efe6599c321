// A texture that cameras draw into: a size in pixels and the bits of its depth buffer. Headless:
// it holds no pixels.
#pragma once

#include <string>

#include "engine/Object.h"

class RenderTexture : public Object {
public:
    // Sizes below 1 are raised to 1; depth bits are 0, 16, 24 or 32 (others round down to one).
    RenderTexture(std::string name, int width, int height, int depthBits = 24);

    int width() const { return width_; }
    int height() const { return height_; }
    int depthBits() const { return depthBits_; }

private:
    int width_;
    int height_;
    int depthBits_;
};
