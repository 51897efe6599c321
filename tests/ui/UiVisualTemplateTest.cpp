// The interface visuals as screen templates carry them: properties read (and bad ones reported),
// references to other objects of the template resolved, and copies that work on their own.
#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/Camera.h"
#include "engine/FishEyeFilter.h"
#include "engine/Slider.h"
#include "engine/SpriteAtlas.h"
#include "engine/TemplateCodec.h"
#include "engine/Text.h"
#include "engine/Texture.h"
#include "kits/KitComponentTypes.h"
#include "tests/engine/TemplateProps.h"
#include "tests/ui/UiFixture.h"
#include "tools/lib-bundlepack/BundleWriter.h"
#include "ui/AtlasImage.h"
#include "ui/CircleImage.h"
#include "ui/EventListener.h"
#include "ui/FishImage.h"
#include "ui/ImageColorExt.h"
#include "ui/SlideText.h"
#include "ui/SpriteAnimation.h"
#include "ui/TweenMatValue.h"
#include "ui/UIButtonFeedback.h"
#include "ui/UIFlip.h"
#include "ui/UIGraphicColor.h"
#include "ui/UIRenderImage.h"
#include "ui/UISoundEvent.h"
#include "ui/UiVisualComponentTypes.h"

namespace {

using namespace TemplateProps;

// Each number is a node's position in the template, with the root as 0. In the large test below,
// {5} means Icon.
TemplateProperty Refs(std::string name, std::vector<int32_t> refs) {
    TemplateProperty p = Prop(std::move(name), TemplatePropertyType::ObjectRefList);
    p.refs = std::move(refs);
    return p;
}
// Builds a list of plain texts. Sprite names passed this way are looked up in the atlas that the
// same component names.
TemplateProperty Strings(std::string name, std::vector<std::string> s) {
    TemplateProperty p = Prop(std::move(name), TemplatePropertyType::StringList);
    p.strings = std::move(s);
    return p;
}
// Null gives "none", so a missing sprite shows up as a readable mismatch in EXPECT_EQ instead of a
// crash.
std::string NameOf(const Object* o) {
    return o ? o->name() : "none";
}

// The component T of an object; a test failure (and a throw that ends the test) when it lacks one.
template <class T>
T* Need(SceneObject* o) {
    // A null object takes the same path as a missing component, and the message then ends in "on
    // none".
    T* t = o ? o->get<T>() : nullptr;
    if (!t)
        throw std::runtime_error(std::string("missing ") + std::string(T::kTypeName) + " on " + NameOf(o));
    return t;
}

// The value is text, but the AssetRef type sends it through the resolve callback of Decode, so the
// component receives an object and not the name.
TemplateProperty Asset(std::string name, std::string s) {
    return Str(std::move(name), std::move(s), TemplatePropertyType::AssetRef);
}

// Builds templates in memory and sends them through the real encoder and decoder. The atlas made
// in SetUp is the one asset that these templates can refer to.
class UiVisualTemplateTest : public UiTest {
protected:
    SpriteAtlas* atlas = nullptr;
    void SetUp() override {
        UiTest::SetUp();
        // Both registrations come before any decoding, because a component is created by looking
        // up its type name among the registered factories.
        KitComponentTypes::Register();
        UiVisualComponentTypes::Register();
        Texture2D* t = Own(new Texture2D("sheet", 64, 64));
        atlas = Own(new SpriteAtlas("icons", "icons"));
        // All four sprites share one area of the sheet. The tests tell them apart by name, so the
        // area does not matter.
        for (const char* n : {"up", "down", "f0", "f1"})
            atlas->addSprite(n, t, ::Rect{0, 0, 16, 16}, Vector2{0.5f, 0.5f});
    }
    // Encodes the nodes and decodes the bytes again, so a test covers both directions. Only the
    // first root is returned, or null when nothing was decoded.
    SceneObject* Decode(const std::vector<TemplateNode>& roots) {
        std::vector<SceneObject*> out;
        std::string why;
        // Any asset name other than "icons" resolves to null.
        auto resolve = [this](const std::string& name) -> Object* {
            return name == "icons" ? atlas : nullptr;
        };
        // EXPECT is used because the ASSERT macros cannot return from a function with a result.
        // The caller has to check for null before going on.
        EXPECT_TRUE(TemplateCodec::decode(AssetEncode::Template(roots), nullptr, resolve, out, &why)) << why;
        return out.empty() ? nullptr : out.front();
    }
    // An interface object: a rect transform first.
    static TemplateNode Node(const char* name) {
        TemplateNode n;
        n.name = name;
        n.components.push_back({"RectTransform", {Vec("sizeDelta", {100, 100})}});
        return n;
    }
};

// Good and bad settings are mixed on purpose. Each bad one must give a warning and leave its field
// at the default or unset, while the other settings of the same component are still read. The
// values are then checked on a copy, which shows that they survive copying too.
TEST_F(UiVisualTemplateTest, ComponentsReadTheirSettingsAndReferences) {
    // Panel (0) > Bar (1), Label (2), Camera (3), Button (4), Icon (5).
    TemplateNode panel = Node("Panel");
    TemplateNode bar = Node("Bar");
    bar.components.push_back({"Image", {Str("imageType", "Filled")}});
    // startColor has three numbers and no alpha. It is expected to read as opaque, with alpha 1.
    bar.components.push_back({"ImageColorExt",
                              {Flag("isEnable", true), Vec("startColor", {1, 0, 0}), Num("startScale", 0.2f),
                               Vec("color", {0, 0, 1, 1})}});
    // 9 is not a known flip type, so the component stays at Horizontal.
    bar.components.push_back({"UIFlip", {Int("m_FlipType", 9)}});
    bar.components.push_back({"Slider", {Num("maxValue", 10)}});
    // Node 2 is Label, which has a Text. Node 4 is Button, which has none, so valueText is
    // reported.
    bar.components.push_back({"SlideText", {Ref("numText", 2), Ref("valueText", 4)}});
    TemplateNode label = Node("Label");
    label.components.push_back({"Text", {}});
    TemplateNode cam = Node("Camera");
    cam.components.push_back({"Camera", {}});
    cam.components.push_back({"FishEyeFilter", {}});
    TemplateNode button = Node("Button");
    button.components.push_back(
        {"CircleImage", {Int("segements", 12), Num("showPercent", 0.5f), Flag("accurateRaycast", true)}});
    // hover has the three numbers it needs. pressed has two, so it is reported and keeps its
    // default of 1.05 on each axis.
    button.components.push_back(
        {"UIButtonScale", {Vec("hover", {1.2f, 1.2f, 1.2f}), Vec("pressed", {2, 2})}});
    button.components.push_back({"UIButtonPress", {Refs("onObj", {5}), Refs("offObj", {2})}});
    // The three button lists are matched by index and become one buttonImageList. Here entry 0
    // joins the image of node 5 with the sprites "up" and "down". "nope" is not in the atlas, so
    // normalSprite is reported.
    button.components.push_back(
        {"UIGraphicColor",
         {Refs("graphList", {2, 1}), Asset("atlas", "icons"), Str("pressedSprite", "down"),
          Str("normalSprite", "nope"), Refs("buttonImages", {5}), Strings("buttonNormalSprites", {"up"}),
          Strings("buttonPressedSprites", {"down"})}});
    button.components.push_back({"UISoundEvent", {Str("_eventname", "event:/ui/ok")}});
    button.components.push_back({"EventListener", {Flag("sendMessageToChild", true)}});
    button.components.push_back(
        {"TweenMatValue",
         {Str("matkey", "_Glow"), Num("from", 0), Num("to", 2), Num("duration", 3), Flag("enabled", false)}});
    TemplateNode icon = Node("Icon");
    icon.components.push_back({"AtlasImage", {Asset("atlas", "icons"), Str("sprite", "up")}});
    // "gone" is not in the atlas and is dropped with a warning. The animation is left with two
    // frames, f0 and f1.
    icon.components.push_back(
        {"SpriteAnimation",
         {Asset("atlas", "icons"), Strings("mSpriteNames", {"f0", "gone", "f1"}), Int("mFPS", 12)}});
    // A reference names an object, and the field's type picks the component on it. Node 3 serves
    // as a FishEyeFilter here and as a Camera for UIRenderImage below. Node 0 shows that a child
    // can also refer up to its root.
    icon.components.push_back({"FishImage", {Vec("realSize", {40, 30}), Ref("rectTrs", 0), Ref("fe", 3)}});
    panel.components.push_back({"RawImage", {}});
    panel.components.push_back({"UIRenderImage", {Int("width", 128), Int("height", 64), Ref("camera", 3)}});
    // This order fixes the numbers used by Ref and Refs above: the panel is 0 and the children
    // count from 1. Reordering them means renumbering the references. The nodes are copied here,
    // so their components must be complete by this point.
    for (TemplateNode* n : {&bar, &label, &cam, &button, &icon}) panel.children.push_back(*n);

    SceneObject* tpl = Decode({panel});
    ASSERT_TRUE(tpl);
    EXPECT_TRUE(log.contains(LogType::Warning, "UIFlip m_FlipType 9 is unknown"));
    EXPECT_TRUE(log.contains(LogType::Warning, "UIButtonScale pressed needs 3 numbers"));
    EXPECT_TRUE(log.contains(LogType::Warning, "UIGraphicColor normalSprite \"nope\""));
    EXPECT_TRUE(log.contains(LogType::Warning, "SpriteAnimation frame \"gone\""));
    EXPECT_TRUE(log.contains(LogType::Warning, "SlideText valueText names an object without one"));

    // The checks from here on use the copy. Comparing pointers with the copy's own children shows
    // that references were moved over and do not still point into the template.
    SceneObject* copy = SceneObject::copy(tpl, canvas->transform());
    // A missing child is recorded as a failure and the copy's root is returned in its place, so
    // the caller never gets null. Need then throws if the root lacks the wanted component.
    auto child = [&](const char* n) {
        Transform* t = copy->transform()->childByName(n);
        EXPECT_NE(t, nullptr) << n;
        return t ? t->sceneObject() : copy;
    };
    auto* ramp = Need<ImageColorExt>(child("Bar"));
    ASSERT_TRUE(ramp);
    EXPECT_TRUE(ramp->isEnable);
    EXPECT_EQ(ramp->startColor, (Color{1, 0, 0, 1}));
    EXPECT_FLOAT_EQ(ramp->startScale, 0.2f);
    EXPECT_EQ(Need<UIFlip>(child("Bar"))->FlipType(), EFlipType::Horizontal);
    EXPECT_EQ(Need<SlideText>(child("Bar"))->numText.get(), Need<Text>(child("Label")));
    EXPECT_EQ(Need<Text>(child("Label"))->text(), "0");  // shown when the copy was created

    SceneObject* b = child("Button");
    auto* circle = Need<CircleImage>(b);
    EXPECT_EQ(circle->segements, 12);
    EXPECT_TRUE(circle->accurateRaycast);
    EXPECT_EQ(Need<UIButtonScale>(b)->hover, (Vector3{1.2f, 1.2f, 1.2f}));
    EXPECT_EQ(Need<UIButtonScale>(b)->pressed, (Vector3{1.05f, 1.05f, 1.05f}));
    // The size is asserted first, because the next line would read past the end of an empty list.
    ASSERT_EQ(Need<UIButtonPress>(b)->onObj.size(), 1u);
    EXPECT_EQ(Need<UIButtonPress>(b)->onObj[0].get(), child("Icon"));  // remapped into the copy
    auto* gc = Need<UIGraphicColor>(b);
    ASSERT_EQ(gc->graphList.size(), 2u);
    // Label is listed before Bar in the template, and the list keeps that order.
    EXPECT_EQ(gc->graphList[0].get(), Need<Text>(child("Label")));
    EXPECT_EQ(NameOf(gc->pressedSprite.get()), "down");
    ASSERT_EQ(gc->buttonImageList.size(), 1u);
    EXPECT_EQ(gc->buttonImageList[0].buttonImage.get(), Need<AtlasImage>(child("Icon")));
    EXPECT_EQ(NameOf(gc->buttonImageList[0].pressedSprite.get()), "down");
    EXPECT_EQ(Need<UISoundEvent>(b)->_eventname, "event:/ui/ok");
    EXPECT_TRUE(Need<EventListener>(b)->sendMessageToChild);
    auto* tween = Need<TweenMatValue>(b);
    EXPECT_EQ(tween->matkey, "_Glow");
    EXPECT_FLOAT_EQ(tween->to, 2.0f);
    EXPECT_FLOAT_EQ(tween->duration(), 3.0f);
    EXPECT_FALSE(tween->enabled());

    SceneObject* icon2 = child("Icon");
    // Assets are shared, unlike objects of the template: the copy points at the same atlas that
    // the resolver returned.
    EXPECT_EQ(Need<AtlasImage>(icon2)->spriteAtlas.get(), atlas);
    EXPECT_EQ(NameOf(Need<AtlasImage>(icon2)->sprite()), "up");
    EXPECT_EQ(Need<SpriteAnimation>(icon2)->frames(), 2);
    EXPECT_EQ(Need<SpriteAnimation>(icon2)->framesPerSecond(), 12);
    auto* fish = Need<FishImage>(icon2);
    EXPECT_EQ(fish->realSize, (Vector2{40, 30}));
    // The reference to node 0 must lead to the root of this copy, not to the root of the template.
    EXPECT_EQ(fish->rectTrs.get(), Rt(copy));
    EXPECT_EQ(fish->fe.get(), Need<FishEyeFilter>(child("Camera")));
    auto* render = Need<UIRenderImage>(copy);
    EXPECT_EQ(render->camera.get(), Need<Camera>(child("Camera")));
    // The copy took its own texture; the template, never woken, took none.
    ASSERT_NE(render->renderTexture.get(), nullptr);
    EXPECT_EQ(render->renderTexture.get()->width(), 128);
    EXPECT_EQ(Need<UIRenderImage>(tpl)->renderTexture.get(), nullptr);
}

// Creates each type from an empty property bag and a default context, so every factory listed here
// has to work with no settings at all.
TEST_F(UiVisualTemplateTest, EveryTypeIsRegistered) {
    // These strings are lookup keys. Their spelling, odd as some of it is, must match the
    // registered name and the component's own typeName exactly.
    for (const char* type : {"ImageColorExt",
                             "UIFlip",
                             "UICircle",
                             "CircleImage",
                             "UIPolygon",
                             "PolygonImage",
                             "CanvasRaycastFilter",
                             "UICanvasRaycastFilter",
                             "FishImage",
                             "CustomCollideerImage",
                             "UIButtonBlink",
                             "UIButtonPress",
                             "UIButtonScale",
                             "UIButtonSelect",
                             "UIButtonState",
                             "UIGraphicColor",
                             "UISoundEvent",
                             "UIRankChangeEvent",
                             "UIRenderImage",
                             "FishEyeRawImage",
                             "UICameraSplite",
                             "UIImage",
                             "UIRawImage",
                             "AtlasImage",
                             "Animation_Gray_Image",
                             "SpriteAnimation",
                             "SlideText",
                             "ExtendSlider",
                             "UIDragScrollRect",
                             "ReceiveEventsInstead",
                             "UIBaehaviour",
                             "FPSCounterTool",
                             "PlayerMovie",
                             "TweenMatValue",
                             "TweenProgress",
                             "EventListener",
                             "VideoPlayer"}) {
        // Adds the type to any failure message, since all the types share the same assertions.
        SCOPED_TRACE(type);
        const ComponentTypes::Factory* f = ComponentTypes::find(type);
        // This ends the whole test at the first type that is not found, so the types after it are
        // not checked in that run.
        ASSERT_NE(f, nullptr);
        TemplateContext ctx;
        std::unique_ptr<Component> c = (*f)(PropertyBag{}, ctx);
        ASSERT_NE(c, nullptr);
        EXPECT_EQ(c->typeName(), type);
    }
}

}  // namespace
