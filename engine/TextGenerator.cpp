/*
 * Lays out a string as coloured quads in a rect whose pivot is the origin, with y upward. The work
 * runs in passes: markup is parsed into a flat list of items, each item gets an advance, items are
 * split into lines, lines are measured and cut to the height, and the remaining lines are placed
 * and written out. The passes share item indices, so advances, character records and the entries
 * of a line all refer to the same list. Each item keeps its byte offset in the source, which lets
 * a text offset be mapped back to a quad.
 */
#include "engine/TextGenerator.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>

#include "engine/Font.h"

namespace {
constexpr float kBoldWiden = 0.05f;   // of the size
constexpr float kItalicSlant = 0.2f;  // of the height above the baseline
constexpr float kTabSpaces = 4.0f;

// One character (or placeholder) of the text after markup.
struct Item {
    uint32_t cp = 0;
    int source = 0;  // byte offset in the text
    float size = 0;
    bool bold = false, italic = false;
    bool placeholder = false;
    float quadWidth = 0;  // placeholders
    Color32 color;
    const Font::Glyph* glyph = nullptr;  // looked up once, with the advance
};

// Covers the space and the control characters. The no-break space (U+00A0) is not among them and
// gets a quad.
bool makesNoQuad(uint32_t cp) {
    return cp == 0x20 || cp < 0x20 || (cp >= 0x7F && cp <= 0x9F);
}

// Decodes one UTF-8 sequence at i (advancing it); a malformed one reads as U+FFFD, one byte long.
uint32_t decode(std::string_view s, size_t& i) {
    const auto b = [&](size_t k) { return static_cast<uint8_t>(s[k]); };
    const uint8_t c = b(i);
    // The leading bits give the length: 110 means 2 bytes, 1110 means 3, 11110 means 4. A stray
    // continuation byte gives 0.
    int len = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
    if (len == 1) return ++i, c;
    if (len == 0 || i + len > s.size()) return ++i, 0xFFFD;
    // Keeps the payload bits of the lead byte; for 3 bytes the mask is 0xFF >> 4 = 0x0F. The bytes
    // E2 82 AC build up 0x2, 0x82, then 0x20AC.
    uint32_t cp = c & (0xFF >> (len + 1));
    for (int k = 1; k < len; ++k) {
        if ((b(i + k) & 0xC0) != 0x80) return ++i, 0xFFFD;
        cp = (cp << 6) | (b(i + k) & 0x3F);
    }
    static const uint32_t least[5] = {0, 0, 0x80, 0x800, 0x10000};
    // Refuses overlong forms (C0 80 gives 0, below the least 0x80 for two bytes), surrogates and
    // values past the Unicode range.
    if (cp < least[len] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return ++i, 0xFFFD;
    i += len;
    return cp;
}

std::string_view trimQuotes(std::string_view v) {
    if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front())
        return v.substr(1, v.size() - 2);
    return v;
}

// A finite number of pixels, not negative; false for anything else.
bool readSize(std::string_view v, float& out) {
    const std::string t(trimQuotes(v));
    if (t.empty()) return false;
    char* end = nullptr;
    const float f = std::strtof(t.c_str(), &end);
    // The end test refuses trailing text, so "12px" is no size.
    if (end != t.c_str() + t.size() || !std::isfinite(f) || f < 0) return false;
    out = f;
    return true;
}

// The value of attribute key in a tag's text ("quad name=x size=3 width=1 /"), or empty.
std::string_view attribute(std::string_view tag, std::string_view key) {
    size_t at = 0;
    while ((at = tag.find(key, at)) != std::string_view::npos) {
        // The key must start a word, so "size" is not found inside "fontsize=3".
        const bool startsWord = at == 0 || tag[at - 1] == ' ';
        const size_t eq = at + key.size();
        if (startsWord && eq < tag.size() && tag[eq] == '=') {
            size_t end = tag.find(' ', eq + 1);
            std::string_view v =
                tag.substr(eq + 1, end == std::string_view::npos ? std::string_view::npos : end - eq - 1);
            if (!v.empty() && v.back() == '/') v.remove_suffix(1);
            return trimQuotes(v);
        }
        at = eq;
    }
    return {};
}

// Parser state: bold, italic and links count open tags, while sizes and colors are stacks whose
// top is in force. They are independent, so tags may close in another order than they opened.
struct Markup {
    std::vector<Item> items;
    std::vector<float> sizes;
    std::vector<Color32> colors;
    int bold = 0, italic = 0, links = 0;
    float baseSize = 0;
    Color32 baseColor;
    bool baseBold = false, baseItalic = false;

