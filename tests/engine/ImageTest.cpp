// Images: simple, sliced, tiled and filled meshes from a sprite's rect and border, native size,
// and the alpha hit test through the event system's ray cast.
#include <cmath>
#include <string>
#include <vector>

#include "engine/Canvas.h"
#include "engine/CanvasUpdate.h"
#include "engine/EventSystem.h"
#include "engine/Image.h"
#include "engine/RawImage.h"
#include "engine/RectTransform.h"
#include "engine/SceneObject.h"
#include "engine/SpriteAtlas.h"
#include "engine/Texture.h"
#include "tests/engine/EngineFixture.h"

namespace {

// Area covered by a mesh's triangles.
float Area(const GraphicMesh& m) {
    float a = 0;
    for (size_t i = 0; i + 2 < m.indices.size(); i += 3) {
        const Vector3& p = m.vertices[static_cast<size_t>(m.indices[i])].position;
        const Vector3& q = m.vertices[static_cast<size_t>(m.indices[i + 1])].position;
        const Vector3& r = m.vertices[static_cast<size_t>(m.indices[i + 2])].position;
        a += std::fabs((q.x - p.x) * (r.y - p.y) - (r.x - p.x) * (q.y - p.y)) * 0.5f;
    }
    return a;
}

class ImageTest : public EngineTest {
protected:
    SceneObject* canvas = nullptr;
    Texture2D* texture = nullptr;
    SpriteAtlas* atlas = nullptr;
    Sprite* sprite = nullptr;  // 32 x 16 at (64, 32) in a 128 x 64 texture

