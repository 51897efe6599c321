// Custom meshes of the interface: the colour ramp, flip, quarter-circle, circle and polygon
// graphics, checked by the vertices, colours, UVs and indices their rebuilds leave.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/Image.h"
#include "tests/ui/UiFixture.h"
#include "ui/CircleImage.h"
#include "ui/ImageColorExt.h"
#include "ui/UICircle.h"
#include "ui/UIFlip.h"
#include "ui/UIPolygon.h"

namespace {

const Color kRed{1, 0, 0, 1};
const Color kBlue{0, 0, 1, 1};

// An image whose mesh is two quads side by side, split at x = 30 (so a ramp vertex lies there).
class SplitImage : public Image {
    ENGINE_COMPONENT(SplitImage)
public:
    void populateMesh(VertexHelper& vh) override {
        vh.clear();
        // The second u range starts at 0.65 because x = 30 lies (30 + 100) / 200 of the way
        // across, so the two quads map the texture like one.
        addRectQuad(vh, -100, -50, 30, 50, {0, 0, 0.65f, 1});
        addRectQuad(vh, 30, -50, 100, 50, {0.65f, 0, 1, 1});
    }
};

class MeshEffectsTest : public UiTest {
protected:
    // A centred rect of the size (pivot in the middle) with a graphic T.
    template <class T>
    T* Centred(float w, float h, Vector2 pivot = {0.5f, 0.5f}) {
        SceneObject* o = Rect("g", canvas, 300, 300, w, h);
        Rt(o)->setPivot(pivot);
        return o->add<T>();
    }
    // Marks the mesh dirty by hand, since the tests write plain fields such as showPercent
    // directly, then lets a frame rebuild it. The result refers into the graphic, so its next
    // rebuild changes it too.
    static const GraphicMesh& Built(Graphic* g) {
        g->setVerticesDirty();
        Frame();
        return g->mesh();
    }
};

// One quad becomes eight vertices: its left edge, the top points at x0 and x1, its right edge,
// then the bottom points at x1 and x0. The strips use 0 1 2 7, then 7 2 3 6, then 6 3 4 5.
TEST_F(MeshEffectsTest, RampSplitsEachQuadIntoThreeStripsAndColoursByX) {
    Image* img = Centred<Image>(200, 100);
    img->setType(ImageType::Filled);
    img->setFillMethod(FillMethod::Horizontal);
    auto* ramp = img->sceneObject()->add<ImageColorExt>();
    ramp->SetComEnable(true);
    ramp->SetStartEndColor(kRed, kBlue);
    const GraphicMesh& m = Built(img);

    // x0 = 0.3 * 200 - 100 = -40, x1 = 1.0 * 200 - 100 = 100.
    struct Row {
        float x, y, u;
        Color32 c;
    };
    const Color32 red{255, 0, 0, 255}, blue{0, 0, 255, 255};
    // With a full fill x1 falls on the right edge, so vertices 3 and 4 coincide, as do 5 and 6,
    // and the last strip has no width.
    const std::vector<Row> want{{-100, -50, 0.0f, red}, {-100, 50, 0.0f, red}, {-40, 50, 0.3f, red},
                                {100, 50, 1.0f, blue},  {100, 50, 1.0f, blue}, {100, -50, 1.0f, blue},
                                {100, -50, 1.0f, blue}, {-40, -50, 0.3f, red}};
    ASSERT_EQ(m.vertices.size(), want.size());
    for (size_t i = 0; i < want.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_FLOAT_EQ(m.vertices[i].position.x, want[i].x);
        EXPECT_FLOAT_EQ(m.vertices[i].position.y, want[i].y);
        EXPECT_NEAR(m.vertices[i].uv0.x, want[i].u, 1e-6f);
        EXPECT_EQ(m.vertices[i].color, want[i].c);
    }
    EXPECT_EQ(m.indices, (std::vector<int>{0, 1, 2, 0, 2, 7, 2, 3, 6, 2, 6, 7, 3, 4, 5, 3, 5, 6}));
    EXPECT_FLOAT_EQ(ramp->endScale, 1.0f);  // taken from the fill amount
}

TEST_F(MeshEffectsTest, RampBlendsBetweenTheEdgesAndClearsPastTheFill) {
    Image* img = Centred<SplitImage>(200, 100);
    auto* ramp = img->sceneObject()->add<ImageColorExt>();
    ramp->SetComEnable(true);
    ramp->SetStartEndColor(kRed, kBlue);
    const GraphicMesh& m = Built(img);
    ASSERT_EQ(m.vertices.size(), 16u);
    // The second quad starts at x = 30: t = (30 + 40) / 140 = 0.5.
    EXPECT_EQ(m.vertices[8].color, Color::lerp(kRed, kBlue, 0.5f).toColor32());

    // Fill 0.6 on a plain image: x1 = 20, so the right edge at 100 turns transparent.
    Image* bar = Centred<Image>(200, 100);
    bar->setFillAmount(0.6f);
    bar->setColor(Color{0.2f, 0.4f, 0.6f, 1});
    auto* r2 = bar->sceneObject()->add<ImageColorExt>();
    r2->SetComEnable(true);
    r2->SetStartEndColor(kRed, kBlue);
    const GraphicMesh& b = Built(bar);
    ASSERT_EQ(b.vertices.size(), 8u);
    const Color32 own = Color{0.2f, 0.4f, 0.6f, 1}.toColor32();
    // Past the fill the vertex keeps the image's own colour and loses just its alpha; the ramp's
    // blue holds at x1.
    EXPECT_EQ(b.vertices[4].color, (Color32{own.r, own.g, own.b, 0}));  // TR at 100
    EXPECT_FLOAT_EQ(b.vertices[3].position.x, 20.0f);                   // C at the fill edge
    EXPECT_EQ(b.vertices[3].color, (Color32{0, 0, 255, 255}));
}

// The fill must be strictly greater than the ramp's start of 0.3. A fill of 0.3 gives x1 = x0 and
// no width to blend over, so the plain quad stays, as it does when the component is off.
TEST_F(MeshEffectsTest, RampLeavesTheMeshAloneWhenOffOrNotFilledPastTheStart) {
    struct Case {
        bool enabled;
        float fill;
    };
    for (Case c : {Case{false, 1.0f}, Case{true, 0.3f}, Case{true, 0.1f}}) {
        SCOPED_TRACE(c.fill);
        Image* img = Centred<Image>(200, 100);
        img->setFillAmount(c.fill);
        auto* ramp = img->sceneObject()->add<ImageColorExt>();
        ramp->SetComEnable(c.enabled);
        ramp->SetStartEndColor(kRed, kBlue);
        const GraphicMesh& m = Built(img);
        ASSERT_EQ(m.vertices.size(), 4u);
        EXPECT_EQ(m.vertices[0].color, (Color32{255, 255, 255, 255}));
    }
}

// outUV holds the minimum corner, then the maximum: (0.5 - 0.25) / (0.75 - 0.25) = 0.5, and
// likewise for y. In the empty rect the divisor is zero, and the result has to be zero rather than
// infinite or NaN.
TEST_F(MeshEffectsTest, AtlasUvConversionsRoundTripAndSurviveAnEmptyRect) {
    auto* ramp = Centred<Image>(10, 10)->sceneObject()->add<ImageColorExt>();
    ramp->outUV = Vector4{0.25f, 0.5f, 0.75f, 1.0f};
    const Vector2 n = ramp->NormalizeAtlasSpriteUV(Vector2{0.5f, 0.75f});
    EXPECT_FLOAT_EQ(n.x, 0.5f);
    EXPECT_FLOAT_EQ(n.y, 0.5f);
    const Vector2 back = ramp->ReverseNormalizeAtlasSpriteUV(n);
    EXPECT_FLOAT_EQ(back.x, 0.5f);
    EXPECT_FLOAT_EQ(back.y, 0.75f);
    ramp->outUV = Vector4{0.5f, 0.5f, 0.5f, 0.5f};
    EXPECT_EQ(ramp->NormalizeAtlasSpriteUV(Vector2{1, 1}), (Vector2{0, 0}));
}

// Mirroring maps x to 2 * centre - x about the rect's centre, not the pivot: with the pivot at the
// bottom left, 20 becomes 2 * 10 - 20 = 0. An unknown flip type leaves the mesh as it is.
TEST_F(MeshEffectsTest, FlipMirrorsAboutTheRectCentre) {
    struct Case {
        EFlipType type;
        Vector2 pivot;
        Vector2 corner2;  // where the top-right corner ends up
    };
    // A 20 x 10 rect: centred, its top right is (10, 5); with the pivot at the bottom left the
    // rect runs 0..20, 0..10 and the centre is (10, 5).
    const std::vector<Case> cases{
        {EFlipType::HorizontalAndVertical, {0.5f, 0.5f}, {-10, -5}},
        {EFlipType::Horizontal, {0.5f, 0.5f}, {-10, 5}},
        {EFlipType::Vertical, {0.5f, 0.5f}, {10, -5}},
        {EFlipType::Horizontal, {0, 0}, {0, 10}},
        {static_cast<EFlipType>(7), {0.5f, 0.5f}, {10, 5}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.type));
        Image* img = Centred<Image>(20, 10, c.pivot);
        auto* flip = img->sceneObject()->add<UIFlip>();
        flip->m_FlipType = c.type;
        const GraphicMesh& m = Built(img);
        ASSERT_EQ(m.vertices.size(), 6u);  // a triangle stream: 0 1 2 2 3 0
        EXPECT_EQ(m.vertices[2].position, (Vector3{c.corner2.x, c.corner2.y, 0}));
        EXPECT_EQ(m.vertices[3].position, m.vertices[2].position);
        EXPECT_EQ(m.indices, (std::vector<int>{0, 1, 2, 3, 4, 5}));
    }
}

