#include "engine/Font.h"

#include <cstring>

#define STB_TRUETYPE_IMPLEMENTATION
#define STBTT_STATIC
#include <stb_truetype.h>

// The reader of font files trusts the offsets inside them. Before a file is handed to it, the table
// directory, the tables it reads and the chosen character map are checked against the file's
// length; glyph records are checked at each look-up (readGlyph). The one look-up that may reach
// past a checked record (a format-4 character map's glyph ranges, up to about 400 KiB past the
// map's start) reads the zero padding kept after the file instead of foreign memory.
namespace {
constexpr size_t kPadding = 512 * 1024;

uint16_t u16(const std::string& d, size_t at) {
    return static_cast<uint16_t>((static_cast<uint8_t>(d[at]) << 8) | static_cast<uint8_t>(d[at + 1]));
}
int16_t i16(const std::string& d, size_t at) {
    return static_cast<int16_t>(u16(d, at));
}
uint32_t u32(const std::string& d, size_t at) {
    return (static_cast<uint32_t>(u16(d, at)) << 16) | u16(d, at + 2);
}

struct Table {
    uint32_t offset = 0, length = 0;
    bool found = false;
};
}  // namespace

struct Font::Impl {
    stbtt_fontinfo info{};
};

Font::Font(std::string name, std::string bytes) : Object(std::move(name)), impl_(std::make_unique<Impl>()) {
    size_ = bytes.size();
    data_ = std::move(bytes);
    data_.append(kPadding, '\0');
}

Font::~Font() = default;

Font* Font::fromBytes(std::string name, std::string bytes, std::string* error) {
    auto* f = new Font(name, std::move(bytes));
    std::string why;
    if (!f->init(why)) {
        delete f;
        if (error) *error = "font " + name + ": " + why;
        return nullptr;
    }
    return f;
}

bool Font::init(std::string& why) {
    const std::string& d = data_;
    const uint64_t n = size_;
    if (n < 12) return why = "too short for a font file", false;
    const uint32_t version = u32(d, 0);
    if (version == 0x74746366) return why = "font collections are not read", false;              // 'ttcf'
    if (version == 0x4F54544F) return why = "outlines other than TrueType are not read", false;  // 'OTTO'
    if (version != 0x00010000 && version != 0x74727565) return why = "not a TrueType font file", false;
    const uint32_t tables = u16(d, 4);
    if (12 + 16ull * tables > n) return why = "the table directory runs past the end", false;
    auto find = [&](const char* tag) {
        Table t;
        for (uint32_t i = 0; i < tables; ++i) {
            const size_t rec = 12 + 16 * i;
            if (std::memcmp(d.data() + rec, tag, 4) != 0) continue;
            t.offset = u32(d, rec + 8);
            t.length = u32(d, rec + 12);
            t.found = true;
            break;
        }
        return t;
    };
    // Every table the reader touches, with the least length it reads.
    struct Need {
        const char* tag;
        uint32_t least;
    };
    Table t[7];
    const Need needs[7] = {{"cmap", 4}, {"head", 54}, {"hhea", 36}, {"maxp", 6},
                           {"hmtx", 4}, {"loca", 2},  {"glyf", 0}};
    for (int i = 0; i < 7; ++i) {
        t[i] = find(needs[i].tag);
        if (!t[i].found) return why = std::string("no \"") + needs[i].tag + "\" table", false;
        if (uint64_t(t[i].offset) + t[i].length > n)
            return why = std::string("the \"") + needs[i].tag + "\" table runs past the end", false;
        if (t[i].length < needs[i].least)
            return why = std::string("the \"") + needs[i].tag + "\" table is too short", false;
    }
    const Table &cmap = t[0], &head = t[1], &hhea = t[2], &maxp = t[3], &hmtx = t[4], &loca = t[5],
                &glyf = t[6];
    const uint32_t maps = u16(d, cmap.offset + 2);
    if (4 + 8ull * maps > cmap.length) return why = "the character map list runs past its table", false;
    // Names outside the checked tables would make the reader look past them: refuse duplicates of
    // the tags above (the reader takes the first; so do we) by construction of find().

    unitsPerEm_ = u16(d, head.offset + 18);
    if (unitsPerEm_ < 16) return why = "units per em out of range", false;
    const int locFormat = i16(d, head.offset + 50);
    if (locFormat != 0 && locFormat != 1) return why = "unknown glyph location format", false;
    longLoca_ = locFormat == 1;
    glyphCount_ = u16(d, maxp.offset + 4);
    if (glyphCount_ < 1) return why = "the font has no glyphs", false;
    longMetrics_ = u16(d, hhea.offset + 34);
    if (longMetrics_ < 1 || longMetrics_ > glyphCount_)
        return why = "horizontal metrics count out of range", false;
    if (4ull * longMetrics_ + 2ull * (glyphCount_ - longMetrics_) > hmtx.length)
        return why = "the horizontal metrics run past their table", false;
    if ((glyphCount_ + 1ull) * (longLoca_ ? 4 : 2) > loca.length)
        return why = "the glyph locations run past their table", false;
    loca_ = loca.offset;
    glyf_ = glyf.offset;
    glyfLength_ = glyf.length;
    ascent_ = i16(d, hhea.offset + 4);
    descent_ = i16(d, hhea.offset + 6);
    lineGap_ = i16(d, hhea.offset + 8);

    stbtt_fontinfo& info = impl_->info;
    if (!stbtt_InitFont(&info, reinterpret_cast<const unsigned char*>(d.data()), 0))
        return why = "no Unicode character map", false;
    // The chosen character map must lie, with what its format reads, inside the file.
    const uint64_t map = static_cast<uint32_t>(info.index_map);
    if (map + 4 > n) return why = "the character map lies past the end", false;
    const uint16_t format = u16(d, map);
    uint64_t reach = 0;
    switch (format) {
        case 0:
            reach = 6 + 256;
            break;
        case 4:
            if (map + 14 > n) return why = "the character map is cut short", false;
            reach = 14 + 8ull * (u16(d, map + 6) / 2) + 2;
            break;
        case 6:
            if (map + 10 > n) return why = "the character map is cut short", false;
            reach = 10 + 2ull * u16(d, map + 8);
            break;
        case 12:
        case 13:
            if (map + 16 > n) return why = "the character map is cut short", false;
            reach = 16 + 12ull * u32(d, map + 12);
            break;
        default:
            return why = "character map format " + std::to_string(format) + " is not read", false;
    }
    if (map + reach > n) return why = "the character map runs past the end", false;
    return true;
}

