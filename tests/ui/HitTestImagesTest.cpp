// Hit tests of irregular and distorted controls, through the event system's real ray casts and
// taps: polygons (as an image and as a filter), the rect filter, the fish-eye mapping, the alpha
// threshold, the exact disc of a circle image and the mouse-over-interface query.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/Camera.h"
#include "engine/EventHandlers.h"
#include "engine/FishEyeFilter.h"
#include "engine/GraphicRaycaster.h"
#include "engine/PolygonCollider2D.h"
#include "engine/Screen.h"
#include "engine/SpriteAtlas.h"
#include "engine/Texture.h"
#include "resources/AtlasManager.h"
#include "tests/ui/UiFixture.h"
#include "ui/CircleImage.h"
#include "ui/CustomCollideerImage.h"
#include "ui/FishImage.h"
#include "ui/MouseCheck.h"
#include "ui/PolygonImage.h"
#include "ui/UICanvasRaycastFilter.h"

namespace {

class Clicks : public Behaviour, public PointerClickHandler {
    ENGINE_COMPONENT(Clicks)
public:
    int count = 0;
    void onPointerClick(PointerEventData&) override { ++count; }
};

class HitTestImagesTest : public UiTest {
protected:
    // A polygon hit test on a 100 x 100 rect at (x, y), with the collider's points.
    template <class Test>
    SceneObject* Polygon(float x, float y, std::vector<Vector2> points) {
        SceneObject* o = Rect("poly", canvas, x, y, 100, 100);
        EXPECT_TRUE(o->add<PolygonCollider2D>()->setPoints(std::move(points)));
        if constexpr (std::is_same_v<Test, CanvasRaycastFilter>) o->add<Image>();
        o->add<Test>();
        return o;
    }
};

const std::vector<Vector2> kSquare{{0, 0}, {100, 0}, {100, 100}, {0, 100}};
const std::vector<Vector2> kTriangle{{0, 0}, {100, 0}, {0, 100}};

TEST_F(HitTestImagesTest, PolygonImageTakesTouchesInsideItsColliderOnly) {
    Screen::setSize(1600, 2400);
    Frame();
    Polygon<PolygonImage>(1000, 2000, kSquare);
    Polygon<PolygonImage>(0, 0, kTriangle)->setName("tri");
    struct Case {
        Vector2 at;
        const char* name;
        bool hit;
    };
    for (const Case& c : std::vector<Case>{
             {{1050, 2050}, "poly", true},
             {{1050, 2000}, "poly", true},   // the lower edge counts
             {{1050, 2100}, "poly", false},  // the upper edge does not, though the rect holds it
             {{1000, 2050}, "poly", true},
             {{1050, 1999}, "poly", false},
             {{1101, 2050}, "poly", false},
             {{20, 20}, "tri", true},
             {{80, 80}, "tri", false},  // in the rect, beyond the diagonal
         }) {
        SCOPED_TRACE(std::to_string(c.at.x) + "," + std::to_string(c.at.y));
        EXPECT_EQ(Hit(c.at, c.name), c.hit);
    }
    // A tap on the triangle's empty corner goes to what lies below.
    SceneObject* tri = SceneObject::find("tri");
    auto* clicks = tri->add<Clicks>();
    Tap(0, Vector2{80, 80});
    Tap(0, Vector2{20, 20});
    EXPECT_EQ(clicks->count, 1);
}

TEST_F(HitTestImagesTest, PolygonWithoutPointsTakesNoTouch) {
    SceneObject* o = Polygon<PolygonImage>(0, 0, {});
    EXPECT_FALSE(Hit(Vector2{50, 50}, "poly"));
    EXPECT_FALSE(o->get<PolygonImage>()->ContainsPoint({}, Vector2{0, 0}));
    // No collider at all: the same.
    SceneObject* bare = Rect("bare", canvas, 200, 0, 100, 100);
    bare->add<PolygonImage>();
    EXPECT_FALSE(Hit(Vector2{250, 50}, "bare"));
}

TEST_F(HitTestImagesTest, PolygonFilterNarrowsTheGraphicsOfItsObjectAndBelow) {
    SceneObject* o = Polygon<CanvasRaycastFilter>(0, 0, kTriangle);
    SceneObject* child = Box("child", o, 0, 0, 100, 100);
    EXPECT_TRUE(Hit(Vector2{20, 20}, "poly"));
    EXPECT_TRUE(Hit(Vector2{20, 20}, "child"));
    EXPECT_FALSE(Hit(Vector2{80, 80}, "poly"));
    EXPECT_FALSE(Hit(Vector2{80, 80}, "child"));
    o->get<CanvasRaycastFilter>()->setEnabled(false);  // a disabled filter is not asked
    EXPECT_TRUE(Hit(Vector2{80, 80}, "child"));
    (void)child;
}

TEST_F(HitTestImagesTest, RectFilterPassesOnlyItsRectWhileEnabled) {
    SceneObject* frame = Rect("frame", canvas, 0, 0, 100, 100);
    auto* filter = frame->add<UICanvasRaycastFilter>();
    Box("wide", frame, 50, 0, 200, 100);  // reaches past the frame
    EXPECT_TRUE(Hit(Vector2{50, 50}, "frame"));
    EXPECT_TRUE(Hit(Vector2{80, 50}, "wide"));
    EXPECT_FALSE(Hit(Vector2{120, 50}, "wide"));
    filter->setEnabled(false);
    EXPECT_TRUE(Hit(Vector2{120, 50}, "wide"));
    EXPECT_TRUE(filter->isRaycastLocationValid(Vector2{5000, 5000}, nullptr));
}

class FishImageTest : public HitTestImagesTest {
protected:
    FishEyeFilter* filter = nullptr;
    void SetUp() override {
        HitTestImagesTest::SetUp();
        SceneObject* cam = SceneObject::create("UICamera");
        cam->add<Camera>();
        filter = cam->add<FishEyeFilter>();
    }
    // A 200 x 200 fish image centred on the screen (640, 360), hit rect 100 x 100.
    FishImage* Centre(bool wire) {
        canvas->get<Canvas>()->fitToScreen();
        SceneObject* o = Rect("fish", canvas, 640, 360, 200, 200);
        Rt(o)->setPivot(Vector2{0.5f, 0.5f});  // the hit rect is centred on the object's position
        auto* f = o->add<FishImage>();
        f->realSize = Vector2{100, 100};
        if (wire) {
            f->rectTrs = Rt(canvas);
            f->fe = filter;
        }
        Frame();
        return f;
    }
};

TEST_F(FishImageTest, WithoutDistortionTheHitRectIsRealSizeAroundTheImage) {
    FishImage* f = Centre(true);
    EXPECT_EQ(f->GetFishPoint(Vector2{123, -45}), (Vector2{123, -45}));
    EXPECT_TRUE(Hit(Vector2{690, 360}, "fish"));   // 50 right: on the edge
    EXPECT_FALSE(Hit(Vector2{700, 360}, "fish"));  // 10 past the half size
    EXPECT_FALSE(Hit(Vector2{640, 421}, "fish"));
}

TEST_F(FishImageTest, ABulgeMapsTouchesBackTowardTheCentre) {
    FishImage* f = Centre(true);
    filter->setDistortion(1.0f);
    // The centre and the edges stay; a touch between maps back toward the centre, since the
    // picture under it was pushed outward: 0.5 + 0.5 tan(k r) / tan(k / 2) with k = 2.2214.
    EXPECT_EQ(f->GetFishPoint(Vector2{0, 0}), (Vector2{0, 0}));
    const Vector2 edge = f->GetFishPoint(Vector2{640, 0});
    EXPECT_NEAR(edge.x, 640.0f, 1e-3f);
    EXPECT_NEAR(edge.y, 0.0f, 1e-3f);
    EXPECT_NEAR(f->GetFishPoint(Vector2{320, 0}).x,
                1280.0f * (0.5f + 0.5f * std::tan(2.2214467f * 0.25f) / std::tan(2.2214467f * 0.5f)) - 640.0f,
                0.05f);
    // Drawn bulged, the image covers more of the screen: 60 right of its centre maps to about 33.
    EXPECT_NEAR(f->GetFishPoint(Vector2{60, 0}).x, 33.2f, 0.2f);
    EXPECT_TRUE(Hit(Vector2{700, 360}, "fish"));
    // A pinch (k < 0) maps the other way: outward.
    filter->setDistortion(0.2f);
    EXPECT_GT(f->GetFishPoint(Vector2{60, 0}).x, 60.0f);
    EXPECT_FALSE(Hit(Vector2{690, 360}, "fish"));
}

TEST_F(FishImageTest, WithoutTheAtlasManagerItFallsBackToThePlainImageTest) {
    Centre(false);
    EXPECT_TRUE(Hit(Vector2{700, 360}, "fish"));  // the whole rect counts
}

TEST_F(FishImageTest, TheAtlasManagerSuppliesTheCanvasAndFilter) {
    Saroq::AtlasManager* atlas = Saroq::AtlasManager::Instance();
    atlas->canvasTrs = Rt(canvas);
    atlas->fishEye = filter;
    FishImage* f = Centre(false);
    EXPECT_EQ(f->rectTrs.get(), Rt(canvas));
    EXPECT_EQ(f->fe.get(), filter);
    EXPECT_FALSE(Hit(Vector2{700, 360}, "fish"));
}

TEST_F(HitTestImagesTest, AlphaThresholdLimitsTouchesToOpaquePixels) {
    auto* tex = Own(new Texture2D("half", 10, 10));
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 10; ++x)
            tex->setPixel(x, y, Color32{255, 255, 255, static_cast<uint8_t>(x < 5 ? 0 : 255)});
    auto* atlas = Own(new SpriteAtlas("a", "a"));
    Sprite* s = atlas->addSprite("half", tex, ::Rect{0, 0, 10, 10}, Vector2{0.5f, 0.5f});
    SceneObject* o = Rect("alpha", canvas, 0, 0, 100, 100);
    auto* img = o->add<CustomCollideerImage>();
    img->setSprite(s);
    Frame();
    EXPECT_FLOAT_EQ(img->alphaHitTestMinimumThreshold(), 0.1f);
    EXPECT_EQ(img->overrideSprite(), s);
    EXPECT_FALSE(Hit(Vector2{20, 50}, "alpha"));
    EXPECT_TRUE(Hit(Vector2{80, 50}, "alpha"));
}

