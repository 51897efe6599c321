// A texture that cameras draw into: a size in pixels, the bits of its depth buffer and a colour
// format. Headless: it holds no pixels.
//
// Temporary render textures come from a pool: getTemporary hands out a released one of the same
// size, depth and format when there is one, else a new one; releaseTemporary gives it back. The
// pool keeps released textures until releaseUnusedTemporaries() or the engine reset (which
// destroys every temporary, handed out or not).
#pragma once

#include <cstdint>
#include <string>

#include "engine/Object.h"

// RGBA32: 8-bit unsigned normalised RGBA. Default is RGBA32 on every device we target.
enum class RenderTextureFormat : uint8_t {
    RGBA32 = 0,
    Depth = 1,
    RGBAHalf = 2,
    RGB565 = 3,
    R8 = 4,
    Default = 5
};

class RenderTexture : public Object {
public:
    // Sizes below 1 are raised to 1; depth bits are 0, 16, 24 or 32 (others round down to one).
    RenderTexture(std::string name, int width, int height, int depthBits = 24,
                  RenderTextureFormat format = RenderTextureFormat::RGBA32);
    ~RenderTexture() override;

    int width() const { return width_; }
    int height() const { return height_; }
    int depthBits() const { return depthBits_; }
    RenderTextureFormat format() const { return format_; }
    bool isTemporary() const { return temporary_; }

    static RenderTexture* getTemporary(int width, int height, int depthBits = 0,
                                       RenderTextureFormat format = RenderTextureFormat::Default);
    // Refused with an error for a texture that is not a handed-out temporary.
    static bool releaseTemporary(RenderTexture* rt);
    // Destroys the released temporaries; answers how many.
    static size_t releaseUnusedTemporaries();
    static size_t temporaryCount();
    static size_t releasedTemporaryCount();

private:
    int width_;
    int height_;
    int depthBits_;
    RenderTextureFormat format_;
    bool temporary_ = false;
    bool released_ = false;
};
