/*
 * Keeps RGBA bytes top row first while callers count rows from the bottom, so both pixel accessors
 * flip y. A new texture holds no pixels until the first in-range write or a successful decode;
 * bytes that do not decode are stored raw instead.
 */
#include "engine/Texture.h"

#include <cstring>

#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#define STBI_ONLY_TGA
#define STBI_ONLY_JPEG
#define STBI_NO_STDIO
#include <stb_image.h>

Texture2D::Texture2D(std::string name, int width, int height, TextureFormat format)
    : Object(std::move(name)),
      width_(width < 0 ? 0 : width),
      height_(height < 0 ? 0 : height),
      format_(format) {}

Color32 Texture2D::getPixel(int x, int y) const {
    if (pixels_.empty() || x < 0 || y < 0 || x >= width_ || y >= height_) return Color32(0, 0, 0, 0);
    // At height 4, y = 0 is stored row 3 and y = 3 is row 0.
    const size_t row = static_cast<size_t>(height_ - 1 - y);
    const uint8_t* p = &pixels_[(row * static_cast<size_t>(width_) + static_cast<size_t>(x)) * 4];
    return Color32(p[0], p[1], p[2], p[3]);
}

void Texture2D::setPixel(int x, int y, Color32 c) {
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
    // The first write allocates the whole image zeroed, so pixels not yet set read as clear.
    if (pixels_.empty()) pixels_.assign(static_cast<size_t>(width_) * static_cast<size_t>(height_) * 4, 0);
    const size_t row = static_cast<size_t>(height_ - 1 - y);
    uint8_t* p = &pixels_[(row * static_cast<size_t>(width_) + static_cast<size_t>(x)) * 4];
    p[0] = c.r;
    p[1] = c.g;
    p[2] = c.b;
    p[3] = c.a;
}

bool Texture2D::loadImage(const std::string& bytes) {
    int w = 0, h = 0, channels = 0;
    // The decoder takes its length as an int, so larger input is refused before the cast below.
    if (bytes.size() > static_cast<size_t>(INT32_MAX)) {
        raw_ = bytes;
        return false;
    }
    stbi_uc* data = stbi_load_from_memory(reinterpret_cast<const stbi_uc*>(bytes.data()),
                                          static_cast<int>(bytes.size()), &w, &h, &channels, 4);
    if (!data) {
        raw_ = bytes;
        return false;
    }
    // The decoder was asked for four channels, so the format is RGBA32 whatever the image file
    // held.
    width_ = w;
    height_ = h;
    format_ = TextureFormat::RGBA32;
    pixels_.assign(data, data + static_cast<size_t>(w) * static_cast<size_t>(h) * 4);
    stbi_image_free(data);
    raw_.clear();
    return true;
}
