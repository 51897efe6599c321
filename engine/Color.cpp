/*
 * Converts colours between float and 8-bit components and to and from HTML-style text. Text passes
 * through Color32 both ways, so it carries steps of 1/255 and nothing outside 0 to 1. Names are
 * looked up in a fixed table, while text starting with '#' is read as hex digits.
 */
#include "engine/Color.h"

#include <cmath>
#include <cstdio>

namespace {

// Clamping before scaling keeps the result within a byte. An input of 0.5 becomes 127.5, which
// rounds up to 128.
uint8_t toByte(float c) {
    return static_cast<uint8_t>(MathUtil::toUInt32(std::round(MathUtil::clamp01(c) * 255.0f)));
}

int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

struct NamedColor {
    const char* name;
    uint8_t r, g, b, a;
};

// Names here must be lower case, because the comparison folds only the caller's text. "green" is
// the half-bright 0, 128, 0; the value of Color::green() is listed as "lime".
const NamedColor kNamed[] = {
    {"red", 255, 0, 0, 255},       {"cyan", 0, 255, 255, 255},        {"blue", 0, 0, 255, 255},
    {"darkblue", 0, 0, 160, 255},  {"lightblue", 173, 216, 230, 255}, {"purple", 128, 0, 128, 255},
    {"yellow", 255, 255, 0, 255},  {"lime", 0, 255, 0, 255},          {"fuchsia", 255, 0, 255, 255},
    {"white", 255, 255, 255, 255}, {"silver", 192, 192, 192, 255},    {"grey", 128, 128, 128, 255},
    {"gray", 128, 128, 128, 255},  {"black", 0, 0, 0, 255},           {"orange", 255, 165, 0, 255},
    {"brown", 165, 42, 42, 255},   {"maroon", 128, 0, 0, 255},        {"green", 0, 128, 0, 255},
    {"olive", 128, 128, 0, 255},   {"navy", 0, 0, 128, 255},          {"teal", 0, 128, 128, 255},
    {"aqua", 0, 255, 255, 255},    {"magenta", 255, 0, 255, 255},
};

// Both strings must end together, so neither "re" nor "redd" matches "red".
bool equalsIgnoreCase(std::string_view a, const char* b) {
    size_t i = 0;
    for (; i < a.size() && b[i] != '\0'; ++i) {
        char c = a[i];
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        if (c != b[i]) return false;
    }
    return i == a.size() && b[i] == '\0';
}

}  // namespace

float Color::maxColorComponent() const {
    return std::fmax(std::fmax(r, g), b);
}

Color32 Color::toColor32() const {
    return Color32::fromColor(*this);
}

Color32 Color32::fromColor(const Color& c) {
    return {toByte(c.r), toByte(c.g), toByte(c.b), toByte(c.a)};
}

Color32 Color32::lerp(const Color32& x, const Color32& y, float t) {
    // With t clamped, each mix stays between its two bytes and so fits a byte: 200 towards 100 at
    // 0.25 gives 175.
    t = MathUtil::clamp01(t);
    auto mix = [t](uint8_t p, uint8_t q) {
        return static_cast<uint8_t>(
            MathUtil::toUInt32(static_cast<float>(p) + (static_cast<float>(q) - p) * t));
    };
    return {mix(x.r, y.r), mix(x.g, y.g), mix(x.b, y.b), mix(x.a, y.a)};
}

bool Color::parseHtml(std::string_view text, Color& out) {
    if (text.empty()) return false;
    if (text[0] != '#') {
        for (const NamedColor& n : kNamed) {
            if (equalsIgnoreCase(text, n.name)) {
                out = Color32(n.r, n.g, n.b, n.a).toColor();
                return true;
            }
        }
        return false;
    }
    std::string_view hex = text.substr(1);
    // Checking every digit first means the hexDigit calls below cannot return -1.
    for (char c : hex) {
        if (hexDigit(c) < 0) return false;
    }
    // Alpha starts at 255, so the forms without alpha digits come out opaque.
    uint8_t v[4] = {0, 0, 0, 255};
    if (hex.size() == 3 || hex.size() == 4) {
        // Multiplying by 17 repeats the digit: 8 becomes 136, the same as "88".
        for (size_t i = 0; i < hex.size(); ++i) v[i] = static_cast<uint8_t>(hexDigit(hex[i]) * 17);
    } else if (hex.size() == 6 || hex.size() == 8) {
        for (size_t i = 0; i < hex.size() / 2; ++i) {
            v[i] = static_cast<uint8_t>(hexDigit(hex[2 * i]) * 16 + hexDigit(hex[2 * i + 1]));
        }
    } else {
        return false;
    }
    out = Color32(v[0], v[1], v[2], v[3]).toColor();
    return true;
}

std::string Color::toHtmlRGB() const {
    Color32 c = toColor32();
    char buf[8];
    // Needs seven bytes with the terminator; toHtmlRGBA needs nine.
    std::snprintf(buf, sizeof buf, "%02X%02X%02X", c.r, c.g, c.b);
    return buf;
}

std::string Color::toHtmlRGBA() const {
    Color32 c = toColor32();
    char buf[12];
    std::snprintf(buf, sizeof buf, "%02X%02X%02X%02X", c.r, c.g, c.b, c.a);
    return buf;
}