TEST_F(HitTestImagesTest, CircleImageHitsTheDiscExactlyWhenAsked) {
    SceneObject* o = Rect("disc", canvas, 0, 0, 100, 100);
    auto* c = o->add<CircleImage>();
    c->showPercent = 0.3f;  // the whole disc is tested whatever is shown
    Frame();
    EXPECT_TRUE(Hit(Vector2{5, 5}, "disc"));  // the corner: the rect decides
    c->accurateRaycast = true;
    c->setVerticesDirty();
    Frame();
    EXPECT_EQ(c->vertexList().size(), 101u);
    EXPECT_FALSE(Hit(Vector2{5, 5}, "disc"));
    EXPECT_TRUE(Hit(Vector2{50, 50}, "disc"));
    EXPECT_TRUE(Hit(Vector2{20, 50}, "disc"));  // left of the centre, inside
    EXPECT_TRUE(Hit(Vector2{50, 90}, "disc"));  // near the top, where the rim is gray
    EXPECT_FALSE(Hit(Vector2{95, 95}, "disc"));
}

TEST_F(HitTestImagesTest, MouseCheckSeesInterfaceLayerElementsUnderTheMouse) {
    canvas->add<GraphicRaycaster>();
    SceneObject* ui = Box("ui", canvas, 0, 0, 100, 100);
    ui->setLayer(5);
    Box("plain", canvas, 200, 0, 100, 100);  // layer 0
    MouseTo(Vector2{50, 50});
    EXPECT_TRUE(MouseCheck::IsOnUIElement());
    EXPECT_EQ(MouseCheck::eventData.position, (Vector2{50, 50}));
    MouseTo(Vector2{250, 50});
    EXPECT_FALSE(MouseCheck::IsOnUIElement());
    MouseTo(Vector2{600, 600});
    EXPECT_FALSE(MouseCheck::IsOnUIElement());
}

TEST_F(HitTestImagesTest, MouseCheckWithoutACanvasCasterAnswersFalse) {
    canvas->setName("Other");
    MouseTo(Vector2{50, 50});
    EXPECT_FALSE(MouseCheck::IsOnUIElement());
    EXPECT_TRUE(MouseCheck::init);
}

}  // namespace