    float size() const { return sizes.empty() ? baseSize : sizes.back(); }
    Color32 color() const { return colors.empty() ? baseColor : colors.back(); }

    void add(uint32_t cp, size_t source) {
        Item it;
        it.cp = cp;
        it.source = static_cast<int>(source);
        it.size = size();
        it.bold = baseBold || bold > 0;
        it.italic = baseItalic || italic > 0;
        it.color = color();
        items.push_back(it);
    }

    // Applies the tag between the angle brackets; false when it is no tag we read.
    bool tag(std::string_view t, size_t source) {
        if (t == "b") return ++bold, true;
        if (t == "i") return ++italic, true;
        // A closing tag with nothing open answers false, and parse then shows it as text.
        if (t == "/b") return bold > 0 ? (--bold, true) : false;
        if (t == "/i") return italic > 0 ? (--italic, true) : false;
        if (t == "/color") return !colors.empty() ? (colors.pop_back(), true) : false;
        if (t == "/size") return !sizes.empty() ? (sizes.pop_back(), true) : false;
        if (t == "/a") return links > 0 ? (--links, true) : false;
        if (t == "a" || t.substr(0, 2) == "a ") return ++links, true;
        if (t.substr(0, 6) == "color=") {
            Color c;
            const std::string v(trimQuotes(t.substr(6)));
            // An unreadable colour pushes the one in force, so its closing tag pops this entry and
            // not an outer one.
            colors.push_back(Color::parseHtml(v, c) ? c.toColor32() : color());
            return true;
        }
        if (t.substr(0, 5) == "size=") {
            float s = 0;
            sizes.push_back(readSize(t.substr(5), s) ? s : size());
            return true;
        }
        // An inline image is one item and needs no closing tag. With size=20 and width=1.5 it is
        // 20 high and 30 wide; by default it is a square of the size in force.
        if (t.substr(0, 4) == "quad" && (t.size() == 4 || t[4] == ' ' || t[4] == '/')) {
            float s = size(), w = 1;
            if (std::string_view v = attribute(t, "size"); !v.empty() && !readSize(v, s)) s = size();
            if (std::string_view v = attribute(t, "width"); !v.empty() && !readSize(v, w)) w = 1;
            add(0xFFFC, source);  // the object replacement character stands for the image
            items.back().placeholder = true;
            items.back().size = s;
            items.back().quadWidth = s * w;
            return true;
        }
        return false;
    }

    void parse(std::string_view text, bool rich) {
        size_t i = 0;
        while (i < text.size()) {
            if (rich && text[i] == '<') {
                const size_t close = text.find('>', i + 1);
                const size_t nextOpen = text.find('<', i + 1);
                // A bracket opens a tag only if it closes before the next opening bracket and
                // tag() accepts the content. Otherwise it falls through and is kept as a plain
                // character.
                if (close != std::string_view::npos &&
                    (nextOpen == std::string_view::npos || nextOpen > close) &&
                    tag(text.substr(i + 1, close - i - 1), i)) {
                    i = close + 1;
                    continue;
                }
            }
            const size_t at = i;
            add(decode(text, i), at);
        }
    }
};

struct Glyphs {
    const Font& font;
    // Also stores the glyph in the item for the placement pass. Bold adds a twentieth of the size,
    // 1 pixel at size 20.
    float advance(Item& it) const {
        if (it.placeholder) return it.quadWidth;
        if (it.cp == '\n' || it.cp == '\r') return 0;
        if (it.cp == '\t') return font.glyph(' ').advance * font.scale(it.size) * kTabSpaces;
        if (it.cp < 0x20 || (it.cp >= 0x7F && it.cp <= 0x9F)) return 0;
        it.glyph = &font.glyph(it.cp);
        return it.glyph->advance * font.scale(it.size) + (it.bold ? it.size * kBoldWiden : 0);
    }
};

struct LineItems {
    std::vector<int> items;
    float size = 0;  // the size in force where the line starts (for empty lines)
};
}  // namespace

