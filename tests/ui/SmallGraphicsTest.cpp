// The vertical gradient (colours by vertex height), the shared gray material, the plain graphic
// and the two slider labels.
#include <gtest/gtest.h>

#include <limits>

#include "engine/Image.h"
#include "engine/Material.h"
#include "engine/Shader.h"
#include "engine/Text.h"
#include "tests/ui/UiFixture.h"
#include "ui/SliderText.h"
#include "ui/UIGradient.h"
#include "ui/UIGraphic.h"
#include "ui/UIGray.h"

namespace {

class SmallGraphicsTest : public UiTest {};

// The blend runs between the lowest and highest vertex of the given range, so it depends on the
// mesh and not on the rect. It is checked first on a real image mesh, then by direct calls with
// chosen heights.
TEST_F(SmallGraphicsTest, GradientColoursEachVertexByItsHeight) {
    SceneObject* o = Rect("g", canvas, 100, 100, 40, 100);
    Image* img = o->add<Image>();
    auto* grad = o->add<UIGradient>();
    Frame();
    const GraphicMesh& m = img->mesh();
    ASSERT_EQ(m.vertices.size(), 6u);  // the quad as a triangle stream
    for (const GraphicVertex& v : m.vertices) {
        // Without colours set, the gradient goes from black at the bottom to opaque white at the
        // top.
        const uint8_t want = v.position.y == 0 ? 0 : 255;
        EXPECT_EQ(v.color.r, want);
        EXPECT_EQ(v.color.a, 255);
    }
    // A middle vertex blends halfway; the colour replaces the graphic's tint.
    grad->topColor = Color32{255, 0, 0, 255};
    grad->bottomColor = Color32{0, 0, 255, 55};
    std::vector<GraphicVertex> list = {
        GraphicVertex::at({0, 0, 0}, {9, 9, 9, 9}), GraphicVertex::at({0, 50, 0}, {9, 9, 9, 9}),
        GraphicVertex::at({0, 100, 0}, {9, 9, 9, 9}), GraphicVertex::at({0, 500, 0}, {9, 9, 9, 9})};
    // The end index 3 is exclusive, and the vertex at height 500 must not stretch the span either.
    // At height 50 of 0 to 100 the share is 0.5: red is 127.5 and alpha 55 + 0.5 * 200 = 155. With
    // 500 counted, red would be only 25.5.
    grad->ApplyGradient(list, 0, 3);
    EXPECT_EQ(list[0].color, (Color32{0, 0, 255, 55}));
    EXPECT_NEAR(list[1].color.r, 127.5, 0.6);
    EXPECT_NEAR(list[1].color.a, 155, 0.6);
    EXPECT_EQ(list[2].color, (Color32{255, 0, 0, 255}));
    EXPECT_EQ(list[3].color, (Color32{9, 9, 9, 9}));  // beyond the range: untouched
    // All at one height: the bottom colour. Empty or reversed ranges change nothing.
    std::vector<GraphicVertex> flat = {GraphicVertex::at({0, 5, 0}, {}), GraphicVertex::at({3, 5, 0}, {})};
    // The height span is 0 here, so a share of it cannot be computed by division.
    grad->ApplyGradient(flat, 0, 2);
    EXPECT_EQ(flat[1].color, (Color32{0, 0, 255, 55}));
    grad->ApplyGradient(list, 2, 2);
    grad->ApplyGradient(list, 3, 1);
    EXPECT_EQ(list[3].color, (Color32{9, 9, 9, 9}));
}

// While the shader cannot be found, the image keeps its default material and each call logs again.
// A failed lookup is not remembered, so the same calls work once the shader exists.
TEST_F(SmallGraphicsTest, GrayMaterialIsSharedAndRecoveryRestoresTheDefault) {
    Image* a = Rect("a", canvas, 0, 0, 10, 10)->add<Image>();
    Image* b = Rect("b", canvas, 20, 0, 10, 10)->add<Image>();
    UIGray::SetUIGray(a);
    EXPECT_FALSE(a->hasCustomMaterial());
    EXPECT_EQ(log.count(LogType::Log), 1u);
    UIGray::SetUIGray(b);
    EXPECT_EQ(log.count(LogType::Log), 2u);  // "null" every time the shader is missing
    EXPECT_TRUE(log.contains(LogType::Log, "null"));

    Own(new Shader("Custom/UI-Gray", 3000, {}));
    UIGray::SetUIGray(a);
    UIGray::SetUIGray(b);
    ASSERT_TRUE(a->hasCustomMaterial());
    // Comparing pointers shows that both images use one material object; a change to it would show
    // on both.
    EXPECT_EQ(a->material(), b->material());
    EXPECT_EQ(a->material(), UIGray::GetGrayMat());
    EXPECT_EQ(a->material()->shader()->name(), "Custom/UI-Gray");
    // Only this image lets go of the material; the other one stays gray.
    UIGray::Recovery(a);
    EXPECT_FALSE(a->hasCustomMaterial());
    EXPECT_EQ(a->material(), Graphic::defaultMaterial());
    EXPECT_TRUE(b->hasCustomMaterial());
    // Both calls accept null, and the test passes if they simply return.
    UIGray::SetUIGray(nullptr);
    UIGray::Recovery(nullptr);
}

TEST_F(SmallGraphicsTest, PlainGraphicDrawsItsRectAndTakesRaycasts) {
    SceneObject* o = Rect("plain", canvas, 50, 50, 30, 20);
    UIGraphic* g = o->add<UIGraphic>();
    g->setColor(Color::red());
    Frame();
    // Four corners, unlike the six vertices of the Image above. Positions are local to the rect,
    // so the corner at index 2 equals its size, 30 x 20.
    ASSERT_EQ(g->mesh().vertices.size(), 4u);
    EXPECT_EQ(g->mesh().vertices[2].position, (Vector3{30, 20, 0}));
    EXPECT_EQ(g->mesh().vertices[0].color, (Color32{255, 0, 0, 255}));
    EXPECT_TRUE(Hit({60, 60}, "plain"));
    // The rect spans x 50 to 80, so 90 is just outside it.
    EXPECT_FALSE(Hit({90, 60}, "plain"));
}

// Exact ties round to the even digit: 0.125 gives 0.12 and 12, while 0.375 gives 0.38 and 38.
// Values are not clamped, so -1 shows as -100 and 1234.5 as 123450.
TEST_F(SmallGraphicsTest, SliderLabelsFormatTheValue) {
    SceneObject* o = Rect("label", canvas, 0, 0, 100, 20);
    Text* t = o->add<Text>();
    // Both labels write to the same Text, so each result is checked before the other label runs.
    auto* fixed = o->add<SliderText>();
    auto* percent = o->add<ShowSliderValue>();
    struct Case {
        float v;
        const char* f2;
        const char* pct;
    };
    for (const Case& c :
         {Case{0.5f, "0.50", "50"}, Case{0.125f, "0.12", "12"}, Case{0.135f, "0.14", "14"},
          Case{0.375f, "0.38", "38"}, Case{-1.0f, "-1.00", "-100"}, Case{1234.5f, "1234.50", "123450"}}) {
        fixed->SetText(c.v);
        EXPECT_EQ(t->text(), c.f2) << c.v;
        percent->UpdateLabel(c.v);
        EXPECT_EQ(t->text(), c.pct) << c.v;
    }
    // NaN has no integer value, and converting it to one is undefined in C++, so it needs a result
    // of its own: 0.
    percent->UpdateLabel(std::numeric_limits<float>::quiet_NaN());
    EXPECT_EQ(t->text(), "0");
    // Without a text both do nothing.
    SceneObject* bare = Rect("bare", canvas, 0, 0, 10, 10);
    bare->add<SliderText>()->SetText(1);
    bare->add<ShowSliderValue>()->UpdateLabel(1);
}

}  // namespace
