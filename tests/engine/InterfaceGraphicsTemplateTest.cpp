// The interface graphics as templates carry them, packed from sources into a real bundle with the
// font, the atlas and its texture they refer to, loaded back and copied.
#include <string>

#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb_image_write.h>

#include "engine/AssetBundle.h"
#include "engine/Canvas.h"
#include "engine/CanvasUpdate.h"
#include "engine/Font.h"
#include "engine/Image.h"
#include "engine/Mask.h"
#include "engine/RawImage.h"
#include "engine/RectTransform.h"
#include "engine/SceneObject.h"
#include "engine/SpriteAtlas.h"
#include "engine/Text.h"
#include "tests/engine/EngineFixture.h"
#include "tests/engine/FontFixture.h"
#include "tests/resources/TempDir.h"
#include "tools/lib-bundlepack/BundlePacker.h"

namespace {

// A 16 x 8 PNG, left half opaque.
std::string Png() {
    unsigned char px[16 * 8 * 4];
    // i % 16 is the column, so columns 0 to 7 get alpha 255 and the rest 0. Pixel 20, for example,
    // is row 1, column 4, and opaque.
    for (int i = 0; i < 16 * 8; ++i) {
        px[i * 4] = px[i * 4 + 1] = px[i * 4 + 2] = 255;
        px[i * 4 + 3] = (i % 16) < 8 ? 255 : 0;
    }
    std::string out;
    // The writer takes a plain function pointer, so the lambda can capture nothing and receives
    // the output string through its context argument. The last argument is the length of a row in
    // bytes, 16 pixels of 4.
    stbi_write_png_to_func(
        [](void* ctx, void* data, int size) {
            static_cast<std::string*>(ctx)->append(static_cast<char*>(data), size);
        },
        &out, 16, 8, 4, px, 16 * 4);
    return out;
}

// Writes asset sources into a temporary directory, packs them with the real packer and opens the
// bundles that come out. Sources go under src and bundles under out, so neither gets mixed into
// the other.
class InterfaceGraphicsTemplateTest : public EngineTest {
protected:
    TempDir dir;
    std::string src() { return dir / "src"; }
    std::string out() { return dir / "out"; }
    void Src(const std::string& rel, const std::string& bytes) { WriteAll(src() + "/" + rel, bytes); }

    // Only the prefab varies between callers; the font, the texture and the atlas are the same
    // each time. It goes into a bundle apart from them, so its references must cross bundles.
    // Returns the ui bundle, or null with a recorded failure if packing fails.
    std::shared_ptr<AssetBundle> PackAndOpen(const std::string& prefab) {
        Src("bundles.json", R"({"assetsFolder": "GameResources/", "compress": true, "bundles": [
            {"name": "fonts", "files": ["GameResources/fonts/"]},
            {"name": "icons", "files": ["GameResources/icons/"]},
            {"name": "ui", "files": ["GameResources/ui/"]}]})");
        Src("GameResources/fonts/DejaVuSans.ttf", FixtureFontBytes());
        Src("GameResources/icons/icons.png", Png());
        // The atlas holds one sprite, "half", which covers the whole 16 by 8 texture. Prefabs
        // refer to it by that name.
        Src("GameResources/icons/icons.spriteatlas",
            R"({"tag": "icons", "texture": "GameResources/icons/icons.png",
                "sprites": [{"name": "half", "rect": [0, 0, 16, 8], "pivot": [0.5, 0.5]}]})");
        Src("GameResources/ui/panel.prefab", prefab);
        BundlePacker::Result r = BundlePacker::Pack(src(), out());
        EXPECT_TRUE(r.ok) << r.error;
        // EXPECT does not stop the function, so a failed pack has to leave here before it tries to
        // open bundles that may not exist.
        if (!r.ok) return nullptr;
        std::string error;
        // The bundles that the prefab refers to are opened before the ui bundle, so its references
        // can be found when a test loads it. The order also fixes the indexes: deps[0] is fonts
        // and deps[1] is icons.
        for (const char* dep : {"fonts", "icons"}) {
            deps.push_back(AssetBundle::openFile(out() + "/assetbundle/" + dep + ".assetbundle", &error));
            EXPECT_TRUE(deps.back()) << error;
        }
        auto b = AssetBundle::openFile(out() + "/assetbundle/ui.assetbundle", &error);
        EXPECT_TRUE(b) << error;
        return b;
    }
    // Holds the referenced bundles for the life of the test, since a local pointer would let go of
    // them when PackAndOpen() returns.
    std::vector<std::shared_ptr<AssetBundle>> deps;
};

