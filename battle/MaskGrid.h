#pragma once
// What the battle map and the mask test tools share: the cell arithmetic of the 512 x 512 grids,
// the decoding of a mask image into one byte per pixel, and the sampling of a segment.
#include <array>
#include <cmath>
#include <cstdint>
#include <vector>

#include "engine/MathUtil.h"
#include "engine/Vector2.h"

class Object;
class Texture2D;

namespace MaskGrid {

constexpr float kTileSize = 2.56f;     // world units of one map tile
constexpr float kCellsPerTile = 3.2f;  // cells per map tile
constexpr float kSampleStep = 0.02f;   // world units between the samples of a segment

using GrassGrid = std::array<std::array<bool, 512>, 512>;

// World coordinate to cell: divide first, then multiply, truncate toward zero, low 16 bits.
inline uint16_t PosToCell(float v) {
    return MathUtil::toUInt16Low(v / kTileSize * kCellsPerTile);
}
// Cell to the world coordinate of its centre.
inline float CellToPos(int32_t c) {
    return (static_cast<float>(c) + 0.5f) / kCellsPerTile * kTileSize;
}
// A length to cells.
inline uint16_t RangeToCell(float v) {
    return MathUtil::toUInt16Low(v / kTileSize * kCellsPerTile - 0.5f);
}

inline bool Finite(float a, float b, float c, float d) {
    return std::isfinite(a) && std::isfinite(b) && std::isfinite(c) && std::isfinite(d);
}

// The image of a loaded mask, or null when the asset is not a texture with pixels.
Texture2D* MaskImage(Object* obj);
// One byte per pixel in the engine's pixel order (row-major, bottom row first): 1 where any
// channel of the pixel is set.
std::vector<uint8_t> SetPixels(const Texture2D& t);
// A grass grid: cell (i, j) is pixel i x 512 + j of the engine's pixel order, whatever the image's
// width; pixels beyond the image are unset.
void ReadGrass(const Texture2D& t, GrassGrid& grid);

// Samples the segment from the start toward the end every 0.02 world units, the end (as given)
// being the last sample; the start itself is not tested. The aim is the end held inside a grid
// of width x height cells. walk(x, z, last) tests one sample. Answers true without sampling when
// start and aim share a cell (and, with answerShort, when they are less than 0.01 apart).
// Otherwise answers whether every sample is walkable; at the first blocked one, (lastX, lastZ) is
// the last walkable sample (the start when the first is blocked).
template <class ToCell, class ToPos, class Walk>
bool SampleSegment(float sx, float sz, float ex, float ez, int32_t width, int32_t height, bool answerShort,
                   ToCell toCell, ToPos toPos, Walk walk, float& lastX, float& lastZ) {
    const Vector2 start(sx, sz);
    const Vector2 end(ex, ez);
    lastX = sx;
    lastZ = sz;
    const int32_t a = toCell(sx), b = toCell(sz);
    int32_t c = toCell(ex), d = toCell(ez);
    Vector2 aim = end;
    if (c >= width) {
        c = width - 1;
        aim.x = toPos(width - 1);
    }
    if (d >= height) {
        d = height - 1;
        aim.y = toPos(height - 1);
    }
    const Vector2 toAim = aim - start;
    const float L = toAim.sqrMagnitude();
    if (answerShort && L < 0.0001f) return true;
    const float length = std::sqrt(L);
    // Two ends too close for a direction: the end is the only sample.
    const Vector2 dir = length > 1e-5f ? toAim / length : Vector2(0.0f, 0.0f);
    const float dc = static_cast<float>(c - a), dd = static_cast<float>(d - b);
    if (dc * dc + dd * dd < 0.0001f) return true;
    Vector2 p = start;
    Vector2 last = start;
    for (;;) {
        p += dir * kSampleStep;
        bool final = dir.x == 0.0f && dir.y == 0.0f;
        if (final || (p - start).sqrMagnitude() > L) {
            p = end;
            final = true;
        }
        if (!walk(p.x, p.y, final)) {
            lastX = last.x;
            lastZ = last.y;
            return false;
        }
        if (final) return true;
        last = p;
    }
}

}  // namespace MaskGrid
