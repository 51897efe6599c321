// Button feedback and click sounds driven by real taps, mouse hovers and typing: the blinking fade,
// press-shown objects, hover and press scales, sprite and colour swaps, and the click sounds the
// sound manager is asked to play.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/CanvasGroup.h"
#include "engine/InputField.h"
#include "engine/Selectable.h"
#include "engine/Slider.h"
#include "engine/SpriteAtlas.h"
#include "engine/Text.h"
#include "engine/Toggle.h"
#include "net/CommonManager.h"
#include "platform/SoundManager.h"
#include "tests/ui/UiFixture.h"
#include "ui/UIButtonFeedback.h"
#include "ui/UIGraphicColor.h"
#include "ui/UISoundEvent.h"

namespace {

using Saroq::SoundManager;

// Each test gets its own sheet texture and atlas, so it can make named sprites and then check a
// look by the sprite's name instead of by pointer.
class ButtonFeedbackTest : public UiTest {
protected:
    SpriteAtlas* atlas = nullptr;
    Texture2D* texture = nullptr;
    void SetUp() override {
        UiTest::SetUp();
        texture = Own(new Texture2D("sheet", 256, 256));
        atlas = Own(new SpriteAtlas("sheet", "sheet"));
    }
    void TearDown() override {
        // A test that never used the manager has no instance, hence the question first. Destroying
        // the instance keeps an attack type set by one test from reaching the next, so this has to
        // stay even though only one test here sets it.
        if (CommonManager::HasInstance()) CommonManager::Instance()->Destroy();
        UiTest::TearDown();
    }
    // Every sprite is cut from the same corner of the 256 by 256 sheet, so sprites overlap and
    // differ only in name and size. The size matters where a test checks that an object takes its
    // sprite's native size.
    Sprite* MakeSprite(const char* name, float w, float h) {
        return atlas->addSprite(name, texture, ::Rect{0, 0, w, h}, Vector2{0.5f, 0.5f});
    }
    static Vector3 ScaleOf(SceneObject* o) { return o->transform()->localScale(); }
    static std::vector<std::string> Played() { return PlayedSounds(); }
};

TEST_F(ButtonFeedbackTest, BlinkFadesItsGroupDownAndUpForever) {
    SceneObject* b = Box("blink", canvas, 0, 0, 100, 100);
    b->add<UIButtonBlink>();
    auto* group = b->get<CanvasGroup>();
    ASSERT_NE(group, nullptr);  // added when missing
    EXPECT_FLOAT_EQ(group->alpha(), 1.0f);
    // Half of the 2.5 s fade. The alpha is only bounded here, which leaves the easing curve open;
    // the exact values are checked at the ends, 0 after 2.5 s, 1 after 5 s and 0 again after 7.5
    // s.
    Frame(1.25f);
    EXPECT_GT(group->alpha(), 0.0f);
    EXPECT_LT(group->alpha(), 1.0f);
    Frame(1.25f);
    EXPECT_FLOAT_EQ(group->alpha(), 0.0f);
    Frame(2.5f);
    EXPECT_FLOAT_EQ(group->alpha(), 1.0f);
    Frame(2.5f);
    EXPECT_FLOAT_EQ(group->alpha(), 0.0f);  // still going
    Object::destroy(b);
    Frame();
    // Nothing is asserted after this. The check is that a whole further fade length can pass
    // without the sequence touching the destroyed group.
    Frame(2.5f);  // the sequence went with its object
}

TEST_F(ButtonFeedbackTest, PressShowsAndHidesItsObjectsWhileHeld) {
    SceneObject* b = Box("press", canvas, 0, 0, 100, 100);
    SceneObject* on = Rect("on", b, 0, 0, 10, 10);
    SceneObject* off = Rect("off", b, 0, 0, 10, 10);
    auto* p = b->add<UIButtonPress>();
    p->onObj = {on};
    p->offObj = {off, nullptr};  // a missing entry is skipped
    // The lists were filled after the component was added, so the release is called by hand to
    // bring both objects to the released state. The temporary event lives until the end of the
    // statement, which covers the call.
    p->onPointerUp(*std::make_unique<PointerEventData>(nullptr));
    EXPECT_FALSE(on->activeSelf());
    EXPECT_TRUE(off->activeSelf());
    Input::beginTouch(0, Vector2{50, 50});
    // A touch is injected first and handled by the frame that follows, so each change of touch
    // needs its own frame before the checks.
    Frame();
    EXPECT_TRUE(on->activeSelf());
    EXPECT_FALSE(off->activeSelf());
    Input::endTouch(0);
    Frame();
    EXPECT_FALSE(on->activeSelf());
    EXPECT_TRUE(off->activeSelf());
}

TEST_F(ButtonFeedbackTest, PressBuiltUnderAnActiveObjectStartsReleased) {
    SceneObject* b = Box("press", canvas, 0, 0, 100, 100);
    SceneObject* on = Rect("on", b, 0, 0, 10, 10);
    // Switching the object off first holds back the component's start until the list is filled.
    // The check that "on" is still active just before the reactivation shows that nothing ran in
    // between.
    b->setActive(false);
    auto* p = b->add<UIButtonPress>();
    p->onObj = {on};
    EXPECT_TRUE(on->activeSelf());
    b->setActive(true);  // created now: the released state
    EXPECT_FALSE(on->activeSelf());
}

TEST_F(ButtonFeedbackTest, ScaleHoversPressesAndReturnsToHoverOrItsOwnScale) {
    SceneObject* b = Box("btn", canvas, 0, 0, 100, 100);
    b->add<UIButtonScale>();
    // The three scales all differ, with pressed lying between rest and hover, so an exact
    // comparison tells which state the button ended in.
    const Vector3 hover{1.1f, 1.1f, 1.1f}, pressed{1.05f, 1.05f, 1.05f}, rest{1, 1, 1};
    MouseTo(Vector2{50, 50});
    // Enough frames for the scale change to finish. The comparisons are exact, so a shorter wait
    // could catch a value on its way, such as one between 1 and 1.1.
    Frames(15);
    EXPECT_EQ(ScaleOf(b), hover);
    MouseButton(true);
    Frames(15);
    EXPECT_EQ(ScaleOf(b), pressed);
    MouseButton(false);
    Frames(15);
    EXPECT_EQ(ScaleOf(b), hover);  // released inside: back to hover, not the rest scale

    MouseButton(true);
    Frames(15);
    // The button is still held while the pointer leaves, so the release finds no hover to return
    // to and the scale ends at 1 instead of 1.1.
    MouseTo(Vector2{500, 500});  // leave, then release outside
    MouseButton(false);
    Frames(15);
    EXPECT_EQ(ScaleOf(b), rest);
}

TEST_F(ButtonFeedbackTest, AnAttackButtonScalesOnPressOnlyWhileTheSwitchIsOn) {
    // Apart from the manager's switch, the object's name is the only difference from the setup of
    // the plain scale test, so keep it when changing this one.
    SceneObject* b = Box("attack", canvas, 0, 0, 100, 100);
    b->add<UIButtonScale>();
    const Vector3 hover{1.1f, 1.1f, 1.1f}, pressed{1.05f, 1.05f, 1.05f};
    CommonManager::Instance()->SetAttackType(false);
    MouseTo(Vector2{50, 50});
    MouseButton(true);
    Frames(15);
    // The button is held down here, yet the scale stays at the hover value of 1.1 because the
    // switch is off.
    EXPECT_EQ(ScaleOf(b), hover);
    MouseButton(false);
    // The same component now reaches 1.05, so the switch is not fixed at the time the component is
    // added. The release comes first so that the next press is a new one.
    CommonManager::Instance()->SetAttackType(true);
    MouseButton(true);
    Frames(15);
    EXPECT_EQ(ScaleOf(b), pressed);
}

TEST_F(ButtonFeedbackTest, SelectSwapsSpritesOnPressReleaseAndExit) {
    SceneObject* b = Box("sel", canvas, 0, 0, 100, 100);
    auto* s = b->add<UIButtonSelect>();
    s->selectedSprite = MakeSprite("selected", 10, 10);
    s->finishSprite = MakeSprite("finish", 10, 10);
    s->unSelectedSprite = MakeSprite("unselected", 10, 10);
    Image* img = b->get<Image>();
    MouseTo(Vector2{50, 50});
    MouseButton(true);
    // Unlike the scales, a sprite swap is not spread over time, so it is checked straight after
    // the input without waiting further frames.
    EXPECT_EQ(img->sprite()->name(), "selected");
    MouseButton(false);
    EXPECT_EQ(img->sprite()->name(), "finish");
    MouseTo(Vector2{500, 500});
    EXPECT_EQ(img->sprite()->name(), "unselected");
}

TEST_F(ButtonFeedbackTest, StateShowsHoverAndPressLooksAndRestoresItsOwn) {
    SceneObject* b = Box("state", canvas, 0, 0, 100, 100);
    Image* img = b->get<Image>();
    // The normal look is in place before the component is added, so it is there to be remembered.
    // The half grey differs from the red tint, which makes the restored colour visible at the end.
    img->setSprite(MakeSprite("normal", 100, 100));
    img->setColor(Color{0.5f, 0.5f, 0.5f, 1});
    SceneObject* hoverGO = Rect("hoverGO", b, 0, 0, 10, 10);
    SceneObject* pressedGO = Rect("pressedGO", b, 0, 0, 10, 10);
    hoverGO->setActive(false);
    pressedGO->setActive(false);
    auto* st = b->add<UIButtonState>();
    // At 120 by 80 this differs from the 100 by 100 box, so the resize to native size on hover can
    // be seen and undone on exit.
    st->hover = MakeSprite("hover", 120, 80);
    st->pressed = MakeSprite("pressed", 90, 90);
    st->hoverGO = hoverGO;
    st->PressedGO = pressedGO;
    st->color = Color{1, 0, 0, 1};
    std::vector<std::string> calls;
    st->HoverAction = [&](bool on) { calls.push_back(on ? "hover+" : "hover-"); };
    st->PressedAction = [&](bool on) { calls.push_back(on ? "press+" : "press-"); };

    MouseTo(Vector2{50, 50});
    EXPECT_EQ(img->sprite()->name(), "hover");
    EXPECT_EQ(img->color(), (Color{1, 0, 0, 1}));
    EXPECT_EQ(Rt(b)->sizeDelta(), (Vector2{120, 80}));  // native size
    EXPECT_TRUE(hoverGO->activeSelf());
    MouseButton(true);
    EXPECT_EQ(img->sprite()->name(), "pressed");
    EXPECT_TRUE(pressedGO->activeSelf());
    MouseButton(false);
    EXPECT_EQ(img->sprite()->name(), "hover");
    EXPECT_FALSE(pressedGO->activeSelf());
    MouseTo(Vector2{1000, 600});
    EXPECT_EQ(img->sprite()->name(), "normal");
    EXPECT_EQ(img->color(), (Color{0.5f, 0.5f, 0.5f, 1}));
    EXPECT_EQ(Rt(b)->sizeDelta(), (Vector2{100, 100}));
    EXPECT_FALSE(hoverGO->activeSelf());
    // The press and release sit inside the hover: letting go over the button brings the hover
    // sprite back without a second "hover+", and "hover-" comes only when the pointer leaves.
    EXPECT_EQ(calls, (std::vector<std::string>{"hover+", "press+", "press-", "hover-"}));
}

TEST_F(ButtonFeedbackTest, StateWithoutAHoverSpriteStillTintsAndResizes) {
    SceneObject* b = Box("state", canvas, 0, 0, 100, 100);
    Image* img = b->get<Image>();
    // The sprite is smaller than its 100 by 100 box. With no hover sprite given, the hover keeps
    // this one and sizes the object to it, 60 by 40.
    img->setSprite(MakeSprite("normal", 60, 40));
    auto* st = b->add<UIButtonState>();
    st->color = Color{0, 1, 0, 1};
    MouseTo(Vector2{50, 50});
    EXPECT_EQ(img->sprite()->name(), "normal");
    EXPECT_EQ(img->color(), (Color{0, 1, 0, 1}));
    EXPECT_EQ(Rt(b)->sizeDelta(), (Vector2{60, 40}));
}

TEST_F(ButtonFeedbackTest, StateNamingAnotherImageRestoresThatImagesLook) {
    SceneObject* icon = Box("icon", canvas, 300, 300, 50, 50);
    Image* iconImg = icon->get<Image>();
    iconImg->setSprite(MakeSprite("icon", 50, 50));
    iconImg->setColor(Color{0, 0, 1, 1});
    SceneObject* b = Box("state", canvas, 0, 0, 100, 100);
    // The component must not start before its image is named, since the look it restores has to be
    // the blue icon's and not that of the button's own image.
    b->setActive(false);
    auto* st = b->add<UIButtonState>();
    st->image = iconImg;  // as a template sets it
    st->color = Color{1, 0, 0, 1};
    st->NativeSize = false;
    b->setActive(true);
    // The pointer is over the button, while the icon lies at 300 to 350, so the icon can change
    // colour only through the component.
    MouseTo(Vector2{50, 50});
    EXPECT_EQ(iconImg->color(), (Color{1, 0, 0, 1}));
    MouseTo(Vector2{1000, 600});
    ASSERT_NE(iconImg->sprite(), nullptr);
    EXPECT_EQ(iconImg->sprite()->name(), "icon");
    EXPECT_EQ(iconImg->color(), (Color{0, 0, 1, 1}));
}

TEST_F(ButtonFeedbackTest, GraphicColourTintsAndSwapsSpritesOnPressAndHover) {
    SceneObject* b = Box("colour", canvas, 0, 0, 100, 100);
    SceneObject* label = Box("label", b, 0, 0, 10, 10);
    SceneObject* face = Box("face", b, 20, 0, 10, 10);
    face->get<Image>()->setSprite(MakeSprite("face", 10, 10));
    SceneObject* icon = Box("icon", b, 40, 0, 10, 10);
    auto* gc = b->add<UIGraphicColor>();
    // The null entry shows that a gap in the list does not stop the tinting.
    gc->graphList = {label->get<Image>(), nullptr};
    gc->imageList = {face->get<Image>()};
    gc->normalColor = Color{1, 1, 1, 1};
    gc->pressedColor = Color{0.5f, 0, 0, 1};
    gc->highlightedColor = Color{0, 0.5f, 0, 1};
    gc->normalSprite = MakeSprite("faceNormal", 10, 10);
    // Each entry holds an image, its released sprite and its pressed sprite, in that order, as the
    // checks after press and release show.
    gc->buttonImageList = {{icon->get<Image>(), MakeSprite("iconUp", 5, 5), MakeSprite("iconDown", 5, 5)}};

    // This point is inside the button but clear of its three children, which all lie within the
    // lowest 10 units.
    MouseTo(Vector2{80, 80});
    EXPECT_EQ(label->get<Image>()->color(), gc->highlightedColor);
    MouseButton(true);
    EXPECT_EQ(label->get<Image>()->color(), gc->pressedColor);
    EXPECT_EQ(face->get<Image>()->sprite(), nullptr);  // no pressed sprite: cleared
    EXPECT_EQ(icon->get<Image>()->sprite()->name(), "iconDown");
    MouseButton(false);
    // The pointer is still over the button, yet the colour goes to normal and not to highlighted.
    // The scale and state components differ here, as they return to their hover look.
    EXPECT_EQ(label->get<Image>()->color(), gc->normalColor);
    EXPECT_EQ(face->get<Image>()->sprite()->name(), "faceNormal");
    EXPECT_EQ(icon->get<Image>()->sprite()->name(), "iconUp");
    MouseTo(Vector2{1000, 600});
    EXPECT_EQ(label->get<Image>()->color(), gc->normalColor);
}

TEST_F(ButtonFeedbackTest, ClickSoundsFollowTheirControlAtTheClickVolume) {
    SceneObject* button = Box("button", canvas, 0, 0, 100, 100);
    button->add<Button>();
    // No event name is set on this one, so the tap below shows the name a new component starts
    // with.
    button->add<UISoundEvent>();
    SceneObject* toggle = Box("toggle", canvas, 200, 0, 100, 100);
    toggle->add<Toggle>();
    toggle->add<UISoundEvent>()->_eventname = "event:/ui/toggle";
    SceneObject* field = Box("field", canvas, 400, 0, 100, 100);
    field->add<InputField>();
    field->add<UISoundEvent>()->_eventname = "event:/ui/type";
    SceneObject* slider = Box("slider", canvas, 600, 0, 100, 100);
    slider->add<Slider>();
    slider->add<UISoundEvent>();  // no listener for other controls

    Tap(0, Vector2{50, 50});
    // An entry is the event's name, an @ and the volume with two decimals.
    EXPECT_EQ(Played(), (std::vector<std::string>{"event:/ui/ui_fight_click@0.25"}));
    Tap(0, Vector2{250, 50});  // on
    Tap(0, Vector2{250, 50});  // off: silent
    Tap(0, Vector2{650, 50});
    EXPECT_EQ(Played().size(), 2u);
    EXPECT_EQ(Played().back(), "event:/ui/toggle@0.25");
    // The tap puts the field into typing mode and makes no sound itself: the count goes from 2 to
    // 4 through the two characters alone.
    Tap(0, Vector2{450, 50});
    for (const char* c : {"a", "b"}) {  // a character a frame, as typed
        Input::typeText(c);
        Frame();
    }
    EXPECT_EQ(Played().size(), 4u);
    EXPECT_EQ(Played().back(), "event:/ui/type@0.25");

    // A volume of 0 does not suppress the request. The sound is still logged, at 0.00, as the
    // fifth entry, and the tap after the name is cleared leaves the count at 5.
    SoundManager::Instance()->SetClickVolume(0);
    Tap(0, Vector2{50, 50});
    EXPECT_EQ(Played().back(), "event:/ui/ui_fight_click@0.00");
    button->get<UISoundEvent>()->_eventname.clear();
    Tap(0, Vector2{50, 50});
    EXPECT_EQ(Played().size(), 5u);
}

TEST_F(ButtonFeedbackTest, ARemovedSoundEventStopsListening) {
    SceneObject* button = Box("button", canvas, 0, 0, 100, 100);
    auto* b = button->add<Button>();
    auto* s = button->add<UISoundEvent>();
    EXPECT_EQ(b->onClick().listenerCount(), 1u);
    // Only the sound component is destroyed. The button stays and can still be tapped, so the
    // empty log at the end shows that the listener went and not the control.
    Object::destroy(s);
    Frame();
    EXPECT_EQ(b->onClick().listenerCount(), 0u);
    Tap(0, Vector2{50, 50});
    EXPECT_TRUE(Played().empty());
}

TEST_F(ButtonFeedbackTest, RankChangeSoundsPlayOnlyValidEntriesWhileSwitchedOn) {
    auto* r = Rect("rank", canvas, 0, 0, 10, 10)->add<UIRankChangeEvent>();
    r->GetRankChangeSoundList() = {"event:/rank/0", "", "event:/rank/2"};
    r->GetLightReflectList() = {"event:/light/0"};
    // Of these, -1 and 3 lie outside the three entries and index 1 is skipped as well, which
    // leaves the sounds of 0 and 2.
    for (int i : {-1, 0, 1, 2, 3}) r->PlayRankChangeSound(i);
    r->PlayLightReflectSound(0);
    r->PlayLightReflectSound(1);
    r->SetIsPlayRankChangeSound(false);
    // Index 0 played before, so its silence now comes from the switch. The light sounds have a
    // switch of their own, tested the same way below.
    r->PlayRankChangeSound(0);
    r->SetIsPlayLightReflectSound(false);
    r->PlayLightReflectSound(0);
    EXPECT_EQ(Played(),
              (std::vector<std::string>{"event:/rank/0@0.25", "event:/rank/2@0.25", "event:/light/0@0.25"}));
}

}  // namespace
