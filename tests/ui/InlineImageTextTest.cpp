// Inline-image text (placeholder images placed over their quads, pooled and reused) and letter
// spacing (characters spread by their place in the line), checked by the vertices they leave.
#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "engine/Image.h"
#include "engine/SpriteAtlas.h"
#include "engine/Text.h"
#include "tests/engine/FontFixture.h"
#include "tests/ui/UiFixture.h"
#include "ui/LinkImageText.h"
#include "ui/TextSpacing.h"

namespace {

// Lays texts out on the fixture's canvas and compares the mesh they leave with the generator's
// vertices, which keep the layout from before quads are collapsed or moved. MakeText builds either
// kind of text and runs a frame; for inline images it also installs a loader that records the
// names asked for in loads and hands out sprites by name. The letter spacing tests derive from
// this fixture and use the same helper with plain text, measuring how far each quad moved.
class InlineImageTextTest : public UiTest {
protected:
    std::vector<std::string> loads;

    void SetUp() override {
        UiTest::SetUp();
        font = Own(FixtureFont());
    }
    // Returns the same sprite for a repeated name and makes it on first use. Its 8 x 8 size
    // differs from the placeholders' 24, so an image's size can be seen to come from the tag.
    Sprite* SpriteNamed(const std::string& name) {
        for (Sprite* s : sprites)
            if (s->name() == name) return s;
        sprites.push_back(Own(new Sprite(name, nullptr, ::Rect{0, 0, 8, 8}, Vector2{0.5f, 0.5f})));
        return sprites.back();
    }
    template <class T>
    T* MakeText(const std::string& s, TextAnchor align = TextAnchor::UpperLeft, Vector2 pivot = {0, 1}) {
        SceneObject* o = Rect("text", canvas, 100, 100, 600, 200);
        Rt(o)->setPivot(pivot);
        auto* t = o->add<T>();
        t->setFont(font);
        t->setFontSize(20);
        t->setAlignment(align);
        // Plain texts have no loader, so this branch must not be compiled for them. It is set
        // before the text because the frame below already asks for sprites.
        if constexpr (std::is_same_v<T, LinkImageText>)
            t->funLoadSprite = [this](const std::string& n) {
                loads.push_back(n);
                return SpriteNamed(n);
            };
        t->setText(s);
        Frame();
        return t;
    }
    // Quad("a") gives "<quad name=a size=24 width=1 />".
    static std::string Quad(const char* name, int size = 24) {
        return std::string("<quad name=") + name + " size=" + std::to_string(size) + " width=1 />";
    }
    // The image's centre in the text's local space.
    static Vector2 CentreIn(LinkImageText* t, Image* img) {
        // The anchor is a fraction of the text's rect, and the anchored position is added to it.
        // With the default pivot the rect runs from y -200 to 0, so an anchor of 1 gives -200 +
        // 200 = 0. This is the centre for an image whose pivot is its middle.
        const ::Rect r = t->rectTransform()->rect();
        RectTransform* rt = img->rectTransform();
        return Vector2{r.x + rt->anchorMin().x * r.width + rt->anchoredPosition().x,
                       r.y + rt->anchorMin().y * r.height + rt->anchoredPosition().y};
    }

