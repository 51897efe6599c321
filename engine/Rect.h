// Axis-aligned 2D rectangle: position (x, y) of its minimum corner and a size.
#pragma once

#include <cmath>

#include "engine/Vector2.h"

// Width and height may be negative. The edge getters sort the two sides, while position() and
// size() return the stored values: x 10 with width -4 has xMin 6, xMax 10 and position x 10.
struct Rect {
    float x = 0.0f, y = 0.0f, width = 0.0f, height = 0.0f;

    constexpr Rect() = default;
    constexpr Rect(float x_, float y_, float w_, float h_) : x(x_), y(y_), width(w_), height(h_) {}
    static Rect minMax(float xmin, float ymin, float xmax, float ymax) {
        return {xmin, ymin, xmax - xmin, ymax - ymin};
    }

    float xMin() const { return std::fmin(x, x + width); }
    float yMin() const { return std::fmin(y, y + height); }
    float xMax() const { return std::fmax(x, x + width); }
    float yMax() const { return std::fmax(y, y + height); }
    Vector2 position() const { return {x, y}; }
    Vector2 size() const { return {width, height}; }
    Vector2 center() const { return {x + width * 0.5f, y + height * 0.5f}; }
    Vector2 min() const { return {xMin(), yMin()}; }
    Vector2 max() const { return {xMax(), yMax()}; }
    // Moves the rect and keeps its size, so set the size first when both change.
    void setCenter(Vector2 c) {
        x = c.x - width * 0.5f;
        y = c.y - height * 0.5f;
    }

    // Min edges inclusive, max edges exclusive.
    bool contains(Vector2 p) const { return p.x >= xMin() && p.x < xMax() && p.y >= yMin() && p.y < yMax(); }
    // Strict comparisons: rects that merely share an edge do not overlap.
    bool overlaps(const Rect& o) const {
        return o.xMax() > xMin() && o.xMin() < xMax() && o.yMax() > yMin() && o.yMin() < yMax();
    }
    // Compares the stored fields exactly, so two rects covering the same area with opposite size
    // signs are unequal.
    bool operator==(const Rect& o) const {
        return x == o.x && y == o.y && width == o.width && height == o.height;
    }
    bool operator!=(const Rect& o) const { return !(*this == o); }
};