// SetFlipType marks the graphic itself, so no dirty call is made here. The first frame builds the
// mesh before its version is read, and the rise by exactly one shows a single rebuild.
TEST_F(MeshEffectsTest, SettingTheFlipTypeRebuildsTheMesh) {
    Image* img = Centred<Image>(20, 10);
    auto* flip = img->sceneObject()->add<UIFlip>();
    Frame();
    const int before = img->meshVersion();
    flip->SetFlipType(EFlipType::Vertical);
    Frame();
    EXPECT_EQ(img->meshVersion(), before + 1);
    EXPECT_EQ(img->mesh().vertices[2].position, (Vector3{10, -5, 0}));
}

// The quarters lie around the local origin, and a corner pivot gives the same positions as a
// centred one. The copies are turned so that UV (1, 0) falls on the centre and (0, 1) on each
// outer corner.
TEST_F(MeshEffectsTest, QuarterCircleDrawsFourTurnedCopiesOverTheRect) {
    for (Vector2 pivot : {Vector2{0.5f, 0.5f}, Vector2{0, 0}}) {
        SCOPED_TRACE(pivot.x);
        UICircle* c = Centred<UICircle>(100, 100, pivot);
        c->setColor(kRed);
        const GraphicMesh& m = Built(c);
        // Quarters bottom-left, top-left, top-right, bottom-right; each quad's corners BL TL TR BR.
        const std::vector<Vector2> pos{{-50, -50}, {-50, 0}, {0, 0},  {0, -50}, {-50, 0}, {-50, 50},
                                       {0, 50},    {0, 0},   {0, 0},  {0, 50},  {50, 50}, {50, 0},
                                       {0, -50},   {0, 0},   {50, 0}, {50, -50}};
        const std::vector<Vector2> uv{{0, 1}, {1, 1}, {1, 0}, {0, 0}, {0, 0}, {0, 1}, {1, 1}, {1, 0},
                                      {1, 0}, {0, 0}, {0, 1}, {1, 1}, {1, 1}, {1, 0}, {0, 0}, {0, 1}};
        ASSERT_EQ(m.vertices.size(), 16u);
        for (size_t i = 0; i < 16; ++i) {
            SCOPED_TRACE(i);
            EXPECT_EQ(m.vertices[i].position, (Vector3{pos[i].x, pos[i].y, 0}));
            EXPECT_EQ(m.vertices[i].uv0, (Vector4{uv[i].x, uv[i].y, 0, 0}));
            EXPECT_EQ(m.vertices[i].color, (Color32{255, 0, 0, 255}));
        }
        EXPECT_EQ(m.indices.size(), 24u);
    }
}