    void SetUp() override {
        EngineTest::SetUp();
        canvas = RectTransform::createObject("canvas");
        canvas->add<Canvas>();
        texture = new Texture2D("atlas", 128, 64);
        atlas = new SpriteAtlas("icons", "icons");
        sprite = atlas->addSprite("star", texture, Rect(64, 32, 32, 16), {0.5f, 0.5f});
    }
    void TearDown() override {
        Object::destroyImmediate(atlas);
        Object::destroyImmediate(texture);
        EngineTest::TearDown();
    }
    // An image of size w x h, pivot at its bottom-left, at (x, y) from the canvas's bottom-left.
    Image* ImageAt(float x, float y, float w, float h, Transform* parent = nullptr) {
        SceneObject* o = RectTransform::createObject("image", parent ? parent : canvas->transform());
        auto* rt = dynamic_cast<RectTransform*>(o->transform());
        rt->setAnchors({0, 0}, {0, 0});
        rt->setPivot({0, 0});
        rt->setAnchoredPosition({x, y});
        rt->setSizeDelta({w, h});
        return o->add<Image>();
    }
    static const GraphicMesh& Built(Image* img) {
        img->rebuild();
        return img->mesh();
    }
};

TEST_F(ImageTest, SimpleImagesSpanTheSpritesOuterUVAndKeepItsAspectWhenAsked) {
    Image* img = ImageAt(0, 0, 100, 100);
    EXPECT_EQ(img->mainTexture(), Graphic::whiteTexture());
    img->setSprite(sprite);
    EXPECT_EQ(img->mainTexture(), texture);
    EXPECT_EQ(sprite->outerUV(), Vector4(0.5f, 0.5f, 0.75f, 0.75f));
    const GraphicMesh& m = Built(img);
    ASSERT_EQ(m.vertices.size(), 4u);
    EXPECT_EQ(m.vertices[0].uv0, Vector4(0.5f, 0.5f, 0, 0));
    EXPECT_EQ(m.vertices[2].uv0, Vector4(0.75f, 0.75f, 0, 0));
    EXPECT_EQ(m.vertices[2].position, Vector3(100, 100, 0));

    // 2:1 sprite in a square rect with the pivot at the bottom: 100 x 50 at the bottom.
    img->setPreserveAspect(true);
    const GraphicMesh& p = Built(img);
    EXPECT_EQ(p.vertices[0].position, Vector3(0, 0, 0));
    EXPECT_EQ(p.vertices[2].position, Vector3(100, 50, 0));

    // The override sprite wins while set.
    Sprite* other = atlas->addSprite("moon", texture, Rect(0, 0, 64, 64), {0.5f, 0.5f});
    img->setOverrideSprite(other);
    EXPECT_EQ(img->activeSprite(), other);
    EXPECT_EQ(Built(img).vertices[2].position, Vector3(100, 100, 0));
    img->setOverrideSprite(nullptr);
    EXPECT_EQ(img->activeSprite(), sprite);
}

TEST_F(ImageTest, SlicedImagesKeepTheBorderAndShrinkItWhenTheRectIsSmaller) {
    sprite->setBorder({4, 2, 8, 6});  // left, bottom, right, top
    EXPECT_EQ(sprite->innerUV(), Vector4(68 / 128.0f, 34 / 64.0f, 88 / 128.0f, 42 / 64.0f));
    Image* img = ImageAt(0, 0, 100, 40);
    img->setSprite(sprite);
    img->setType(ImageType::Sliced);
    const GraphicMesh& m = Built(img);
    ASSERT_EQ(m.vertices.size(), 36u);  // nine cells
    // The first cell is the bottom-left corner, 4 x 2, UVs from the outer corner to the inner one.
    EXPECT_EQ(m.vertices[2].position, Vector3(4, 2, 0));
    EXPECT_EQ(m.vertices[2].uv0, Vector4(68 / 128.0f, 34 / 64.0f, 0, 0));
    // The last is the top-right corner, 8 x 6.
    EXPECT_EQ(m.vertices[32].position, Vector3(92, 34, 0));
    EXPECT_FLOAT_EQ(Area(m), 100 * 40);

    img->setFillCenter(false);
    EXPECT_EQ(Built(img).vertices.size(), 32u);

    // A rect 6 wide holds the 4 + 8 border scaled by half.
    dynamic_cast<RectTransform*>(img->transform())->setSizeDelta({6, 40});
    img->setFillCenter(true);
    const GraphicMesh& s = Built(img);
    EXPECT_EQ(s.vertices[2].position, Vector3(2, 2, 0));
    EXPECT_FLOAT_EQ(Area(s), 6 * 40);

    // Without a border, sliced draws as simple (a sprite does not know its images: mark them).
    sprite->setBorder({0, 0, 0, 0});
    img->setVerticesDirty();
    EXPECT_EQ(Built(img).vertices.size(), 4u);
    sprite->setBorder({-1, 0, 0, NAN});
    EXPECT_EQ(log.count(LogType::Error), 1u);
}

TEST_F(ImageTest, TiledImagesRepeatTheSpriteAndCutTheLastTiles) {
    Image* img = ImageAt(0, 0, 80, 20);  // 2.5 x 1.25 tiles of 32 x 16
    img->setSprite(sprite);
    img->setType(ImageType::Tiled);
    const GraphicMesh& m = Built(img);
    ASSERT_EQ(m.vertices.size(), 6u * 4u);
    EXPECT_FLOAT_EQ(Area(m), 80 * 20);
    // The last tile: x 64..80, y 16..20, half the sprite's width and a quarter of its height.
    const GraphicVertex& tr = m.vertices[5 * 4 + 2];
    EXPECT_EQ(tr.position, Vector3(80, 20, 0));
    EXPECT_FLOAT_EQ(tr.uv0.x, 0.5f + 0.25f * 0.5f);
    EXPECT_FLOAT_EQ(tr.uv0.y, 0.5f + 0.25f * 0.25f);

    // A huge rect does not flood the mesh.
    dynamic_cast<RectTransform*>(img->transform())->setSizeDelta({1e6f, 1e6f});
    EXPECT_LE(Built(img).vertices.size(), 4u * 16384u + 4u * 512u);
}

TEST_F(ImageTest, FilledImagesCoverTheirFraction) {
    Image* img = ImageAt(0, 0, 200, 100);
    img->setSprite(sprite);
    img->setType(ImageType::Filled);
    img->setFillMethod(FillMethod::Horizontal);
    img->setFillAmount(0.25f);
    const GraphicMesh& left = Built(img);
    ASSERT_EQ(left.vertices.size(), 4u);
    EXPECT_EQ(left.vertices[2].position, Vector3(50, 100, 0));
    EXPECT_FLOAT_EQ(left.vertices[2].uv0.x, 0.5f + 0.25f * 0.25f);
    img->setFillOrigin(1);
    EXPECT_EQ(Built(img).vertices[0].position, Vector3(150, 0, 0));

    img->setFillMethod(FillMethod::Vertical);
    img->setFillOrigin(0);
    EXPECT_EQ(Built(img).vertices[2].position, Vector3(200, 25, 0));

    struct Case {
        FillMethod method;
        int origin;
        bool clockwise;
        float amount;
        float area;  // fraction of the rect
    };
    const Case cases[] = {
        {FillMethod::Radial360, 0, true, 1.0f, 1.0f},     {FillMethod::Radial360, 2, false, 0.25f, 0.25f},
        {FillMethod::Radial360, 1, true, 0.125f, 0.125f}, {FillMethod::Radial360, 3, true, 0.75f, 0.75f},
        {FillMethod::Radial180, 0, true, 0.5f, 0.5f},     {FillMethod::Radial180, 1, false, 1.0f, 1.0f},
        {FillMethod::Radial90, 0, true, 0.5f, 0.5f},      {FillMethod::Radial90, 2, false, 1.0f, 1.0f},
        {FillMethod::Radial90, 3, true, 0.0f, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(static_cast<int>(c.method)) + " origin " + std::to_string(c.origin) +
                     " amount " + std::to_string(c.amount));
        img->setFillMethod(c.method);
        img->setFillOrigin(c.origin);
        img->setFillClockwise(c.clockwise);
        img->setFillAmount(c.amount);
        const GraphicMesh& m = Built(img);
        // The sector is measured in the rect's unit square, so fractions hold on a wide rect for the
        // symmetric cases above.
        EXPECT_NEAR(Area(m), c.area * 200 * 100, 200 * 100 * 1e-3f);
        for (const GraphicVertex& v : m.vertices) {
            EXPECT_GE(v.position.x, -1e-3f);
            EXPECT_LE(v.position.x, 200 + 1e-3f);
            EXPECT_GE(v.uv0.x, 0.5f - 1e-6f);
            EXPECT_LE(v.uv0.x, 0.75f + 1e-6f);
        }
    }

    // Out-of-range amounts clamp; NaN and unknown origins are refused.
    img->setFillAmount(3);
    EXPECT_EQ(img->fillAmount(), 1);
    img->setFillAmount(NAN);
    img->setFillOrigin(4);
    EXPECT_EQ(img->fillAmount(), 1);
    EXPECT_EQ(img->fillOrigin(), 3);
    EXPECT_EQ(log.count(LogType::Error), 2u);
}

TEST_F(ImageTest, NativeSizeIsTheSpritesPixelSize) {
    Image* img = ImageAt(0, 0, 10, 10);
    auto* rt = dynamic_cast<RectTransform*>(img->transform());
    rt->setAnchors({0, 0}, {1, 1});
    img->setNativeSize();  // no sprite: nothing
    EXPECT_EQ(rt->anchorMax(), Vector2(1, 1));
    img->setSprite(sprite);
    img->setNativeSize();
    EXPECT_EQ(rt->anchorMax(), Vector2(0, 0));
    EXPECT_EQ(rt->rect().size(), Vector2(32, 16));

    SceneObject* o = RectTransform::createObject("raw", canvas->transform());
    auto* raw = o->add<RawImage>();
    EXPECT_EQ(raw->mainTexture(), Graphic::whiteTexture());
    raw->setTexture(texture);
    raw->setUvRect(Rect(0.25f, 0, 0.5f, 1));
    raw->setNativeSize();
    EXPECT_EQ(dynamic_cast<RectTransform*>(o->transform())->rect().size(), Vector2(64, 64));
    raw->rebuild();
    EXPECT_EQ(raw->mesh().vertices[0].uv0, Vector4(0.25f, 0, 0, 0));
    EXPECT_EQ(raw->mesh().vertices[2].uv0, Vector4(0.75f, 1, 0, 0));
    raw->setUvRect(Rect(NAN, 0, 1, 1));
    EXPECT_EQ(raw->uvRect().x, 0.25f);
}

TEST_F(ImageTest, AlphaHitThresholdReadsTheSpritesPixels) {
    // Left half of the sprite opaque, right half clear.
    for (int y = 32; y < 48; ++y)
        for (int x = 64; x < 96; ++x) texture->setPixel(x, y, Color32(255, 255, 255, x < 80 ? 255 : 0));
    Image* img = ImageAt(100, 100, 64, 32);  // the sprite drawn at twice its size
    img->setSprite(sprite);
    const std::vector<InterfaceHit> before = EventSystem::raycastAll({150, 110});
    ASSERT_EQ(before.size(), 1u);  // no threshold: the whole rect

    img->setAlphaHitTestMinimumThreshold(0.5f);
    EXPECT_EQ(EventSystem::raycastAll({110, 110}).size(), 1u);  // sprite x 5: opaque
    EXPECT_EQ(EventSystem::raycastAll({150, 110}).size(), 0u);  // sprite x 25: clear
    // Sliced: the left border of 4 pixels maps one to one, the rest stretches.
    sprite->setBorder({4, 0, 4, 0});
    img->setType(ImageType::Sliced);
    EXPECT_EQ(EventSystem::raycastAll({131, 110}).size(),
              1u);  // middle 56 wide maps to 24: x 4 + 27/56*24 < 16
    EXPECT_EQ(EventSystem::raycastAll({162, 110}).size(), 0u);  // right border
    img->setAlphaHitTestMinimumThreshold(1.5f);
    EXPECT_EQ(EventSystem::raycastAll({110, 110}).size(), 0u);

    // A texture without pixels cannot be read: the hit counts, with an error.
    auto* blank = new Texture2D("blank", 8, 8);
    Sprite* b = atlas->addSprite("blank", blank, Rect(0, 0, 8, 8), {0.5f, 0.5f});
    img->setSprite(b);
    img->setAlphaHitTestMinimumThreshold(0.5f);
    EXPECT_EQ(EventSystem::raycastAll({150, 110}).size(), 1u);
    EXPECT_GE(log.count(LogType::Error), 1u);
    Object::destroyImmediate(blank);
}

}  // namespace
