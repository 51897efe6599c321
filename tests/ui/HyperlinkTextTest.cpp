// Hyperlink text: links found in rich text (by the quads the generator draws), tinted, boxed and
// underlined per line, and clicked through taps dispatched by the event system.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "engine/Text.h"
#include "tests/engine/FontFixture.h"
#include "tests/ui/UiFixture.h"
#include "ui/UIHyperlinkText.h"

namespace {

// Builds hyperlink texts on the fixture's canvas and compares the links they find with the quads
// the text generator drew. Make lays a text out and runs a frame, after which the link list, the
// boxes and the mesh can be read. Taps are aimed with Screen, which turns a box in the text's
// local space into a screen point. The click callback and the link colour belong to the class, not
// to one text, so SetUp registers a callback that fills clicks and TearDown resets the shared
// state.
class HyperlinkTextTest : public UiTest {
protected:
    // Pairs of link value and inner text in the order the taps arrived, so a test can check which
    // link answered and how often.
    std::vector<std::pair<std::string, std::string>> clicks;

    void SetUp() override {
        UiTest::SetUp();
        font = Own(FixtureFont());
        UIHyperlinkText::RegisterClickCallback(
            [this](const std::string& ref, const std::string& inner) { clicks.emplace_back(ref, inner); });
    }
    void TearDown() override {
        // The registered callback captures this fixture, so it has to be dropped before the
        // fixture goes away.
        UIHyperlinkText::ResetShared();
        UiTest::TearDown();
    }
    // A text at (100, 100) of the size, pivot at its bottom left, so local = screen - (100, 100).
    UIHyperlinkText* Make(const std::string& s, float w = 600, float h = 100) {
        SceneObject* o = Rect("link", canvas, 100, 100, w, h);
        auto* t = o->add<UIHyperlinkText>();
        t->setFont(font);
        t->setFontSize(20);
        t->setText(s);
        // Layout happens in a frame; without it the link list and the mesh would not yet match the
        // new text.
        Frame();
        return t;
    }
    // Centre of a local rect on the screen: a box with x 20 and width 40 gives 100 + 20 + 20 = 160
    // - 20 = 140. The type is written ::Rect because plain Rect names the fixture's helper that
    // builds objects.
    static Vector2 Screen(const ::Rect& r) {
        return Vector2{100 + r.x + r.width * 0.5f, 100 + r.y + r.height * 0.5f};
    }