// Rim point i is vertex i + 1, as vertex 0 is the centre. A share of 0.25 over 100 segments
// colours points 0 to 25 inclusive, 26 in all.
TEST_F(MeshEffectsTest, CircleShowsItsFractionInColourAndTheRestGray) {
    CircleImage* c = Centred<CircleImage>(100, 100);
    c->setColor(kRed);
    c->showPercent = 0.25f;
    const GraphicMesh& m = Built(c);
    ASSERT_EQ(m.vertices.size(), 102u);  // the centre and 101 rim points
    EXPECT_EQ(m.vertices[0].position, (Vector3{0, 0, 0}));
    // A quarter of the way from gray 60 to white: 60 + 195 / 4 = 108.75.
    EXPECT_EQ(m.vertices[0].color, (Color32{109, 109, 109, 255}));
    for (int i = 0; i <= 100; ++i) {
        SCOPED_TRACE(i);
        const Color32 want = i <= 25 ? Color32{255, 0, 0, 255} : Color32{60, 60, 60, 255};
        EXPECT_EQ(m.vertices[static_cast<size_t>(i) + 1].color, want);
    }
    EXPECT_NEAR(m.vertices[1].position.x, 50.0f, 1e-4f);   // angle 0 on the right, radius W / 2
    EXPECT_NEAR(m.vertices[26].position.y, 50.0f, 1e-3f);  // a quarter turn on
    ASSERT_EQ(m.indices.size(), 300u);
    EXPECT_EQ((std::vector<int>(m.indices.begin(), m.indices.begin() + 3)), (std::vector<int>{1, 0, 2}));
    // The last triangle closes on vertex 1 and not on 101, the extra rim point at the same angle.
    EXPECT_EQ((std::vector<int>(m.indices.end() - 3, m.indices.end())), (std::vector<int>{100, 0, 1}));

    // At zero the inclusive rule no longer applies: even rim point 0 is gray, and the centre is
    // exactly 60.
    c->showPercent = 0.0f;
    const GraphicMesh& none = Built(c);
    for (const GraphicVertex& v : none.vertices) EXPECT_EQ(v.color, (Color32{60, 60, 60, 255}));
}

