// The font the interface tests lay text out with: DejaVu Sans from the fixtures (licence beside it).
#pragma once

#include <fstream>
#include <sstream>
#include <string>

#include "engine/Font.h"

inline std::string FixtureFontBytes() {
    std::ifstream in(std::string(GC_FIXTURES_DIR) + "/fonts/DejaVuSans.ttf", std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// Loaded once per test; the caller destroys it (or Engine::reset leaves it, as a plain asset).
inline Font* FixtureFont() {
    std::string error;
    Font* f = Font::fromBytes("DejaVuSans", FixtureFontBytes(), &error);
    return f;
}