bool TextGenerator::populate(std::string_view text, const TextGenerationSettings& st) {
    // Cleared before the checks, so refused settings (false) and a size of 0 (true) both leave an
    // empty result.
    vertices_.clear();
    lines_.clear();
    characters_.clear();
    width_ = height_ = 0;
    if (!st.font || !std::isfinite(st.extents.x) || !std::isfinite(st.extents.y) ||
        !std::isfinite(st.pivot.x) || !std::isfinite(st.pivot.y) || !std::isfinite(st.lineSpacing))
        return false;
    if (st.fontSize <= 0) return true;
    const Font& font = *st.font;
    const Glyphs glyphs{font};

    Markup m;
    m.baseSize = static_cast<float>(st.fontSize);
    m.baseColor = st.color.toColor32();
    m.baseBold = st.fontStyle == FontStyle::Bold || st.fontStyle == FontStyle::BoldAndItalic;
    m.baseItalic = st.fontStyle == FontStyle::Italic || st.fontStyle == FontStyle::BoldAndItalic;
    // Each item uses up at least one byte of the text, so this is enough room.
    m.items.reserve(text.size());
    m.parse(text, st.richText);
    std::vector<float> adv(m.items.size());
    // Done before the const view below is taken, since advance() writes to the items.
    for (size_t k = 0; k < m.items.size(); ++k) adv[k] = glyphs.advance(m.items[k]);
    const std::vector<Item>& items = m.items;
    characters_.reserve(items.size());
    // The quad stays -1 for blanks, controls and characters on lines that are cut away.
    for (const Item& it : items) characters_.push_back({it.source, it.cp, -1});

    // Lines: breaks at line feeds; when wrapping, before the word that would cross the right edge
    // (or before the character, for a word longer than the line).
    const bool wrap = st.horizontalOverflow == HorizontalWrapMode::Wrap;
    const float maxWidth = std::max(st.extents.x, 0.0f);
    std::vector<LineItems> lines(1);
    lines[0].size = m.baseSize;
    float x = 0;
    for (int k = 0; k < static_cast<int>(items.size()); ++k) {
        const Item& it = items[static_cast<size_t>(k)];
        if (it.cp == '\n') {
            // An empty line has no items to measure, so it keeps the size of its line feed.
            lines.push_back({{}, it.size});
            x = 0;
            continue;
        }
        LineItems& line = lines.back();
        const bool blank = it.cp == ' ' || it.cp == '\t';
        // A blank may cross the edge without a break, and the first item of a line stays however
        // wide it is, so a narrow rect yields no empty lines here.
        if (wrap && !blank && x + adv[static_cast<size_t>(k)] > maxWidth + 1e-3f && !line.items.empty()) {
            // The last blank of the line with something before it ends the line there.
            int cut = -1;
            for (int j = static_cast<int>(line.items.size()) - 1; j > 0; --j) {
                const uint32_t c = items[static_cast<size_t>(line.items[static_cast<size_t>(j)])].cp;
                if (c == ' ' || c == '\t') {
                    cut = j;
                    break;
                }
            }
            LineItems next{{}, it.size};
            // With characters 10 wide and a width of 50, "aa bbb" reaches 50 at the second b and
            // the third would make 60. The cut is the blank at 2: this line keeps "aa", the next
            // starts with two b's and x = 20. The blank itself goes to neither line.
            if (cut > 0) {
                next.items.assign(line.items.begin() + cut + 1, line.items.end());
                line.items.resize(static_cast<size_t>(cut));
            }
            lines.push_back(std::move(next));
            x = 0;
            for (int j : lines.back().items) x += adv[static_cast<size_t>(j)];
        }
        lines.back().items.push_back(k);
        x += adv[static_cast<size_t>(k)];
    }

    // Heights, widths and the lines that fit.
    struct Metrics {
        float height, ascent, width;
    };
    std::vector<Metrics> metrics;
    float total = 0;
    for (const LineItems& line : lines) {
        float h = 0, a = 0, w = 0, run = 0;
        for (int j : line.items) {
            const Item& it = items[static_cast<size_t>(j)];
            h = std::max(h, font.lineHeight(it.size));
            // An image stands on the baseline, so one taller than the font's ascent moves the
            // baseline down.
            a = std::max(a, std::max(font.ascent(it.size), it.placeholder ? it.size : 0.0f));
            run += adv[static_cast<size_t>(j)];
            // The width ends at the last item that draws something, so trailing blanks do not
            // shift centred or right-aligned lines.
            if (!(it.cp == ' ' || it.cp == '\t' || makesNoQuad(it.cp)) || it.placeholder) w = run;
        }
        if (line.items.empty()) h = font.lineHeight(line.size), a = font.ascent(line.size);
        const float step = h * st.lineSpacing;
        // The first line that does not fit ends the text. With lines of 20, spacing 1 and a height
        // of 50, two are kept, as the third would need 60.
        if (st.verticalOverflow == VerticalWrapMode::Truncate && total + h > st.extents.y + 1e-3f) break;
        metrics.push_back({h, a, w});
        total += step;
    }
    height_ = total;

    const Vector2 size = st.extents;
    const float left = -st.pivot.x * size.x, bottom = -st.pivot.y * size.y, top = bottom + size.y;
    // A code outside 0..8 (settings are plain data) reads as upper left.
    const int code = static_cast<int>(st.alignment) <= 8 ? static_cast<int>(st.alignment) : 0;
    // Codes run row by row: 5 is column 2, row 1, so right-aligned and vertically centred.
    const int col = code % 3, row = code / 3;
    static const float share[3] = {0.0f, 0.5f, 1.0f};
    // Moves the block down by a share of the free height: 40 of text centred in 100 starts 30
    // below the top. Text taller than the rect makes this negative and rises above the top unless
    // it is top-aligned.
    float lineTop = top - (size.y - total) * share[row];

    vertices_.reserve(items.size() * 4);
    for (size_t li = 0; li < metrics.size(); ++li) {
        const Metrics& lm = metrics[li];
        TextLine out;
        out.firstQuad = quadCount();
        out.top = lineTop;
        out.height = lm.height;
        out.width = lm.width;
        width_ = std::max(width_, lm.width);
        const float baseline = lineTop - lm.ascent;
        float pen = left + (size.x - lm.width) * share[col];
        for (int j : lines[li].items) {
            const Item& it = items[static_cast<size_t>(j)];
            const float a = adv[static_cast<size_t>(j)];
            if (makesNoQuad(it.cp) && !it.placeholder) {
                pen += a;
                continue;
            }
            // Taken before the four vertices are added, so it is this quad's own index.
            characters_[static_cast<size_t>(j)].quad = quadCount();
            float x0, y0, x1, y1;
            if (it.placeholder) {
                x0 = pen, x1 = pen + it.quadWidth, y0 = baseline, y1 = baseline + it.size;
            } else {
                const Font::Glyph& g = it.glyph ? *it.glyph : font.glyph(it.cp);
                const float s = font.scale(it.size);
                x0 = pen + g.x0 * s, x1 = pen + g.x1 * s + (it.bold ? it.size * kBoldWiden : 0);
                y0 = baseline + g.y0 * s, y1 = baseline + g.y1 * s;
                // A glyph without an outline still gets its quad, shrunk to a point; otherwise the
                // bold widening above would give it a width.
                if (g.x0 == 0 && g.x1 == 0 && g.y0 == 0 && g.y1 == 0) x0 = x1 = pen, y0 = y1 = baseline;
            }
            // Corners shift by a fifth of their height over the baseline: a top at 20 moves 4 to
            // the right, a bottom below the baseline moves left.
            const float slantTop = it.italic ? (y1 - baseline) * kItalicSlant : 0;
            const float slantBottom = it.italic ? (y0 - baseline) * kItalicSlant : 0;
            // Clockwise from the top left; Text::populateMesh relies on each quad being four
            // vertices in a row.
            vertices_.push_back(GraphicVertex::at({x0 + slantTop, y1, 0}, it.color, {0, 1, 0, 0}));
            vertices_.push_back(GraphicVertex::at({x1 + slantTop, y1, 0}, it.color, {1, 1, 0, 0}));
            vertices_.push_back(GraphicVertex::at({x1 + slantBottom, y0, 0}, it.color, {1, 0, 0, 0}));
            vertices_.push_back(GraphicVertex::at({x0 + slantBottom, y0, 0}, it.color, {0, 0, 0, 0}));
            pen += a;
        }
        out.quadCount = quadCount() - out.firstQuad;
        lines_.push_back(out);
        lineTop -= lm.height * st.lineSpacing;
    }
    return true;
}

