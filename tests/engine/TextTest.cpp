// Text laid out from a real font file: the glyph-quad rule the link and spacing widgets count by,
// rich-text markup, wrapping, alignment, overflow, preferred sizes, and bad input.
#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "engine/Canvas.h"
#include "engine/CanvasUpdate.h"
#include "engine/FrameLoop.h"
#include "engine/RectTransform.h"
#include "engine/SceneObject.h"
#include "engine/Text.h"
#include "engine/TextGenerator.h"
#include "tests/engine/EngineFixture.h"
#include "tests/engine/FontFixture.h"

namespace {

class TextTest : public EngineTest {
protected:
    Font* font = nullptr;
    void SetUp() override {
        EngineTest::SetUp();
        font = FixtureFont();
        ASSERT_NE(font, nullptr);
    }
    void TearDown() override {
        Object::destroyImmediate(font);
        EngineTest::TearDown();
    }
    TextGenerationSettings Settings(float w = 1000, float h = 1000) const {
        TextGenerationSettings s;
        s.font = font;
        s.fontSize = 20;
        s.extents = {w, h};
        s.pivot = {0, 1};  // origin at the top-left corner
        return s;
    }
    TextGenerator Layout(std::string_view text, const TextGenerationSettings& s) const {
        TextGenerator g;
        EXPECT_TRUE(g.populate(text, s));
        return g;
    }
    float Advance(uint32_t cp, float size = 20) const { return font->glyph(cp).advance * font->scale(size); }
    // Left edge of quad q (its top-left vertex).
    static float Left(const TextGenerator& g, int q) {
        return g.vertices()[static_cast<size_t>(4 * q)].position.x;
    }
};

TEST_F(TextTest, TheFontFileGivesItsMetrics) {
    EXPECT_EQ(font->unitsPerEm(), 2048);
    EXPECT_GT(font->glyphCount(), 1000);
    EXPECT_TRUE(font->hasCharacter('A'));
    EXPECT_TRUE(font->hasCharacter(0x2014));   // the em dash the link underline is drawn with
    EXPECT_FALSE(font->hasCharacter(0xE000));  // private use
    EXPECT_EQ(font->glyph(0xE000).index, 0);   // the missing-glyph box stands in
    float adv = -1;
    EXPECT_TRUE(font->characterAdvance('W', 20, adv));
    EXPECT_NEAR(adv, 2025.0f / 2048 * 20, 0.5f);
    EXPECT_FALSE(font->characterAdvance(0xE000, 20, adv));
    EXPECT_EQ(adv, 0);
    EXPECT_GT(font->ascent(20), 0);
    EXPECT_LT(font->descent(20), 0);
    EXPECT_GT(font->lineHeight(20), font->ascent(20));
}

TEST_F(TextTest, GlyphQuadRule) {
    struct Case {
        const char* text;
        int quads;
    };
    const Case cases[] = {
        {"Go here now", 9},       // spaces make none
        {"a\nb\r\n\tc", 3},       // nor line breaks, returns or tabs
        {"<b>x</b><i>y</i>", 2},  // nor tags
        {"<color=#ff0000>ab</color><size=30>c</size>", 3},
        {"<color=\"red\">ab</color>", 2},
        {"Go <a href=item_12>here</a> now", 9},     // link tags are markup
        {"<quad name=star size=20 width=1 />", 1},  // the placeholder makes one
        {"a <quad name=x size=24 width=2/> b", 3},
        {"<b>left open", 8},                // an open tag runs to the end
        {"</b>x", 5},                       // a closing tag with none open is literal
        {"a<zz>b", 6},                      // unknown tags are literal
        {"<color=nonsense>ab</color>", 2},  // a value that does not read is still markup
        {"<size=big>ab</size>", 2},
        {"a < b > c", 5},  // angle brackets that are no tag
        {"<b", 2},
        {"\xE2\x80\x94\xEE\x80\x80", 2},  // an em dash, and a character the font lacks
        {"\xFF\xFE", 2},                  // bytes that are no UTF-8 read as U+FFFD
        {"", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(Layout(c.text, Settings()).quadCount(), c.quads);
    }
    // Without rich text, tags are text.
    TextGenerationSettings plain = Settings();
    plain.richText = false;
    EXPECT_EQ(Layout("<b>x</b>", plain).quadCount(), 8);
}

TEST_F(TextTest, EveryCharacterKnowsWhereItStartsAndWhichQuadItDraws) {
    // "a", space, placeholder, line feed, em dash (3 bytes), "b" on a truncated line.
    const TextGenerationSettings s = Settings(400, 30);  // one line fits
    const std::string text = "<b>a</b> <quad name=x size=10 width=1 />\n\xE2\x80\x94\nb";
    const TextGenerator g = Layout(text, s);
    struct Want {
        int source;
        uint32_t cp;
        int quad;
    };
    const std::vector<Want> want = {{3, 'a', 0},      {8, ' ', -1},   {9, 0xFFFC, 1}, {40, '\n', -1},
                                    {41, 0x2014, -1}, {44, '\n', -1}, {45, 'b', -1}};
    ASSERT_EQ(g.characters().size(), want.size());
    for (size_t i = 0; i < want.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(g.characters()[i].source, want[i].source);
        EXPECT_EQ(g.characters()[i].codePoint, want[i].cp);
        EXPECT_EQ(g.characters()[i].quad, want[i].quad);
    }
    EXPECT_EQ(g.quadsBefore(0), 0);
    EXPECT_EQ(g.quadsBefore(4), 1);   // after "a"
    EXPECT_EQ(g.quadsBefore(9), 1);   // the placeholder is quad 1
    EXPECT_EQ(g.quadsBefore(41), 2);  // cut lines draw nothing
    EXPECT_EQ(g.quadsBefore(1000), 2);
}

TEST_F(TextTest, QuadsFollowTheFontsAdvances) {
    const TextGenerator g = Layout("AV y", Settings());
    ASSERT_EQ(g.quadCount(), 3);
    const float s = font->scale(20);
    EXPECT_NEAR(Left(g, 0), font->glyph('A').x0 * s, 1e-3f);
    EXPECT_NEAR(Left(g, 1), Advance('A') + font->glyph('V').x0 * s, 1e-3f);
    EXPECT_NEAR(Left(g, 2), Advance('A') + Advance('V') + Advance(' ') + font->glyph('y').x0 * s, 1e-3f);
    // Vertices run top-left, top-right, bottom-right, bottom-left; 'y' hangs below the baseline.
    const std::vector<GraphicVertex>& v = g.vertices();
    const float baseline = -font->ascent(20);
    EXPECT_NEAR(v[8].position.y, baseline + font->glyph('y').y1 * s, 1e-3f);
    EXPECT_LT(v[11].position.y, baseline);
    EXPECT_EQ(v[8].position.x, v[11].position.x);
    EXPECT_GT(v[9].position.x, v[8].position.x);
    EXPECT_EQ(v[8].uv0, Vector4(0, 1, 0, 0));
    EXPECT_EQ(v[10].uv0, Vector4(1, 0, 0, 0));

    // Preferred width: the advances of the line, trailing spaces left out.
    EXPECT_NEAR(TextGenerator::preferredWidth("AV y  ", Settings()),
                Advance('A') + Advance('V') + Advance(' ') + Advance('y'), 1e-3f);
    EXPECT_NEAR(TextGenerator::preferredHeight("a\nb", Settings()), 2 * font->lineHeight(20), 1e-3f);
}

TEST_F(TextTest, RichTextSetsColourSizeAndStyle) {
    TextGenerationSettings s = Settings();
    s.color = Color(0, 0, 1, 1);
    const TextGenerator g = Layout("a<color=#ff0000>b<size=40>c</size></color>d<b>e</b><i>f</i>", s);
    ASSERT_EQ(g.quadCount(), 6);
    const std::vector<GraphicVertex>& v = g.vertices();
    EXPECT_EQ(v[0].color, Color32(0, 0, 255, 255));
    EXPECT_EQ(v[4].color, Color32(255, 0, 0, 255));
    EXPECT_EQ(v[8].color, Color32(255, 0, 0, 255));
    EXPECT_EQ(v[12].color, Color32(0, 0, 255, 255));
    // 'c' at twice the size: twice as tall.
    const float s20 = font->scale(20);
    EXPECT_NEAR(v[8].position.y - v[11].position.y, (font->glyph('c').y1 - font->glyph('c').y0) * s20 * 2,
                1e-3f);
    // Bold widens; italic slants (top edge right of the bottom one).
    const float plainWidth = (font->glyph('e').x1 - font->glyph('e').x0) * s20;
    EXPECT_NEAR(v[17].position.x - v[16].position.x, plainWidth + 1, 1e-3f);
    EXPECT_GT(v[20].position.x, v[23].position.x);
    EXPECT_NEAR(Left(g, 4) - Left(g, 3), Advance('d') + (font->glyph('e').x0 - font->glyph('d').x0) * s20,
                1e-3f);

    // An unclosed colour runs to the end.
    const TextGenerator open = Layout("<color=#00ff00>ab", Settings());
    EXPECT_EQ(open.vertices()[4].color, Color32(0, 255, 0, 255));
    // The placeholder: size high, size x width wide, on the baseline.
    const TextGenerator q = Layout("ab <quad name=x size=30 width=2 /> c", Settings());
    ASSERT_EQ(q.quadCount(), 4);
    const std::vector<GraphicVertex>& qv = q.vertices();
    EXPECT_NEAR(qv[9].position.x - qv[8].position.x, 60, 1e-3f);
    EXPECT_NEAR(qv[8].position.y - qv[11].position.y, 30, 1e-3f);
}

TEST_F(TextTest, WrappingOverflowAndLineSpacing) {
    const float word = Advance('a') * 3;
    // Room for one word per line: "aaa bbb" wraps at the space.
    TextGenerationSettings s = Settings(word + Advance(' ') + 1, 1000);
    TextGenerator g = Layout("aaa bbb", s);
    ASSERT_EQ(g.lines().size(), 2u);
    EXPECT_EQ(g.lines()[1].firstQuad, 3);
    EXPECT_NEAR(Left(g, 3) - font->glyph('b').x0 * font->scale(20),
                Left(g, 0) - font->glyph('a').x0 * font->scale(20), 1e-3f);
    EXPECT_NEAR(g.lines()[1].top, -font->lineHeight(20), 1e-3f);
    // A word longer than the line breaks between characters.
    TextGenerator narrow = Layout("aaaaaa", Settings(word + 0.5f, 1000));
    EXPECT_EQ(narrow.lines().size(), 2u);
    EXPECT_EQ(narrow.quadCount(), 6);
    // Overflow keeps one line.
    s.horizontalOverflow = HorizontalWrapMode::Overflow;
    EXPECT_EQ(Layout("aaa bbb", s).lines().size(), 1u);

    // Line spacing 2 doubles the step between lines.
    s.lineSpacing = 2;
    g = Layout("a\nb", s);
    EXPECT_NEAR(g.lines()[1].top, -2 * font->lineHeight(20), 1e-3f);

    // Truncation drops the lines that do not fit, with their quads; overflow keeps them.
    TextGenerationSettings one = Settings(1000, font->lineHeight(20) * 1.5f);
    EXPECT_EQ(Layout("a\nb\nc", one).quadCount(), 1);
    one.verticalOverflow = VerticalWrapMode::Overflow;
    EXPECT_EQ(Layout("a\nb\nc", one).quadCount(), 3);
}

TEST_F(TextTest, AlignmentPlacesLinesInTheRect) {
    const float w = 400, h = 200;
    const float lineWidth = Advance('H') * 2;
    const float lineHeight = font->lineHeight(20);
    for (int code = 0; code <= 8; ++code) {
        SCOPED_TRACE(code);
        TextGenerationSettings s = Settings(w, h);
        s.pivot = {0.5f, 0.5f};  // origin in the middle: the rect runs -200..200, -100..100
        s.alignment = static_cast<TextAnchor>(code);
        const TextGenerator g = Layout("HH", s);
        ASSERT_EQ(g.lines().size(), 1u);
        const int col = code % 3, row = code / 3;
        const float expectLeft = -w / 2 + (w - lineWidth) * 0.5f * col;
        const float expectTop = h / 2 - (h - lineHeight) * 0.5f * row;
        EXPECT_NEAR(Left(g, 0), expectLeft + font->glyph('H').x0 * font->scale(20), 1e-3f);
        EXPECT_NEAR(g.lines()[0].top, expectTop, 1e-3f);
    }
}

TEST_F(TextTest, TheTextComponentRebuildsItsQuadsInTheFrame) {
    SceneObject* canvas = RectTransform::createObject("canvas");
    canvas->add<Canvas>();
    SceneObject* o = RectTransform::createObject("label", canvas->transform());
    dynamic_cast<RectTransform*>(o->transform())->setSizeDelta({300, 60});
    Text* t = o->add<Text>();
    t->setText("Go <a href=item_12>here</a> now");
    FrameLoop::step(0.02f);
    EXPECT_TRUE(t->mesh().vertices.empty());  // no font: nothing drawn
    t->setFont(font);
    t->setFontSize(24);
    t->setColor(Color(1, 1, 0, 1));
    FrameLoop::step(0.02f);
    ASSERT_EQ(t->mesh().vertices.size(), 9u * 4u);
    EXPECT_EQ(t->mesh().indices.size(), 9u * 6u);
    EXPECT_EQ(t->mesh().vertices[0].color, Color32(255, 255, 0, 255));
    // Glyphs 2..5 are the link's "here": each starts right of the one before.
    for (int g = 3; g < 6; ++g)
        EXPECT_GT(t->mesh().vertices[static_cast<size_t>(4 * g)].position.x,
                  t->mesh().vertices[static_cast<size_t>(4 * (g - 1))].position.x);
    EXPECT_EQ(t->cachedTextGenerator().quadCount(), 9);
    EXPECT_NEAR(t->preferredWidth(),
                TextGenerator::preferredWidth("Go here now", t->generationSettings({0, 0})), 1e-3f);

    t->setAlignment(9);
    t->setFontSize(-1);
    t->setLineSpacing(NAN);
    EXPECT_EQ(t->alignment(), TextAnchor::UpperLeft);
    EXPECT_EQ(t->fontSize(), 24);
    EXPECT_EQ(t->lineSpacing(), 1);
    EXPECT_EQ(log.count(LogType::Error), 3u);
    t->setAlignment(4);
    EXPECT_EQ(t->alignment(), TextAnchor::MiddleCenter);

    // A NaN rect lays out nothing; a NaN position changes no local layout. Neither crashes.
    auto* rt = dynamic_cast<RectTransform*>(o->transform());
    rt->setSizeDelta({NAN, 60});
    FrameLoop::step(0.02f);
    EXPECT_TRUE(t->mesh().vertices.empty());
    rt->setSizeDelta({300, 60});
    rt->setAnchoredPosition({NAN, NAN});
    FrameLoop::step(0.02f);
    EXPECT_EQ(t->mesh().vertices.size(), 9u * 4u);
    // The font going away empties the text at its next rebuild.
    t->setVerticesDirty();
    Object::destroyImmediate(font);
    font = nullptr;
    FrameLoop::step(0.02f);
    EXPECT_TRUE(t->mesh().vertices.empty());
}

TEST_F(TextTest, BadSettingsLayOutNothing) {
    TextGenerator g;
    TextGenerationSettings s = Settings();
    s.font = nullptr;
    EXPECT_FALSE(g.populate("abc", s));
    s = Settings(NAN, 10);
    EXPECT_FALSE(g.populate("abc", s));
    s = Settings();
    s.lineSpacing = INFINITY;
    EXPECT_FALSE(g.populate("abc", s));
    EXPECT_EQ(g.quadCount(), 0);
    s = Settings();
    s.fontSize = 0;
    EXPECT_TRUE(g.populate("abc", s));
    EXPECT_EQ(g.quadCount(), 0);
    // Zero or negative width with wrapping: a character per line, no endless loop.
    s = Settings(-5, 1000);
    s.verticalOverflow = VerticalWrapMode::Overflow;
    EXPECT_TRUE(g.populate("abc", s));
    EXPECT_EQ(g.lines().size(), 3u);
    // A size tag far too big is still finite.
    EXPECT_TRUE(g.populate("<size=1e38>a</size>", Settings()));
}

TEST(FontFile, BytesThatAreNoFontAreRefusedWithAReason) {
    const std::string good = FixtureFontBytes();
    ASSERT_GT(good.size(), 100000u);
    auto withU16 = [&](size_t at, uint16_t v) {
        std::string b = good;
        b[at] = static_cast<char>(v >> 8);
        b[at + 1] = static_cast<char>(v & 0xFF);
        return b;
    };
    struct Case {
        const char* what;
        std::string bytes;
        const char* reason;
    };
    const Case cases[] = {
        {"empty", "", "too short"},
        {"text", "this is not a font at all", "not a TrueType"},
        {"collection", std::string("ttcf") + std::string(40, '\0'), "collections"},
        {"cut after the directory", good.substr(0, 400), "runs past the end"},
        {"table count far too large", withU16(4, 0xFFFF), "table directory"},
        {"half the file", good.substr(0, good.size() / 2), "past the end"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string error;
        Font* f = Font::fromBytes("bad", c.bytes, &error);
        EXPECT_EQ(f, nullptr);
        EXPECT_NE(error.find(c.reason), std::string::npos) << error;
        Object::destroyImmediate(f);
    }
}

TEST(FontFile, DamagedBytesNeverReadOutsideTheFile) {
    // Random damage to the header and tables: each copy is refused or lays text out; under the
    // address sanitizer no read leaves the buffer.
    const std::string good = FixtureFontBytes();
    std::mt19937 rng(7);
    int accepted = 0;
    for (int round = 0; round < 150; ++round) {
        std::string b = good;
        const int hits = 1 + static_cast<int>(rng() % 8);
        for (int k = 0; k < hits; ++k) {
            // Mostly the directory and the first tables, where offsets live.
            const size_t at = rng() % 2 == 0 ? rng() % 2048 : rng() % b.size();
            b[at] = static_cast<char>(rng());
        }
        std::string error;
        Font* f = Font::fromBytes("damaged", b, &error);
        if (!f) {
            EXPECT_FALSE(error.empty());
            continue;
        }
        ++accepted;
        TextGenerationSettings s;
        s.font = f;
        s.extents = {200, 200};
        TextGenerator g;
        g.populate("Hello, world \xE2\x80\x94 <b>bold</b> \xE4\xBD\xA0\xE5\xA5\xBD", s);
        Object::destroyImmediate(f);
    }
    EXPECT_GT(accepted, 0);
}

}  // namespace
