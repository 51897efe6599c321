// Text layout from a font's metrics: rich-text markup, wrapping, line spacing, alignment and
// overflow, giving one quad per visible character.
//
// The glyph-quad rule (readers address glyph g as vertices 4g..4g+3):
// - Every character makes exactly one quad, in text order, except these, which make none: the
//   space U+0020, control characters (below U+0020 and U+007F..U+009F, so tab, line feed and
//   carriage return), and recognised rich-text tags. A character the font lacks makes one quad
//   too, with the font's missing-glyph box. The inline-image placeholder tag <quad .../> makes
//   exactly one quad (its image's place).
// - Characters on lines cut off by vertical truncation make no quads; nothing else drops any.
// - A quad's vertices run top-left, top-right, bottom-right, bottom-left; uv0 is that corner of
//   the glyph's box (0..1; no glyph atlas exists headless).
// Rich-text tags (when rich text is on): <b> </b>, <i> </i>, <color=VALUE> </color> (VALUE as
// Color::parseHtml reads it, quotes allowed), <size=N> </size> (N a number of pixels), <a ...>
// </a> (links: no style of their own), <quad name=.. size=N width=W /> (a placeholder N high and
// N × W wide; size defaults to the current size, width to 1). A tag whose value does not read is
// still markup: it changes nothing until its closing tag. A tag left open applies to the end of
// the text; a closing tag with none open, and anything else in angle brackets, is literal text.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "engine/Color.h"
#include "engine/Vector2.h"
#include "engine/VertexHelper.h"

class Font;

// Alignment codes 0-8: rows upper, middle, lower; columns left, centre, right.
enum class TextAnchor : uint8_t {
    UpperLeft = 0,
    UpperCenter = 1,
    UpperRight = 2,
    MiddleLeft = 3,
    MiddleCenter = 4,
    MiddleRight = 5,
    LowerLeft = 6,
    LowerCenter = 7,
    LowerRight = 8,
};
// Bold widens each glyph and its advance by a twentieth of the size; italic slants the quad by a
// fifth of its height above the baseline (both drawn from the one font file).
enum class FontStyle : uint8_t { Normal = 0, Bold = 1, Italic = 2, BoldAndItalic = 3 };
enum class HorizontalWrapMode : uint8_t { Wrap = 0, Overflow = 1 };
enum class VerticalWrapMode : uint8_t { Truncate = 0, Overflow = 1 };

struct TextGenerationSettings {
    const Font* font = nullptr;
    int fontSize = 14;
    FontStyle fontStyle = FontStyle::Normal;
    TextAnchor alignment = TextAnchor::UpperLeft;
    float lineSpacing = 1.0f;
    bool richText = true;
    HorizontalWrapMode horizontalOverflow = HorizontalWrapMode::Wrap;
    VerticalWrapMode verticalOverflow = VerticalWrapMode::Truncate;
    Vector2 extents;            // the rect's size
    Vector2 pivot{0.5f, 0.5f};  // where the local origin lies in the rect
    Color color = Color::white();
};

struct TextLine {
    int firstQuad = 0;
    int quadCount = 0;
    float top = 0;     // local y of the line's top
    float height = 0;  // before line spacing
    float width = 0;   // without trailing spaces
};

// A character of the text after markup (tags make none; a placeholder tag makes one), in text
// order: where it starts in the text, what it is, and the quad it draws (-1: none, such as a
// space, a line break or a character on a truncated line).
struct TextCharacter {
    int source = 0;  // byte offset in the text
    uint32_t codePoint = 0;
    int quad = -1;
};

class TextGenerator {
public:
    // Lays the text out. False, with nothing laid out, without a font or with non-finite extents,
    // size, pivot or line spacing; a size of 0 or less lays out nothing and answers true.
    bool populate(std::string_view text, const TextGenerationSettings& settings);

    // Four per quad (see the rule above).
    const std::vector<GraphicVertex>& vertices() const { return vertices_; }
    int quadCount() const { return static_cast<int>(vertices_.size() / 4); }
    const std::vector<TextLine>& lines() const { return lines_; }
    // Every character of the text after markup (see TextCharacter).
    const std::vector<TextCharacter>& characters() const { return characters_; }
    // The number of quads drawn by the text before byte offset `offset`.
    int quadsBefore(int offset) const;
    // The widest line and the height of all lines laid out (after line spacing).
    float width() const { return width_; }
    float height() const { return height_; }

    // The size the text wants: unwrapped width, and height when wrapped at the settings' width.
    static float preferredWidth(std::string_view text, const TextGenerationSettings& settings);
    static float preferredHeight(std::string_view text, const TextGenerationSettings& settings);

private:
    std::vector<GraphicVertex> vertices_;
    std::vector<TextLine> lines_;
    std::vector<TextCharacter> characters_;
    float width_ = 0;
    float height_ = 0;
};