float TextGenerator::preferredWidth(std::string_view text, const TextGenerationSettings& settings) {
    TextGenerationSettings s = settings;
    // With wrapping and cutting off, only line feeds end a line and the zero extents do not limit
    // the width.
    s.horizontalOverflow = HorizontalWrapMode::Overflow;
    s.verticalOverflow = VerticalWrapMode::Overflow;
    s.extents = {0, 0};
    TextGenerator g;
    g.populate(text, s);
    return g.width();
}

float TextGenerator::preferredHeight(std::string_view text, const TextGenerationSettings& settings) {
    TextGenerationSettings s = settings;
    // The width and the horizontal mode stay as given, so text wraps as it does when drawn, but
    // every line counts towards the height.
    s.verticalOverflow = VerticalWrapMode::Overflow;
    s.extents.y = 0;
    TextGenerator g;
    g.populate(text, s);
    return g.height();
}

// Characters without a quad are passed over: in "a b", offset 1 (the blank) answers 1, the quad of
// b. An offset beyond the last quad's character answers the total.
int TextGenerator::quadsBefore(int offset) const {
    // Quads run in text order, so the count is the first quad at or after the offset.
    for (const TextCharacter& c : characters_)
        if (c.source >= offset && c.quad >= 0) return c.quad;
    return quadCount();
}
