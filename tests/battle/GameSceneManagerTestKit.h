#pragma once
// Mask images for the battle map's tests: engine textures painted cell by cell, and the same
// pictures as ".tga" files for real bundles.
#include <cstdint>
#include <functional>
#include <string>

#include "battle/GameSceneManager.h"
#include "engine/Texture.h"

namespace MapMasks {

// Whether pixel (x, y) is set, y counted from the bottom row of the image.
using Painter = std::function<bool(int x, int y)>;

inline bool None(int, int) {
    return false;
}

// A texture whose set pixels carry only an alpha value, so a test of any single channel shows.
inline Texture2D* Image(const std::string& name, int w, int h, const Painter& set) {
    auto* t = new Texture2D(name, w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) t->setPixel(x, y, set(x, y) ? Color32(0, 0, 0, 7) : Color32(0, 0, 0, 0));
    return t;
}

// An uncompressed 32-bit TGA with its origin at the bottom left (rows bottom first).
inline std::string Tga(int w, int h, const Painter& set) {
    std::string out(18, '\0');
    out[2] = 2;
    out[12] = static_cast<char>(w & 0xFF);
    out[13] = static_cast<char>(w >> 8);
    out[14] = static_cast<char>(h & 0xFF);
    out[15] = static_cast<char>(h >> 8);
    out[16] = 32;
    out[17] = 0x08;  // 8 alpha bits, bottom-left origin
    out.reserve(out.size() + static_cast<size_t>(w) * h * 4);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const char v = set(x, y) ? static_cast<char>(200) : 0;
            out += '\0';  // blue
            out += v;     // green
            out += '\0';  // red
            out += v;     // alpha
        }
    return out;
}

// The pixel (x, y from the bottom) of the cell a world point (x, z) lies in: column cell(z), image
// row 511 - cell(x).
struct Cell {
    int column;
    int row;
    int PixelX() const { return column; }
    int PixelY() const { return 511 - row; }
};
inline Cell CellOf(float worldX, float worldZ) {
    return {GameSceneManager::CHANGEPOSTOBLOCKGRID(worldZ), GameSceneManager::CHANGEPOSTOBLOCKGRID(worldX)};
}

}  // namespace MapMasks
