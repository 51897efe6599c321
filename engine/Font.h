// A font read from a TrueType file (glyph outlines in a "glyf" table): character to glyph mapping
// and the horizontal metrics text layout needs, at any pixel size (the size is the em square in
// pixels). The file is checked before use, so damaged bytes are refused rather than read out of
// bounds. No kerning is applied; nothing is rasterised (nothing draws headless).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>

#include "engine/Object.h"

class Font : public Object {
public:
    // Metrics of one glyph in font units (y up from the baseline).
    struct Glyph {
        int index = 0;                         // 0 is the font's missing-glyph box
        float advance = 0;                     // horizontal advance
        float x0 = 0, y0 = 0, x1 = 0, y1 = 0;  // outline box; all zero for an empty glyph
    };

    // Null, with *error saying why, when the bytes are not a TrueType font this reader accepts
    // (collections and outlines other than "glyf" are refused too).
    static Font* fromBytes(std::string name, std::string bytes, std::string* error = nullptr);
    ~Font() override;

    // Pixels per font unit at a pixel size.
    float scale(float size) const { return size / unitsPerEm_; }
    float unitsPerEm() const { return unitsPerEm_; }
    // Vertical metrics at a pixel size: ascent above the baseline, descent below it (negative),
    // and the line height (ascent - descent + line gap).
    float ascent(float size) const { return ascent_ * scale(size); }
    float descent(float size) const { return descent_ * scale(size); }
    float lineHeight(float size) const { return (ascent_ - descent_ + lineGap_) * scale(size); }

    int glyphCount() const { return glyphCount_; }
    // Whether the font maps this code point to a glyph of its own.
    bool hasCharacter(uint32_t codePoint) const;
    // The glyph of a code point: the missing-glyph box (index 0) when the font lacks it.
    const Glyph& glyph(uint32_t codePoint) const;
    // Advance of a code point at a pixel size; false (and 0) when the font lacks it.
    bool characterAdvance(uint32_t codePoint, float size, float& advance) const;

    // The file's bytes as read.
    std::string bytes() const { return data_.substr(0, size_); }

private:
    Font(std::string name, std::string bytes);
    bool init(std::string& why);
    Glyph readGlyph(int index) const;

    struct Impl;
    std::unique_ptr<Impl> impl_;
    std::string data_;  // the file followed by zero padding (see Font.cpp)
    size_t size_ = 0;   // the file's own length
    float unitsPerEm_ = 2048;
    float ascent_ = 0, descent_ = 0, lineGap_ = 0;
    int glyphCount_ = 0;
    int longMetrics_ = 0;
    uint32_t loca_ = 0, glyf_ = 0, glyfLength_ = 0;
    bool longLoca_ = false;
    mutable std::unordered_map<uint32_t, Glyph> cache_;
};
