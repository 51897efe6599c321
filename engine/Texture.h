// Textures: size, format, wrap mode and optional pixels. PNG, TGA and JPG bytes decode to RGBA32;
// other bytes are kept as they are, with the size the caller gives.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/Color.h"
#include "engine/Object.h"

// BC7: block-compressed colour, kept as raw bytes (never decoded).
enum class TextureFormat : uint8_t { RGBA32 = 4, RGB24 = 3, Alpha8 = 1, Encoded = 0, BC7 = 5 };
enum class TextureWrapMode : uint8_t { Repeat = 0, Clamp = 1, Mirror = 2 };

class Texture2D : public Object {
public:
    Texture2D(std::string name, int width, int height, TextureFormat format = TextureFormat::RGBA32);

    int width() const { return width_; }
    int height() const { return height_; }
    TextureFormat format() const { return format_; }
    TextureWrapMode wrapMode() const { return wrap_; }
    void setWrapMode(TextureWrapMode m) { wrap_ = m; }
    bool hasPixels() const { return !pixels_.empty(); }
    // Pixel (x, y) with y = 0 the bottom row; clear outside the texture or without pixels.
    Color32 getPixel(int x, int y) const;
    void setPixel(int x, int y, Color32 c);
    // Raw bytes of formats that do not decode (kept unchanged).
    const std::string& rawData() const { return raw_; }

    // Decodes PNG, TGA or JPG into RGBA32 pixels (size taken from the image) and answers true;
    // other bytes are kept as raw data, the size unchanged, and false is answered.
    bool loadImage(const std::string& bytes);
    void loadRawData(std::string bytes) { raw_ = std::move(bytes); }

private:
    int width_;
    int height_;
    TextureFormat format_;
    TextureWrapMode wrap_ = TextureWrapMode::Repeat;
    std::vector<uint8_t> pixels_;  // RGBA, top row first as decoded
    std::string raw_;
};
