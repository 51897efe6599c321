/*
 * Lays cubes for mask pixels with non-zero alpha, turning the mask a quarter turn so that rows run
 * along x and columns along z.
 */
#include "core/Play.h"

#include "engine/SceneObject.h"
#include "engine/Texture.h"
#include "engine/Transform.h"

void Play::onStarted() {
    transform()->setLocalScale(Vector3{0.8f, 1.0f, 0.8f});
    Texture2D* mask = walkMask.get();
    SceneObject* tmpl = cube.get();
    if (!mask || !tmpl || !mask->hasPixels()) return;
    const int width = mask->width(), height = mask->height();
    // Pixels in reading order: bottom row first, left to right.
    for (int row = 0; row < height; ++row) {
        for (int column = 0; column < width; ++column) {
            if (mask->getPixel(column, row).a == 0) continue;
            const int x = width - row - 1;
            // The window is tested after the turn, bounds included, giving 78 by 78 cells. At
            // width 400, row 199 and column 200 give x = 200 and a cube at (200.5, 0, 200.5).
            if (column < 166 || column > 243 || x < 166 || x > 243) continue;
            SceneObject* copy = SceneObject::copy(tmpl, transform());
            copy->transform()->setLocalPosition(Vector3{x + 0.5f, 0.0f, column + 0.5f});
            copy->transform()->setLocalScale(Vector3{1.4f, 1.4f, 1.5f});
        }
    }
}