// Enum fields come both as names, such as "Filled", and as numbers, such as alignment 4. When
// adding a field here, add its check to ExpectPanel() and choose a value other than the default,
// or a field lost on the way would go unnoticed.
const char* kPanel = R"({"name": "panel", "components": [
    {"type": "RectTransform", "sizeDelta": [400, 300]}, {"type": "Canvas"},
    {"type": "Image", "color": [1, 0, 0, 0.5], "atlas": {"asset": "GameResources/icons/icons.spriteatlas"},
     "sprite": "half", "imageType": "Filled", "fillMethod": "Horizontal", "fillOrigin": 1, "fillAmount": 0.25,
     "fillClockwise": false, "preserveAspect": true, "alphaHitThreshold": 0.5, "raycastTarget": false},
    {"type": "Mask", "showMaskGraphic": false}],
  "children": [
    {"name": "label", "components": [{"type": "RectTransform", "sizeDelta": [200, 40]},
      {"type": "Text", "text": "Go <a href=x>here</a>", "font": {"asset": "GameResources/fonts/DejaVuSans.ttf"},
       "fontSize": 24, "fontStyle": "BoldAndItalic", "alignment": 4, "lineSpacing": 1.5, "richText": true,
       "horizontalOverflow": "Overflow", "verticalOverflow": "Overflow", "maskable": false}]},
    {"name": "view", "components": [{"type": "RectTransform"}, {"type": "RectMask"},
      {"type": "RawImage", "uvRect": [0.25, 0, 0.5, 1]}]},
    {"name": "plain", "components": [{"type": "RectTransform"}, {"type": "Graphic", "color": [0, 1, 0]}]}]})";

// Runs on the template and on its copy, so both must carry the same values. A failed ASSERT leaves
// only this function and the caller goes on, so the SCOPED_TRACE at the call tells which of the
// two failed.
void ExpectPanel(SceneObject* panel) {
    auto* img = panel->get<Image>();
    ASSERT_NE(img, nullptr);
    ASSERT_NE(img->sprite(), nullptr);
    EXPECT_EQ(img->sprite()->name(), "half");
    ASSERT_NE(img->sprite()->texture(), nullptr);
    // Pixels prove that the whole chain was loaded across bundles, from the image to the atlas and
    // on to its texture.
    EXPECT_TRUE(img->sprite()->texture()->hasPixels());
    EXPECT_EQ(img->color(), Color(1, 0, 0, 0.5f));
    EXPECT_EQ(img->type(), ImageType::Filled);
    EXPECT_EQ(img->fillMethod(), FillMethod::Horizontal);
    EXPECT_EQ(img->fillOrigin(), 1);
    EXPECT_EQ(img->fillAmount(), 0.25f);
    EXPECT_FALSE(img->fillClockwise());
    EXPECT_TRUE(img->preserveAspect());
    EXPECT_EQ(img->alphaHitTestMinimumThreshold(), 0.5f);
    EXPECT_FALSE(img->raycastTarget());
    ASSERT_NE(panel->get<Mask>(), nullptr);
    EXPECT_FALSE(panel->get<Mask>()->showMaskGraphic());

    auto* text = panel->transform()->find("label")->sceneObject()->get<Text>();
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->text(), "Go <a href=x>here</a>");
    ASSERT_NE(text->font(), nullptr);
    EXPECT_TRUE(text->font()->hasCharacter('G'));
    EXPECT_EQ(text->fontSize(), 24);
    EXPECT_EQ(text->fontStyle(), FontStyle::BoldAndItalic);
    // The prefab gives the number 4, which must read as MiddleCenter.
    EXPECT_EQ(text->alignment(), TextAnchor::MiddleCenter);
    EXPECT_EQ(text->lineSpacing(), 1.5f);
    EXPECT_EQ(text->horizontalOverflow(), HorizontalWrapMode::Overflow);
    EXPECT_EQ(text->verticalOverflow(), VerticalWrapMode::Overflow);
    EXPECT_FALSE(text->maskable());

    SceneObject* view = panel->transform()->find("view")->sceneObject();
    EXPECT_NE(view->get<RectMask>(), nullptr);
    ASSERT_NE(view->get<RawImage>(), nullptr);
    EXPECT_EQ(view->get<RawImage>()->uvRect().x, 0.25f);
    auto* plain = panel->transform()->find("plain")->sceneObject()->get<Graphic>();
    ASSERT_NE(plain, nullptr);
    // The prefab gives three colour components, and the missing alpha reads as 1.
    EXPECT_EQ(plain->color(), Color(0, 1, 0, 1));
}

