// The text widgets and small graphics as screen templates carry them and as the scripts reach
// them: properties read (bad ones reported), references resolved, and script callbacks, loaders
// and gray switching driven from a script.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/Font.h"
#include "engine/Image.h"
#include "engine/Shader.h"
#include "engine/SpriteAtlas.h"
#include "engine/TemplateCodec.h"
#include "lua/LuaClass.h"
#include "lua/LuaEnv.h"
#include "tests/engine/FontFixture.h"
#include "tests/engine/TemplateProps.h"
#include "tests/ui/UiFixture.h"
#include "tools/lib-bundlepack/BundleWriter.h"
#include "ui/LinkImageText.h"
#include "ui/MobileScreenOrientation.h"
#include "ui/SliderText.h"
#include "ui/TextSpacing.h"
#include "ui/UIGradient.h"
#include "ui/UIGraphic.h"
#include "ui/UIGray.h"
#include "ui/UIHyperlinkText.h"
#include "ui/UiTextBindings.h"
#include "ui/UiTextComponentTypes.h"

namespace {

using namespace TemplateProps;

// Fixture for text widgets and small graphics reached from outside C++. One test writes a tree of
// template nodes, encodes and decodes it and inspects the resulting components; the other binds
// the widgets to a script environment and drives them from there. The component types are
// registered and a font is made before either starts, and state shared between hyperlink texts is
// reset afterwards.
class UiTextTemplateTest : public UiTest {
protected:
    Font* font = nullptr;
    std::vector<Sprite*> stars;
    void SetUp() override {
        UiTest::SetUp();
        UiTextComponentTypes::Register();
        font = Own(FixtureFont());
    }
    void TearDown() override {
        // The click callback and inner text colour a script sets belong to all hyperlink texts,
        // and its script environment ends with the test body; the reset keeps them from reaching
        // the next test.
        UIHyperlinkText::ResetShared();
        UiTest::TearDown();
    }
    // Encodes the nodes and decodes them straight back, so a test covers the stored form too.
    // Gives the first root, or null if nothing was decoded; a failure is reported without
    // stopping, so the caller must check the result.
    SceneObject* Decode(const std::vector<TemplateNode>& roots) {
        std::vector<SceneObject*> out;
        std::string why;
        auto resolve = [this](const std::string& name) -> Object* {
            // The font is the one asset known here; any other asset name resolves to null.
            return name == "DejaVuSans" ? font : nullptr;
        };
        EXPECT_TRUE(TemplateCodec::decode(AssetEncode::Template(roots), nullptr, resolve, out, &why)) << why;
        return out.empty() ? nullptr : out.front();
    }
    // Starts a node with a 300 x 50 rect, to which the caller adds the components under test.
    static TemplateNode Node(const char* name) {
        TemplateNode n;
        n.name = name;
        n.components.push_back({"RectTransform", {Vec("sizeDelta", {300, 50})}});
        return n;
    }
};

TEST_F(UiTextTemplateTest, ComponentsReadTheirSettingsAndReferences) {
    TemplateNode root = Node("Root");
    TemplateNode link = Node("Link");
    link.components.push_back(
        {"UIHyperlinkText",
         {Str("text", "Go <a href=x>here</a>"), Str("font", "DejaVuSans", TemplatePropertyType::AssetRef),
          Int("fontSize", 18), Int("alignment", 4)}});
    link.components.push_back({"TextSpacing", {Num("Spacing", 3)}});
    TemplateNode icons = Node("Icons");
    icons.components.push_back({"LinkImageText", {Str("text", "a <quad name=s size=20 width=1 />")}});
    TemplateNode bar = Node("Bar");
    bar.components.push_back({"UIGraphic", {Vec("color", {1, 0, 0, 1})}});
    // A colour may have three or four numbers. Three are enough for topColor, which becomes
    // opaque; two are too few, so bottomColor is reported and keeps its default.
    bar.components.push_back({"UIGradient", {Vec("topColor", {1, 0, 0}), Vec("bottomColor", {0, 0})}});
    TemplateNode label = Node("Label");
    label.components.push_back({"SliderText", {}});
    label.components.push_back({"ShowSliderValue", {Flag("enabled", false)}});
    TemplateNode tilt = Node("Tilt");
    tilt.components.push_back(
        {"MobileScreenOrientation",
         {Str("motionAxial1", "x"), Str("motionAxial2", "sideways"), Str("motionMode", "All"),
          Num("maxTilt", 20), Vec("ReversePosition", {1, -1, 1}), Ref("tager", 1)}});
    // The nodes are copied into the root, so they must be complete by now; a component added to
    // one of them later would not be encoded.
    for (TemplateNode* n : {&link, &icons, &bar, &label, &tilt}) root.children.push_back(*n);
    SceneObject* o = Decode({root});
    ASSERT_TRUE(o);
    auto* t = o->transform()->child(0)->sceneObject()->get<UIHyperlinkText>();
    ASSERT_TRUE(t);
    EXPECT_EQ(t->font(), font);
    EXPECT_EQ(t->fontSize(), 18);
    EXPECT_EQ(t->alignment(), TextAnchor::MiddleCenter);
    EXPECT_EQ(t->sceneObject()->get<TextSpacing>()->Spacing, 3);
    // The link list is read after a frame, once the text has been laid out.
    Frame();
    ASSERT_EQ(t->hyperlinkInfoList().size(), 1u);
    EXPECT_EQ(t->hyperlinkInfoList()[0].StartIndex, 2);
    ASSERT_TRUE(o->transform()->child(1)->sceneObject()->get<LinkImageText>());
    SceneObject* barObj = o->transform()->child(2)->sceneObject();
    EXPECT_EQ(barObj->get<UIGraphic>()->color(), Color::red());
    EXPECT_EQ(barObj->get<UIGradient>()->topColor, (Color32{255, 0, 0, 255}));
    EXPECT_EQ(barObj->get<UIGradient>()->bottomColor, (Color32{0, 0, 0, 255}));  // two numbers: kept
    EXPECT_TRUE(log.contains(LogType::Warning, "bottomColor needs 3 or 4 components"));
    SceneObject* labelObj = o->transform()->child(3)->sceneObject();
    ASSERT_TRUE(labelObj->get<SliderText>());
    EXPECT_FALSE(labelObj->get<ShowSliderValue>()->enabled());
    auto* m = o->transform()->child(4)->sceneObject()->get<MobileScreenOrientation>();
    ASSERT_TRUE(m);
    EXPECT_EQ(m->motionAxial1, MotionAxial::x);
    EXPECT_EQ(m->motionAxial2, MotionAxial::None);  // unknown: the default kept
    EXPECT_TRUE(log.contains(LogType::Warning, "\"sideways\" is unknown"));
    EXPECT_EQ(m->motionMode, MotionMode::All);
    EXPECT_EQ(m->setUp.maxTilt, 20);
    EXPECT_EQ(m->ReversePosition, (Vector3{1, -1, 1}));
    // The reference leads to the decoded Link object itself, the one that carries the hyperlink
    // text.
    EXPECT_EQ(m->tager(), t->sceneObject());
}

TEST_F(UiTextTemplateTest, ScriptsRegisterLinkCallbacksLoadSpritesAndSwitchGray) {
    LuaEnv env;
    // The classes come before the bindings and finder functions, whose arguments and results are
    // objects of these types.
    LuaClass<SceneObject>(env, "SceneObject");
    LuaClass<Image>(env, "Image");
    LuaClass<Sprite>(env, "Sprite");
    UiTextBindings::Bind(env);
    // The finders hand scripts a component of an exact type. The found object is used unchecked,
    // so a script must pass the name of an object that exists.
    LuaBindFunction(env, "FindLink",
                    [](const std::string& n) { return SceneObject::find(n)->get<UIHyperlinkText>(); });
    LuaBindFunction(env, "FindIcons",
                    [](const std::string& n) { return SceneObject::find(n)->get<LinkImageText>(); });
    LuaBindFunction(env, "FindImage",
                    [](const std::string& n) { return SceneObject::find(n)->get<Image>(); });
    LuaBindFunction(env, "Star", [this] { return stars.empty() ? nullptr : stars.front(); });
    stars.push_back(Own(new Sprite("star", nullptr, ::Rect{0, 0, 4, 4}, Vector2{0.5f, 0.5f})));

    // Placed at the canvas origin with a bottom-left pivot, so the link's box, in the object's own
    // coordinates, can be used as a screen position for the tap below.
    SceneObject* lo = Rect("link", canvas, 0, 0, 400, 60);
    auto* link = lo->add<UIHyperlinkText>();
    link->setFont(font);
    link->setText("<a href=shop>open</a>");
    SceneObject* io = Rect("icons", canvas, 0, 100, 400, 60);
    auto* icons = io->add<LinkImageText>();
    icons->setFont(font);
    Image* img = Rect("plain", canvas, 0, 200, 10, 10)->add<Image>();
    // Nothing here passes the shader on; gray switching has to find it by name, so it must exist
    // before the script runs.
    Own(new Shader("Custom/UI-Gray", 3000, {}));
    Frame();

    // The loader is set before the text, because the quad in the new text asks it for "star". The
    // callback joins its arguments with a slash so that one string shows both and their order.
    env.DoString(R"(
        clicked = ""
        UIHyperlinkText.RegisterClickCallback(function(ref, inner) clicked = ref .. "/" .. inner end, "00ff00")
        local icons = FindIcons("icons")
        asked = ""
        icons.funLoadSprite = function(name) asked = asked .. name; return Star() end
        icons.text = "hi <quad name=star size=16 width=1 />"
        UIGray.SetUIGray(FindImage("plain")))",
                 "text.lua");
    Frame();
    EXPECT_NEAR(UIHyperlinkText::innerTextColor().g, 1.0f, 1e-6);
    // at() throws if no link or box was laid out, so the test fails there instead of reading past
    // the end.
    const auto& box = link->hyperlinkInfoList().at(0).BoxList.at(0);
    Tap(1, Vector2{box.x + box.width * 0.5f, box.y + box.height * 0.5f});
    EXPECT_EQ(env.DoStringResult<std::string>("return clicked"), "shop/open");
    // Names are appended, so a plain "star" also proves that the loader was asked just once.
    EXPECT_EQ(env.DoStringResult<std::string>("return asked"), "star");
    ASSERT_EQ(icons->m_ImagesPool().size(), 1u);
    EXPECT_EQ(icons->m_ImagesPool()[0].get()->sprite(), stars.front());
    // Gray works through a custom material on the image, and Recovery takes it off again; that
    // makes the material the sign of the gray state.
    EXPECT_TRUE(img->hasCustomMaterial());
    env.DoString("UIGray.Recovery(FindImage('plain'))", "back.lua");
    EXPECT_FALSE(img->hasCustomMaterial());
}

}  // namespace
