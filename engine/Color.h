// Colours: float components (Color) and 8-bit components (Color32).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "engine/MathUtil.h"

// Declared ahead because Color::toColor32 returns it, while Color32 in turn needs the complete
// Color for its inline toColor.
struct Color32;

struct Color {
    // A default Color is fully transparent, equal to clear() and not to black(). The constructor
    // that takes components defaults alpha to 1 instead.
    float r = 0.0f, g = 0.0f, b = 0.0f, a = 0.0f;

    constexpr Color() = default;
    constexpr Color(float r_, float g_, float b_, float a_ = 1.0f) : r(r_), g(g_), b(b_), a(a_) {}

    static constexpr Color white() { return {1, 1, 1, 1}; }
    static constexpr Color black() { return {0, 0, 0, 1}; }
    static constexpr Color red() { return {1, 0, 0, 1}; }
    static constexpr Color green() { return {0, 1, 0, 1}; }
    static constexpr Color blue() { return {0, 0, 1, 1}; }
    // Not pure 1, 1, 0: green is 235/255 and blue 4/255, so this differs from what parseHtml gives
    // for "yellow".
    static constexpr Color yellow() { return {1, 0.92156863f, 0.015686275f, 1}; }
    static constexpr Color cyan() { return {0, 1, 1, 1}; }
    static constexpr Color magenta() { return {1, 0, 1, 1}; }
    static constexpr Color gray() { return {0.5f, 0.5f, 0.5f, 1}; }
    static constexpr Color clear() { return {0, 0, 0, 0}; }

    static Color lerp(const Color& x, const Color& y, float t) {
        return lerpUnclamped(x, y, MathUtil::clamp01(t));
    }
    // A t outside 0 to 1 extrapolates: from 0 to 1 at 1.5 gives 1.5, which toColor32 later cuts to
    // 255.
    static Color lerpUnclamped(const Color& x, const Color& y, float t) {
        return {x.r + (y.r - x.r) * t, x.g + (y.g - x.g) * t, x.b + (y.b - x.b) * t, x.a + (y.a - x.a) * t};
    }

    constexpr Color operator+(const Color& o) const { return {r + o.r, g + o.g, b + o.b, a + o.a}; }
    constexpr Color operator-(const Color& o) const { return {r - o.r, g - o.g, b - o.b, a - o.a}; }
    constexpr Color operator*(const Color& o) const { return {r * o.r, g * o.g, b * o.b, a * o.a}; }
    // Alpha is scaled along with the rest, so white() * 0.5f is also half transparent.
    constexpr Color operator*(float s) const { return {r * s, g * s, b * s, a * s}; }
    constexpr Color operator/(float s) const { return {r / s, g / s, b / s, a / s}; }
    // Approximate equality of the four components as a vector (distance below 1e-5).
    bool operator==(const Color& o) const {
        float dr = r - o.r, dg = g - o.g, db = b - o.b, da = a - o.a;
        // Compares squared distance with the squared limit, which saves a square root. A NaN
        // component makes this false, so such a colour is unequal even to itself. Near-equality
        // does not chain: a can equal b and b equal c while a differs from c.
        return dr * dr + dg * dg + db * db + da * da < 1e-10f;
    }
    bool operator!=(const Color& o) const { return !(*this == o); }

    // The weights add up to 1, so a grey keeps its own value; alpha plays no part.
    float grayscale() const { return 0.299f * r + 0.587f * g + 0.114f * b; }
    float maxColorComponent() const;
    Color32 toColor32() const;

    // "#RGB", "#RGBA", "#RRGGBB", "#RRGGBBAA" (hex digits in either case) or a colour name
    // ("red", "white", ...; case-insensitive). Answers false and leaves out unchanged on bad text.
    static bool parseHtml(std::string_view text, Color& out);
    // "RRGGBB" and "RRGGBBAA" upper-case hex of the 8-bit form (no '#').
    std::string toHtmlRGB() const;
    std::string toHtmlRGBA() const;
};

struct Color32 {
    uint8_t r = 0, g = 0, b = 0, a = 0;

    constexpr Color32() = default;
    constexpr Color32(uint8_t r_, uint8_t g_, uint8_t b_, uint8_t a_) : r(r_), g(g_), b(b_), a(a_) {}

    // Each component: round(clamp01(c) * 255).
    static Color32 fromColor(const Color& c);
    // Bytes survive the trip through Color and back, since fromColor rounds to the nearest step.
    Color toColor() const { return {r / 255.0f, g / 255.0f, b / 255.0f, a / 255.0f}; }
    static Color32 lerp(const Color32& x, const Color32& y, float t);
    // Exact, unlike the approximate comparison of Color.
    bool operator==(const Color32& o) const { return r == o.r && g == o.g && b == o.b && a == o.a; }
    bool operator!=(const Color32& o) const { return !(*this == o); }
};