TEST_F(InterfaceGraphicsTemplateTest, GraphicsRoundTripThroughAPackedBundle) {
    auto b = PackAndOpen(kPanel);
    ASSERT_TRUE(b);
    // Assets are looked up by their source path in lower case with "assets/" in front, so
    // GameResources/fonts/DejaVuSans.ttf is found under this name. The ui bundle must refer to the
    // font without holding a second copy of it.
    EXPECT_EQ(b->find("assets/gameresources/fonts/dejavusans.ttf"), nullptr);  // in its own bundle
    EXPECT_EQ(deps[0]->find("assets/gameresources/fonts/dejavusans.ttf")->kind, AssetKind::Font);
    auto* tpl = b->loadAsset<SceneObject>("assets/gameresources/ui/panel.prefab");
    ASSERT_NE(tpl, nullptr);
    // No warning means that each field in kPanel was recognised and each reference resolved.
    EXPECT_EQ(log.count(LogType::Warning), 0u);
    {
        SCOPED_TRACE("template");
        ExpectPanel(tpl);
    }
    SceneObject* copy = SceneObject::copy(tpl);
    {
        SCOPED_TRACE("copy");
        ExpectPanel(copy);
    }
    // The copy is live: its text lays out with the bundle's font at the interface update.
    CanvasUpdate::rebuildDirty();
    Text* t = copy->transform()->find("label")->sceneObject()->get<Text>();
    // The tags are rich text and draw nothing, which leaves "Go here". The space has no quad, so
    // six letters with four vertices each give 24.
    EXPECT_EQ(t->mesh().vertices.size(), 6u * 4u);
    Object::destroyImmediate(copy);
}

TEST_F(InterfaceGraphicsTemplateTest, BadValuesAreReportedAndLeaveDefaults) {
    auto b = PackAndOpen(R"({"name": "panel", "components": [{"type": "RectTransform"},
        {"type": "Image", "imageType": "Sideways", "fillMethod": "Spiral", "fillOrigin": 7, "sprite": "nope",
         "atlas": {"asset": "GameResources/fonts/DejaVuSans.ttf"}, "zoom": 2}],
      "children": [{"name": "t", "components": [{"type": "RectTransform"},
        {"type": "Text", "fontStyle": "Heavy", "alignment": 12, "fontSize": "big",
         "font": {"asset": "GameResources/icons/icons.png"}, "horizontalOverflow": "Spill"}]}]})");
    ASSERT_TRUE(b);
    auto* tpl = b->loadAsset<SceneObject>("assets/gameresources/ui/panel.prefab");
    // Bad fields do not reject the prefab: it still loads, and the fields in question keep their
    // defaults.
    ASSERT_NE(tpl, nullptr);
    auto* img = tpl->get<Image>();
    ASSERT_NE(img, nullptr);
    EXPECT_EQ(img->type(), ImageType::Simple);
    EXPECT_EQ(img->fillMethod(), FillMethod::Radial360);
    EXPECT_EQ(img->fillOrigin(), 0);
    // The atlas reference points to a font, so there is no atlas to search for "nope". The sprite
    // stays null and adds no warning of its own to the count below.
    EXPECT_EQ(img->sprite(), nullptr);
    auto* text = tpl->transform()->find("t")->sceneObject()->get<Text>();
    ASSERT_NE(text, nullptr);
    // The referenced file exists and was packed, but it is a texture, so the font stays null.
    EXPECT_EQ(text->font(), nullptr);
    EXPECT_EQ(text->fontSize(), 14);
    EXPECT_EQ(text->alignment(), TextAnchor::UpperLeft);
    // Image: type, fillMethod, atlas (not an atlas), zoom; Text: fontStyle, fontSize, font,
    // horizontalOverflow. Refused values (origin 7, alignment 12) are errors.
    EXPECT_EQ(log.count(LogType::Warning), 8u);
    EXPECT_EQ(log.count(LogType::Error), 2u);
}

TEST_F(InterfaceGraphicsTemplateTest, ADamagedFontAssetFailsAloneWithItsReason) {
    // This test writes its own bundle list with fonts alone, because PackAndOpen() always packs
    // the same intact font.
    Src("bundles.json",
        R"({"assetsFolder": "GameResources/", "bundles": [{"name": "fonts", "files": ["GameResources/fonts/"]}]})");
    Src("GameResources/fonts/broken.ttf", "not a font");
    Src("GameResources/fonts/good.ttf", FixtureFontBytes());
    BundlePacker::Result r = BundlePacker::Pack(src(), out());
    // Packing succeeds even with the damaged file, so the damage first shows when the asset is
    // loaded.
    ASSERT_TRUE(r.ok) << r.error;
    auto b = AssetBundle::openFile(out() + "/assetbundle/fonts.assetbundle");
    ASSERT_TRUE(b);
    EXPECT_EQ(b->loadAsset("assets/gameresources/fonts/broken.ttf"), nullptr);
    // Counted before the good font is loaded, so the single error belongs to the broken one.
    EXPECT_EQ(log.count(LogType::Error), 1u);
    // A failed asset must not spoil its bundle: the font next to it still loads.
    EXPECT_NE(b->loadAsset<Font>("assets/gameresources/fonts/good.ttf"), nullptr);
}

}  // namespace