Font::Glyph Font::readGlyph(int index) const {
    Glyph g;
    g.index = index;
    int advance = 0, bearing = 0;
    stbtt_GetGlyphHMetrics(&impl_->info, index, &advance, &bearing);
    g.advance = static_cast<float>(advance);
    // The outline box, read only when the glyph's record lies inside the glyph table.
    const size_t at = loca_ + static_cast<size_t>(index) * (longLoca_ ? 4 : 2);
    const uint64_t from = longLoca_ ? u32(data_, at) : 2ull * u16(data_, at);
    const uint64_t to = longLoca_ ? u32(data_, at + 4) : 2ull * u16(data_, at + 2);
    if (to > from && to <= glyfLength_ && to - from >= 10) {
        const size_t rec = glyf_ + static_cast<size_t>(from);
        g.x0 = i16(data_, rec + 2);
        g.y0 = i16(data_, rec + 4);
        g.x1 = i16(data_, rec + 6);
        g.y1 = i16(data_, rec + 8);
    }
    return g;
}

bool Font::hasCharacter(uint32_t codePoint) const {
    if (codePoint > 0x10FFFF) return false;
    const int index = stbtt_FindGlyphIndex(&impl_->info, static_cast<int>(codePoint));
    return index > 0 && index < glyphCount_;
}

const Font::Glyph& Font::glyph(uint32_t codePoint) const {
    auto it = cache_.find(codePoint);
    if (it != cache_.end()) return it->second;
    int index = codePoint > 0x10FFFF ? 0 : stbtt_FindGlyphIndex(&impl_->info, static_cast<int>(codePoint));
    if (index < 0 || index >= glyphCount_) index = 0;
    return cache_.emplace(codePoint, readGlyph(index)).first->second;
}

bool Font::characterAdvance(uint32_t codePoint, float size, float& advance) const {
    advance = 0;
    if (!hasCharacter(codePoint)) return false;
    advance = glyph(codePoint).advance * scale(size);
    return true;
}