    Font* font = nullptr;
};

// Start and end count drawn quads, with the end exclusive. In "Go here now" the letters G and o
// are quads 0 and 1, so "here" runs from 2 to 6.
struct LinkCase {
    const char* text;
    std::vector<std::tuple<std::string, std::string, int, int>> links;  // ref, inner, start, end
};

TEST_F(HyperlinkTextTest, LinksCoverTheQuadsOfTheirShownText) {
    const std::vector<LinkCase> cases = {
        {"Go <a href=item_12>here</a> now", {{"item_12", "here", 2, 6}}},
        // Spaces inside a link draw no quad; tags before it shift nothing.
        {"<color=#ff0000>Hi</color> you <a href=x>click me</a>", {{"x", "click me", 5, 12}}},
        {"<a href=x><color=red>red</color></a>!", {{"x", "red", 0, 3}}},
        {"<a href=1>one</a> and <a href=2>two</a>", {{"1", "one", 0, 3}, {"2", "two", 6, 9}}},
        {"line\n<a href=n>next</a>", {{"n", "next", 4, 8}}},
        // Nested: the first closing tag ends the outer link; the inner tag draws nothing.
        {"<a href=out>a <a href=in>b</a> c</a>", {{"out", "a <a href=in>b", 0, 2}}},
        // Empty shown text: a link of no glyphs.
        {"<a href=e></a>after", {{"e", "", 0, 0}}},
        // Never closed, no value, a blank in the value: no link.
        {"see <a href=x>never", {}},
        {"<a href=>bad</a>", {}},
        {"<a href=a b>x</a>", {}},
        {"<a href=x>a</a> then <a href=y>unclosed", {{"x", "a", 0, 1}}},
        {"plain text only", {}},
    };
    for (const LinkCase& c : cases) {
        SCOPED_TRACE(c.text);
        UIHyperlinkText* t = Make(c.text);
        const auto& got = t->hyperlinkInfoList();
        // Stops the test on a wrong count, since the loop below indexes both lists by the same
        // number.
        ASSERT_EQ(got.size(), c.links.size());
        for (size_t i = 0; i < got.size(); ++i) {
            EXPECT_EQ(got[i].RefValue, std::get<0>(c.links[i]));
            EXPECT_EQ(got[i].InnerValue, std::get<1>(c.links[i]));
            EXPECT_EQ(got[i].StartIndex, std::get<2>(c.links[i]));
            EXPECT_EQ(got[i].EndIndex, std::get<3>(c.links[i]));
        }
        // Removes the text before the next case puts another one at the same place.
        Object::destroyImmediate(t->sceneObject());
    }
}

// Blanks and line breaks in front of a link are dropped, while those after the last link stay: "a
// b" and its line break become "ab", " c " becomes "c", and " d" keeps its blank. Colour tags go
// as well.
TEST_F(HyperlinkTextTest, PlainTextDropsLinkTagsAndTheBlanksBeforeEachLink) {
    UIHyperlinkText* t = Make("Go <a href=item_12>here</a> now");
    EXPECT_EQ(t->fixedText(), "Gohere now");
    EXPECT_EQ(t->GetOutputText("a b\n<a href=1>x</a> c <a href=2><color=red>y</color></a> d"), "abxcy d");
}

TEST_F(HyperlinkTextTest, LinkGlyphsAreTintedBoxedAndUnderlined) {
    UIHyperlinkText::RegisterClickCallback(nullptr, "ff0000");
    UIHyperlinkText* t = Make("Go <a href=item_12>here</a> now");
    const int glyphs = t->cachedTextGenerator().quadCount();
    // Two, four and three letters; the two blanks draw nothing.
    ASSERT_EQ(glyphs, 9);
    const GraphicMesh& m = t->mesh();
    // Underlines follow the glyph quads in the mesh: 36 glyph vertices, then 4 for the line, 40 in
    // all.
    ASSERT_EQ(m.vertices.size(), static_cast<size_t>(4 * (glyphs + 1)));  // one underline
    for (int g = 0; g < glyphs; ++g) {
        const Color32 c = m.vertices[static_cast<size_t>(4 * g)].color;
        const bool inLink = g >= 2 && g < 6;
        // Green tells the two colours apart: the red tint has 0 and the white text 255, while red
        // is 255 in both.
        EXPECT_EQ(c.g, inLink ? 0 : 255) << g;
        EXPECT_EQ(c.r, 255) << g;
    }
    const auto& info = t->hyperlinkInfoList()[0];
    ASSERT_EQ(info.BoxList.size(), 1u);
    const ::Rect box = info.BoxList[0];
    // The box spans the quads of "here".
    const auto& v = t->cachedTextGenerator().vertices();
    // Quad 2 is the "h" and starts at vertex 8. Quad 5 is the last "e", and its second vertex, 21,
    // lies on the right edge.
    EXPECT_FLOAT_EQ(box.xMin(), v[8].position.x);
    EXPECT_FLOAT_EQ(box.xMax(), v[4 * 5 + 1].position.x);
    // The underline: 4 thick under the box, 8 past each end, white.
    const GraphicVertex* u = &m.vertices[static_cast<size_t>(4 * glyphs)];
    // Vertices run upper left, upper right, lower right, lower left, so the first gives the top of
    // the line and the third its bottom.
    EXPECT_FLOAT_EQ(u[0].position.x, box.xMin() - 8);
    EXPECT_FLOAT_EQ(u[0].position.y, box.yMin());
    EXPECT_FLOAT_EQ(u[1].position.x, box.xMax() + 8);
    EXPECT_FLOAT_EQ(u[2].position.y, box.yMin() - 4);
    EXPECT_FLOAT_EQ(u[3].position.x, box.xMin() - 8);
    // The link tint is red here, so a green of 255 shows that the underline does not take it.
    EXPECT_EQ(u[0].color.g, 255);
}

TEST_F(HyperlinkTextTest, TapsInsideALinkCallBackOnceAndTapsOutsideDoNothing) {
    UIHyperlinkText* t = Make("Go <a href=item_12>here</a> now and <a href=b>there</a>");
    const auto& info = t->hyperlinkInfoList();
    ASSERT_EQ(info.size(), 2u);
    // The second link is tapped first, so the recorded order proves that each tap found its own
    // link.
    Tap(1, Screen(info[1].BoxList[0]));
    Tap(1, Screen(info[0].BoxList[0]));
    const auto& v = t->cachedTextGenerator().vertices();
    // The middle of the first glyph, the "G", which lies outside both links.
    Tap(1, Vector2{100 + (v[0].position.x + v[1].position.x) * 0.5f,
                   100 + (v[0].position.y + v[3].position.y) * 0.5f});
    // The rect spans 100 to 700 across and 100 to 200 up, so this tap still reaches the text.
    Tap(1, Vector2{690, 190});  // inside the text's rect, beyond every glyph
    EXPECT_EQ(clicks,
              (std::vector<std::pair<std::string, std::string>>{{"b", "there"}, {"item_12", "here"}}));
}

// A width of 80 breaks the link at its blank. It stays one entry in the list but gets a box for
// each line.
TEST_F(HyperlinkTextTest, ALinkWrappedOverTwoLinesHasTwoBoxesTwoUnderlinesAndBothClick) {
    UIHyperlinkText* t = Make("<a href=w>alpha beta</a>", 80, 100);
    ASSERT_EQ(t->cachedTextGenerator().lines().size(), 2u);
    const auto& info = t->hyperlinkInfoList();
    ASSERT_EQ(info.size(), 1u);
    ASSERT_EQ(info[0].BoxList.size(), 2u);
    // The first box belongs to the upper line; the small tolerance allows the two boxes to touch.
    EXPECT_GT(info[0].BoxList[0].yMin(), info[0].BoxList[1].yMax() - 1e-3f);
    // Five and four glyphs plus two underlines make 11 quads, 44 vertices.
    EXPECT_EQ(t->mesh().vertices.size(), static_cast<size_t>(4 * (9 + 2)));
    Tap(1, Screen(info[0].BoxList[1]));
    Tap(1, Screen(info[0].BoxList[0]));
    EXPECT_EQ(clicks.size(), 2u);
}

TEST_F(HyperlinkTextTest, LinksThatDrawNothingGetNoBoxNoUnderlineAndNoClick) {
    // Empty, all blank, and cut off by truncation (the rect holds one line).
    UIHyperlinkText* t = Make("x<a href=e></a>y<a href=s>   </a>z\n<a href=cut>gone</a>", 600, 30);
    const auto& info = t->hyperlinkInfoList();
    ASSERT_EQ(info.size(), 3u);
    for (const auto& i : info) EXPECT_TRUE(i.BoxList.empty()) << i.RefValue;
    // Just x, y and z are drawn, and no underline is added.
    EXPECT_EQ(t->mesh().vertices.size(), 4u * 3);
    const auto& v = t->cachedTextGenerator().vertices();
    // Taps the "y", quad 1, which directly follows the empty link. That link's range holds no
    // quads, so it must not claim the glyph after it.
    Tap(1, Vector2{100 + (v[4].position.x + v[5].position.x) * 0.5f,
                   100 + (v[4].position.y + v[7].position.y) * 0.5f});
    EXPECT_TRUE(clicks.empty());
}

TEST_F(HyperlinkTextTest, ALinkCutByTruncationKeepsTheGlyphsThatShow) {
    UIHyperlinkText* t = Make("<a href=c>ab\ncd</a>", 600, 30);
    const auto& info = t->hyperlinkInfoList();
    ASSERT_EQ(info.size(), 1u);
    // The end index comes from the text, not from what fits: the range is 0 to 4 while two quads
    // exist. Boxes must therefore stop at the quad count.
    EXPECT_EQ(info[0].EndIndex, 4);
    ASSERT_EQ(t->cachedTextGenerator().quadCount(), 2);
    ASSERT_EQ(info[0].BoxList.size(), 1u);
    Tap(1, Screen(info[0].BoxList[0]));
    EXPECT_EQ(clicks.size(), 1u);
}

TEST_F(HyperlinkTextTest, TheLinkColourReadsWithOrWithoutItsSignAndABadOneIsKept) {
    struct Case {
        const char* in;
        Color want;
    };
    // The order of the cases matters: the unreadable colour comes last and must leave the green of
    // the case before it.
    for (const Case& c : {Case{"ff0000", Color::red()}, Case{"#00ff00", Color::green()},
                          Case{"not-a-colour", Color::green()}}) {
        UIHyperlinkText::RegisterClickCallback(nullptr, std::string(c.in));
        const Color got = UIHyperlinkText::innerTextColor();
        EXPECT_NEAR(got.r, c.want.r, 1e-6) << c.in;
        EXPECT_NEAR(got.g, c.want.g, 1e-6) << c.in;
        EXPECT_NEAR(got.b, c.want.b, 1e-6) << c.in;
    }
    EXPECT_TRUE(log.contains(LogType::Warning, "not-a-colour"));
    // Without a colour only the callback changes.
    UIHyperlinkText::RegisterClickCallback(nullptr);
    EXPECT_NEAR(UIHyperlinkText::innerTextColor().g, 1.0f, 1e-6);
}

}  // namespace