    Font* font = nullptr;
    std::vector<Sprite*> sprites;
};

// An index is the number of quads drawn before the placeholder, and earlier placeholders count
// too. After "big" the first sits at 3, "end" takes 4 to 6 and the next sits at 7. A size that is
// not a number makes no placeholder.
TEST_F(InlineImageTextTest, PlaceholderIndicesCountOnlyTheQuadsBeforeThem) {
    struct Case {
        std::string text;
        std::vector<int> want;
    };
    const std::vector<Case> cases = {
        {"ab " + Quad("smile") + "cd", {2}},
        {"<color=#ff0000>a</color> <b>b</b>\n " + Quad("x") + Quad("y"), {2, 3}},
        {"<size=30>big</size>  " + Quad("z") + " end " + Quad("w"), {3, 7}},
        {Quad("first"), {0}},
        {"<quad name=bad size=x width=1 /> none", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        auto* t = MakeText<LinkImageText>(c.text);
        t->UpdateQuadImage();
        EXPECT_EQ(t->m_ImagesVertexIndex(), c.want);
        Object::destroyImmediate(t->sceneObject());
    }
}

TEST_F(InlineImageTextTest, ImagesSitOverTheirQuadsWhichCollapse) {
    for (auto [align, pivot] : {std::pair{TextAnchor::UpperLeft, Vector2{0, 1}},
                                std::pair{TextAnchor::MiddleCenter, Vector2{0.5f, 0.5f}},
                                std::pair{TextAnchor::LowerRight, Vector2{0, 1}}}) {
        SCOPED_TRACE(static_cast<int>(align));
        auto* t = MakeText<LinkImageText>("hi " + Quad("smile", 24) + " you", align, pivot);
        const auto& gen = t->cachedTextGenerator().vertices();
        // Two letters, the placeholder and three letters: the placeholder is quad 2, with vertices
        // 8 to 11.
        ASSERT_EQ(t->cachedTextGenerator().quadCount(), 6);
        ASSERT_EQ(t->m_ImagesPool().size(), 1u);
        Image* img = t->m_ImagesPool()[0].get();
        ASSERT_TRUE(img && img->isActiveAndEnabled());
        EXPECT_EQ(img->sprite()->name(), "smile");
        EXPECT_EQ(img->rectTransform()->sizeDelta(), (Vector2{24, 24}));
        // The image takes the anchor that matches the text's alignment, the nine values being
        // numbered row by row from the upper left. Middle centre is 4: 4 % 3 = 1 gives 0.5 across
        // and (2 - 1) * 0.5 = 0.5 up. Lower right is 8 and gives 1 and 0.
        const float col = static_cast<float>(static_cast<int>(align) % 3) * 0.5f;
        EXPECT_EQ(img->rectTransform()->anchorMin(),
                  (Vector2{col, (2 - static_cast<float>(static_cast<int>(align) / 3)) * 0.5f}));
        // Centre: the quad's left edge plus half the image, at its middle height, moved by px.
        const Vector3 bl = gen[4 * 2 + 3].position, tl = gen[4 * 2].position;
        const Vector2 c = CentreIn(t, img);
        // Half of the 24 wide image is 12. Its centre lies 4.5 below the middle of the quad.
        EXPECT_NEAR(c.x, bl.x + 12, 1e-3);
        EXPECT_NEAR(c.y, (bl.y + tl.y) * 0.5f - 4.5f, 1e-3);
        const GraphicMesh& m = t->mesh();
        // All four corners fall on the first one, so the placeholder glyph covers no area, while
        // the quads after it keep their indices.
        for (int k = 1; k < 4; ++k) EXPECT_EQ(m.vertices[4 * 2 + k].position, m.vertices[4 * 2].position);
        EXPECT_NE(m.vertices[4 * 3 + 1].position,
                  m.vertices[4 * 3].position);  // the next glyph keeps its size
        Object::destroyImmediate(t->sceneObject());
    }
}

TEST_F(InlineImageTextTest, ImagesArePooledReusedAndSpritesLoadedOnlyWhenTheNameChanges) {
    auto* t = MakeText<LinkImageText>(Quad("a") + " and " + Quad("b"));
    ASSERT_EQ(t->m_ImagesPool().size(), 2u);
    Image* first = t->m_ImagesPool()[0].get();
    Image* second = t->m_ImagesPool()[1].get();
    EXPECT_EQ(first->sceneObject()->layer(), t->sceneObject()->layer());
    // One request for each placeholder, in text order.
    EXPECT_EQ(loads, (std::vector<std::string>{"a", "b"}));
    loads.clear();
    t->setText("again " + Quad("a"));
    Frame();
    EXPECT_TRUE(loads.empty());  // "a" is shown already
    EXPECT_EQ(t->m_ImagesPool()[0].get(), first);
    EXPECT_TRUE(first->enabled());
    // The spare image is switched off but stays in the pool for a later text.
    EXPECT_FALSE(second->enabled());
    t->setText(Quad("c") + Quad("a"));
    Frame();
    // Names are compared place by place: the first image showed "a" and now needs "c", the second
    // showed "b" and now needs "a". So "a" is asked for again although it was loaded before.
    EXPECT_EQ(loads, (std::vector<std::string>{"c", "a"}));
    EXPECT_TRUE(second->enabled());
    EXPECT_EQ(t->m_ImagesPool().size(), 2u);
}

// Ten lines of size 20 do not fit a height of 200, so the last placeholder has no quad to sit on.
// Its image is still made and enabled, but it is not moved.
TEST_F(InlineImageTextTest, APlaceholderOnATruncatedLineKeepsItsImageWhereItWas) {
    auto* t = MakeText<LinkImageText>("a\nb\nc\nd\ne\nf\ng\nh\ni\nj " + Quad("late"));
    Image* img = t->m_ImagesPool()[0].get();
    ASSERT_TRUE(img);
    EXPECT_EQ(img->rectTransform()->anchoredPosition(), (Vector2{0, 0}));
    EXPECT_TRUE(img->enabled());
}

// Built by hand because MakeText would install a loader.
TEST_F(InlineImageTextTest, WithoutALoaderThePlaceholderShowsNoSpriteAndSaysSo) {
    SceneObject* o = Rect("text", canvas, 0, 0, 300, 50);
    auto* t = o->add<LinkImageText>();
    t->setFont(font);
    t->setText(Quad("gone"));
    Frame();
    ASSERT_EQ(t->m_ImagesPool().size(), 1u);
    EXPECT_EQ(t->m_ImagesPool()[0].get()->sprite(), nullptr);
    EXPECT_TRUE(log.contains(LogType::Warning, "\"gone\""));
}

// Tags are removed one at a time, not in pairs, so "<b>" goes even without its closing tag. A tag
// that lacks its ">" is left as text.
TEST_F(InlineImageTextTest, RemoveColorStripsColourSizeBoldAndLineBreaks) {
    EXPECT_EQ(LinkImageText::RemoveColor(""), "");
    EXPECT_EQ(LinkImageText::RemoveColor("<color=red>a</color>\n<size=3>b</size><b>c</b>"), "abc");
    EXPECT_EQ(LinkImageText::RemoveColor("<color=red no end"), "<color=red no end");
    EXPECT_EQ(LinkImageText::RemoveColor("<b>open"), "open");
}

// Letter spacing ----------------------------------------------------------------------------

class TextSpacingTest : public InlineImageTextTest {
protected:
    // The x shift of each quad that the spacing made.
    std::vector<float> Shifts(const std::string& s, TextAnchor align, float spacing) {
        auto* t = MakeText<Text>(s, align);
        auto* sp = t->sceneObject()->add<TextSpacing>();
        sp->Spacing = spacing;
        // The spacing was set after the first frame, so the mesh has to be rebuilt for it to
        // count.
        t->setVerticesDirty();
        Frame();
        // The generator's vertices are the positions before spacing, the mesh's those after it;
        // the difference is the shift.
        const auto& before = t->cachedTextGenerator().vertices();
        const auto& after = t->mesh().vertices;
        std::vector<float> out;
        for (size_t q = 0; q * 4 < before.size(); ++q) {
            // The corners of a quad must move together, otherwise the glyph would be stretched.
            for (int k = 1; k < 4; ++k)
                EXPECT_FLOAT_EQ(after[4 * q + k].position.x - before[4 * q + k].position.x,
                                after[4 * q].position.x - before[4 * q].position.x);
            out.push_back(after[4 * q].position.x - before[4 * q].position.x);
        }
        // Both vertex lists belong to the text, so it is destroyed once the shifts have been
        // copied out.
        Object::destroyImmediate(t->sceneObject());
        return out;
    }
};

TEST_F(TextSpacingTest, CharactersMoveByTheirPlaceInTheLine) {
    using V = std::vector<float>;
    // Left: the n-th character by 2n; the space takes its place (d is the fourth character).
    EXPECT_EQ(Shifts("abc d", TextAnchor::UpperLeft, 2), (V{0, 2, 4, 8}));
    // Centre: symmetric about the middle (odd and even counts).
    EXPECT_EQ(Shifts("abc", TextAnchor::MiddleCenter, 2), (V{-2, 0, 2}));
    // With four characters the middle lies between the second and the third: (0 - 1.5) * 2 = -3
    // for the first and (3 - 1.5) * 2 = 3 for the last.
    EXPECT_EQ(Shifts("abcd", TextAnchor::LowerCenter, 2), (V{-3, -1, 1, 3}));
    // Right: the last character stays.
    EXPECT_EQ(Shifts("abc", TextAnchor::UpperRight, 2), (V{-4, -2, 0}));
    // Lines restart at each line break; tags take no place.
    EXPECT_EQ(Shifts("ab\n<color=red>cd</color>e", TextAnchor::UpperLeft, 1), (V{0, 1, 0, 1, 2}));
    // A line is measured by its own length: the first moves by -1 and 0, the longer second by -2,
    // -1 and 0.
    EXPECT_EQ(Shifts("ab\ncde", TextAnchor::MiddleRight, 1), (V{-1, 0, -2, -1, 0}));
}

TEST_F(TextSpacingTest, BadSpacingAndAMissingTextLeaveTheMeshAsItWas) {
    // The last value is itself finite, but the third character would move by 2 * 3.0e38, which is
    // past the largest float.
    for (float bad :
         {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(), 3.0e38f}) {
        SCOPED_TRACE(bad);
        // Clears what the previous value logged, so the count below covers one value.
        log.clear();
        // The second character's shift of 3.0e38 would still fit, yet it must be zero too: a bad
        // spacing is refused for the whole mesh, not for single characters.
        for (float s : Shifts("abc", TextAnchor::UpperLeft, bad)) EXPECT_EQ(s, 0.0f);
        EXPECT_EQ(log.count(LogType::Error), 1u);
    }
    // A huge but finite spacing moves the characters as far as asked.
    const std::vector<float> far = Shifts("ab", TextAnchor::UpperLeft, 1.0e6f);
    ASSERT_EQ(far.size(), 2u);
    EXPECT_EQ(far[0], 0.0f);
    // Floats near a million are 0.0625 apart, so an exact match cannot be asked for.
    EXPECT_NEAR(far[1], 1.0e6f, 0.1f);

    SceneObject* o = Rect("image", canvas, 0, 0, 50, 50);
    Image* img = o->add<Image>();
    // Spacing on an object without a text logs an error and leaves the image's single quad at the
    // left edge of its rect.
    o->add<TextSpacing>();
    Frame();
    EXPECT_TRUE(log.contains(LogType::Error, "Missing Text component"));
    EXPECT_EQ(img->mesh().vertices.size(), 4u);
    EXPECT_EQ(img->mesh().vertices[0].position.x, img->rectTransform()->rect().x);
}

}  // namespace