TEST_F(MeshEffectsTest, CircleWithoutSegmentsDrawsNothingAndSaysSo) {
    CircleImage* c = Centred<CircleImage>(100, 100);
    c->segements = 0;
    EXPECT_TRUE(Built(c).vertices.empty());
    EXPECT_TRUE(log.contains(LogType::Error, "0 segments"));
}

// Corner i is the second vertex of quad i, at 4i + 1, and the third is the centre. The size comes
// from the rect during the first frame, hence the Frame before it is read.
TEST_F(MeshEffectsTest, PolygonCornersLieOppositeTheAngleAtSizeTimesPivot) {
    UIPolygon* p = Centred<UIPolygon>(200, 100);
    Frame();
    EXPECT_FLOAT_EQ(p->size, 100.0f);  // the smaller side
    p->DrawPolygon(4);
    // The closing entry is 0 right after the call, yet corner 4 lands at full distance on corner
    // 0, so the rebuild does not draw with that 0.
    EXPECT_EQ(p->VerticesDistances, (std::vector<float>{1, 1, 1, 1, 0}));
    const GraphicMesh& m = Built(p);
    ASSERT_EQ(m.vertices.size(), 20u);  // sides + 1 quads
    // Corner i = -(0.5 * 100) * (cos, sin)(90 i): (-50, 0), (0, -50), (50, 0), (0, 50), (-50, 0).
    const std::vector<Vector2> corner{{-50, 0}, {0, -50}, {50, 0}, {0, 50}, {-50, 0}};
    for (size_t i = 0; i < corner.size(); ++i) {
        SCOPED_TRACE(i);
        const Vector3& outer = m.vertices[i * 4 + 1].position;
        EXPECT_NEAR(outer.x, corner[i].x, 1e-4f);
        EXPECT_NEAR(outer.y, corner[i].y, 1e-4f);
        EXPECT_EQ(m.vertices[i * 4 + 2].position, (Vector3{0, 0, 0}));  // filled: the fan's centre
        EXPECT_EQ(m.vertices[i * 4].uv0, (Vector4{0, 1, 0, 0}));
    }
    EXPECT_EQ(m.vertices[0].position, (Vector3{0, 0, 0}));  // the first quad starts at the origin
}

