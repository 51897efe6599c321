/*
 * Decodes mask textures into set or unset cells, either at the image's own size or into a fixed
 * 512 x 512 grid.
 */
#include "battle/MaskGrid.h"

#include "engine/Texture.h"

namespace MaskGrid {

namespace {
bool Set(Color32 c) {
    return c.r != 0 || c.g != 0 || c.b != 0 || c.a != 0;
}
}  // namespace

Texture2D* MaskImage(Object* obj) {
    auto* t = dynamic_cast<Texture2D*>(obj);
    return t && t->hasPixels() ? t : nullptr;
}

std::vector<uint8_t> SetPixels(const Texture2D& t) {
    const int w = t.width(), h = t.height();
    std::vector<uint8_t> out(static_cast<size_t>(w) * static_cast<size_t>(h), 0);
    size_t i = 0;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x, ++i)
            if (Set(t.getPixel(x, y))) out[i] = 1;
    return out;
}

void ReadGrass(const Texture2D& t, GrassGrid& grid) {
    const size_t w = static_cast<size_t>(t.width());
    const size_t count = w * static_cast<size_t>(t.height());
    for (size_t i = 0; i < 512; ++i)
        for (size_t j = 0; j < 512; ++j) {
            // In a 256-wide image, cell (1, 0) is pixel 512, read at x 0, y 2. A zero width makes
            // count 0, so the test stops before the division.
            const size_t k = i * 512 + j;
            grid[i][j] = k < count && Set(t.getPixel(static_cast<int>(k % w), static_cast<int>(k / w)));
        }
}

}  // namespace MaskGrid