// The list's length gives the sides, here 5, and its first value is appended as the closing one,
// so six quads or 24 vertices are built. Corner 1 is vertex 1 * 4 + 1 = 5.
TEST_F(MeshEffectsTest, PolygonFromDataIsNotClampedAndClosesOnTheFirstValue) {
    UIPolygon* p = Centred<UIPolygon>(100, 100);
    Frame();
    p->rotation = 90.0f;
    p->DrawPolygon(std::vector<float>{1, 0.5f, 1, 0.5f, 1});
    EXPECT_EQ(p->sides, 5);
    EXPECT_EQ(p->VerticesDistances, (std::vector<float>{1, 0.5f, 1, 0.5f, 1, 1}));
    const GraphicMesh& m = Built(p);
    ASSERT_EQ(m.vertices.size(), 24u);
    // Corner 1 at 72 + 90 degrees, factor 0.5: -25 * (cos 162, sin 162).
    const float a = 162.0f * 0.017453292f;
    EXPECT_NEAR(m.vertices[5].position.x, -25.0f * std::cos(a), 1e-4f);
    EXPECT_NEAR(m.vertices[5].position.y, -25.0f * std::sin(a), 1e-4f);

    // Two values are stored, so sides becomes 2, but the rebuild yields no vertices and an error
    // is logged. The empty list and -1 further down change nothing, so sides keeps the 2.
    p->DrawPolygon(std::vector<float>{2, 3});  // two corners: no polygon
    EXPECT_TRUE(Built(p).vertices.empty());
    EXPECT_TRUE(log.contains(LogType::Error, "a polygon needs 3"));
    p->DrawPolygon(std::vector<float>{});
    p->DrawPolygon(-1);
    EXPECT_EQ(p->sides, 2);  // both refused
}

TEST_F(MeshEffectsTest, PolygonRebuildsAgainAtTheEndOfItsFirstFrame) {
    UIPolygon* p = Centred<UIPolygon>(100, 100);
    Frame();  // built in its first frame, then marked again at that frame's end
    Frame();
    // The second version comes from the mark set at the end of the first frame. By then the size
    // is known, and corner 0 lies at -(0.5 * 100) = -50.
    EXPECT_EQ(p->meshVersion(), 2);
    EXPECT_NEAR(p->mesh().vertices[1].position.x, -50.0f, 1e-4f);
    Texture2D* t = Own(new Texture2D("t", 4, 4));
    p->setTexture(t);
    EXPECT_TRUE(p->materialDirty());
    EXPECT_EQ(p->mainTexture(), t);
}

}  // namespace
