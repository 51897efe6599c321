// Toggle groups built from a template, and the toggle decorations, driven by taps.
#include "engine/SpriteAtlas.h"
#include "engine/Text.h"
#include "engine/Texture.h"
#include "engine/Toggle.h"
#include "kits/uitween/Tweeners.h"
#include "tests/ui/UiFixture.h"
#include "ui/UIElementContainer.h"
#include "ui/UIToggleParent.h"
#include "ui/UIToggleSwap.h"
#include "ui/UIToggleTextColor.h"
#include "ui/UIToggleVisible.h"

namespace {

// Fixture for the toggle group tests: an inactive template (toggle, element container, alpha
// tweener) and an inactive group set to make three copies of it. SetUp leaves the group switched
// off, so a test can still change its fields; Build then switches it on, which makes the copies,
// and places them for tapping. The helpers read the copies back through the group, so they need
// Build to have run. Taps go through the event system at Centre(i), and Sounds() tells what those
// taps played.
class ToggleGroupTest : public UiTest {
protected:
    SceneObject* group = nullptr;
    SceneObject* tmpl = nullptr;
    UIToggleParent* parent = nullptr;
    // The click sounds the audio system started: (event, volume).
    std::vector<std::pair<std::string, float>> Sounds() {
        std::vector<std::pair<std::string, float>> out;
        for (const std::string& p : PlayedSounds()) {
            // The volume follows the last '@', so searching from the end keeps any earlier '@' in
            // the path.
            const size_t at = p.rfind('@');
            out.emplace_back(p.substr(0, at), std::stof(p.substr(at + 1)));
        }
        return out;
    }

    void SetUp() override {
        // The base set-up comes first because the template and the group are built under its
        // canvas.
        UiTest::SetUp();
        tmpl = Box("ToggleTemplate", canvas, 0, 0, 100, 50);
        auto* toggle = tmpl->add<Toggle>();
        auto* container = tmpl->add<Saroq::UIElementContainer>();
        // The group reaches toggles and tweeners through the container's lists, so both components
        // must be entered here as well as added to the object.
        container->_toggleList.emplace_back(toggle);
        auto* fade = tmpl->add<AlphaTweener>();
        container->_tweenerList.emplace_back(fade);
        tmpl->setActive(false);
        group = RectTransform::createObject("Group", canvas->transform());
        Rt(group)->setAnchors(Vector2{0, 0}, Vector2{0, 0});
        Rt(group)->setPivot(Vector2{0, 0});
        // Switched off before the component is added: the group makes its copies when it becomes
        // active, and by then toggleNum and toggleTemplate must be set.
        group->setActive(false);
        parent = group->add<UIToggleParent>();
        parent->toggleNum = 3;
        parent->toggleTemplate = WeakRef<Transform>(tmpl->transform());
    }
    void Build() {
        group->setActive(true);
        // The copies stand where the template stood; spread them out to tap them.
        for (int i = 0; i < 3; ++i)
            Rt(parent->ToggleObjList()[static_cast<size_t>(i)].get())
                ->setAnchoredPosition(Vector2{100.0f + 200 * i, 100});
        // Runs a frame with the copies at their new places before a test taps them.
        Frame();
    }
    // Toggle of copy i, read from that copy's own container. Neither index is checked, so i must
    // be 0 to 2 after Build, with a template that lists a toggle.
    Toggle* At(int i) const { return parent->GetContainer()[static_cast<size_t>(i)]->_toggleList[0].get(); }
    // Matches the placing in Build: copy 1 has its corner at (300, 100) and is 100 x 50, so its
    // centre is (350, 125). Change both together.
    static Vector2 Centre(int i) { return Vector2{150.0f + 200 * i, 125}; }
    std::vector<bool> States() const { return {At(0)->isOn(), At(1)->isOn(), At(2)->isOn()}; }
};

TEST_F(ToggleGroupTest, CopiesAreNamedAndTheirTweensStaggered) {
    parent->isPlayTween = true;
    parent->tweenStart = 0.2f;
    parent->tweenDuration = 0.1f;
    Build();
    std::vector<std::string> names;
    for (const auto& o : parent->ToggleObjList()) names.push_back(o.get()->name());
    EXPECT_EQ(names, (std::vector<std::string>{"Toggle_0", "Toggle_1", "Toggle_2"}));
    const auto tweens = parent->GetTweenList();
    ASSERT_EQ(tweens.size(), 3u);
    for (int i = 0; i < 3; ++i) {
        // Each copy starts one duration after the one before it: 0.2, 0.3 and 0.4 s, so one tween
        // ends as the next begins.
        EXPECT_FLOAT_EQ(tweens[static_cast<size_t>(i)][0]->delay(), 0.2f + 0.1f * i);
        EXPECT_FLOAT_EQ(tweens[static_cast<size_t>(i)][0]->duration(), 0.1f);
    }
    EXPECT_EQ(parent->firstToggle(), At(0));
    // The copies are made from the template without switching the template itself on.
    EXPECT_FALSE(tmpl->activeSelf());
    // Without the stagger the group keeps no tween lists.
    parent->isPlayTween = false;
    // The flag was cleared after the lists had been read above, so the getter heeds its present
    // value and not just the one at build time.
    EXPECT_TRUE(parent->GetTweenList().empty());
}

// Follows one group through first selection, change, repeated tap and volume change. Sounds pile
// up, so the checks look at the count first and then at the newest entry.
TEST_F(ToggleGroupTest, OneStaysCurrentAndMovesSoundAtTheClickVolume) {
    Build();
    Tap(0, Centre(0));
    EXPECT_EQ(States(), (std::vector<bool>{true, false, false}));
    EXPECT_TRUE(Sounds().empty());  // the first selection only arms the sound
    Tap(0, Centre(2));
    EXPECT_EQ(States(), (std::vector<bool>{false, false, true}));
    // Fatal on a wrong count, because the next lines index the list.
    ASSERT_EQ(Sounds().size(), 1u);
    EXPECT_EQ(Sounds()[0].first, "event:/re_ui/ui_click_3");
    EXPECT_FLOAT_EQ(Sounds()[0].second, 0.25f);
    // The current toggle cannot be switched off by a tap, and that tap is silent.
    Tap(0, Centre(2));
    EXPECT_EQ(States(), (std::vector<bool>{false, false, true}));
    EXPECT_EQ(Sounds().size(), 1u);
    EXPECT_EQ(parent->curToggleType(), 2);
    // The click volume is a percentage: 80 gives an event volume of 0.8. It is set after the group
    // was built, so the group must pick it up at the next click.
    Saroq::SoundManager::Instance()->SetClickVolume(80);
    Tap(0, Centre(1));
    ASSERT_EQ(Sounds().size(), 2u);
    EXPECT_FLOAT_EQ(Sounds()[1].second, 0.8f);
}

TEST_F(ToggleGroupTest, TweenStartSelectsSilentlyWhenTheTweensFinish) {
    parent->isPlayTween = true;
    parent->tweenStart = 0.2f;
    parent->tweenDuration = 0.1f;
    Build();
    // The current index changes at once while the toggles stay off; the visible selection waits
    // for the tweens.
    parent->SetTweenStart(2);
    EXPECT_EQ(parent->curToggleType(), 2);
    EXPECT_EQ(States(), (std::vector<bool>{false, false, false}));
    // The last copy's tween ends at 0.2 + 0.1 * 2 + 0.1 = 0.5 s, so these frames have to cover at
    // least that much time.
    for (int i = 0; i < 30; ++i) Frame();
    EXPECT_EQ(States(), (std::vector<bool>{false, false, true}));
    EXPECT_TRUE(Sounds().empty());
    Tap(0, Centre(0));
    EXPECT_EQ(States(), (std::vector<bool>{true, false, false}));
    // The silent selection counted as the first one, so this tap already sounds.
    EXPECT_EQ(Sounds().size(), 1u);

    // Without a current toggle the finished tweens select the first one.
    parent->SetTweenStart();
    EXPECT_EQ(parent->curToggleType(), -1);
    // The tweens have run to their end, so they are rewound and played again by hand; finishing a
    // second time is what triggers the selection.
    for (const auto& list : parent->GetTweenList()) list[0]->resetToBeginning(), list[0]->playForward();
    for (int i = 0; i < 30; ++i) Frame();
    EXPECT_EQ(States(), (std::vector<bool>{true, false, false}));

    // A fake open shows the current one off and keeps it current.
    parent->SetTweenFakeOpen();
    // The shown state and the current index part here: toggle 0 looks off although curToggleType()
    // still names it.
    EXPECT_FALSE(At(0)->isOn());
    EXPECT_EQ(parent->curToggleType(), 0);
}

TEST_F(ToggleGroupTest, AnEmptyEventSilencesTheGroupAndCopiesWithoutContainersTakeNoPart) {
    // Cleared before Build, so the group never runs with its default click sound.
    parent->_eventname.clear();
    Build();
    Tap(0, Centre(0));
    // The second tap is the telling one: with an event name set, a change after the first
    // selection would sound.
    Tap(0, Centre(1));
    EXPECT_TRUE(Sounds().empty());

    // This template has no UIElementContainer. Both copies are still made, but the container list
    // stays empty, and with it the first toggle is null.
    SceneObject* bare = Box("Bare", canvas, 0, 0, 10, 10);
    bare->setActive(false);
    SceneObject* g2 = RectTransform::createObject("Group2", canvas->transform());
    g2->setActive(false);
    auto* p2 = g2->add<UIToggleParent>();
    p2->toggleNum = 2;
    p2->toggleTemplate = WeakRef<Transform>(bare->transform());
    g2->setActive(true);
    EXPECT_EQ(p2->ToggleObjList().size(), 2u);
    EXPECT_TRUE(p2->GetContainer().empty());
    EXPECT_EQ(p2->firstToggle(), nullptr);
    p2->SetTweenStart(1);  // no such toggle: nothing
    EXPECT_EQ(p2->curToggleType(), -1);

    // A template that holds the group would copy the group along without end: refused.
    SceneObject* g3 = RectTransform::createObject("Group3", canvas->transform());
    g3->setActive(false);
    auto* p3 = g3->add<UIToggleParent>();
    p3->toggleNum = 2;
    // The group names its own transform as template, the shortest form of a template that contains
    // the group.
    p3->toggleTemplate = WeakRef<Transform>(g3->transform());
    g3->setActive(true);
    EXPECT_TRUE(p3->ToggleObjList().empty());
    EXPECT_TRUE(log.contains(LogType::Error, "the toggle template holds the group itself"));
}

// Fixture for components that change the look of other objects when a toggle changes. It owns a
// texture and an atlas with an "on" and an "off" sprite; the tests assign these to decorations on
// inactive objects, activate them to see the starting look, then tap the toggle to see the other
// one.
class ToggleDecorationTest : public UiTest {
protected:
    Texture2D* texture = nullptr;
    SpriteAtlas* atlas = nullptr;
    Sprite* onSprite = nullptr;
    Sprite* offSprite = nullptr;
    void SetUp() override {
        UiTest::SetUp();
        texture = new Texture2D("atlas", 64, 64);
        atlas = new SpriteAtlas("icons", "icons");
        // The sprites take the left and right 32 pixels of the texture's lower half. The type is
        // written ::Rect because UiTest has a static method named Rect that hides it.
        onSprite = atlas->addSprite("on", texture, ::Rect(0, 0, 32, 32), {0.5f, 0.5f});
        offSprite = atlas->addSprite("off", texture, ::Rect(32, 0, 32, 32), {0.5f, 0.5f});
    }
    void TearDown() override {
        // The atlas goes before the texture its sprites were cut from.
        Object::destroyImmediate(atlas);
        Object::destroyImmediate(texture);
        UiTest::TearDown();
    }
};

TEST_F(ToggleDecorationTest, SwapShowsSpritesColoursAndHidesAnImageWithoutAnOffSprite) {
    SceneObject* t = Box("Toggle", canvas, 100, 100, 100, 50);
    auto* toggle = t->add<Toggle>();
    SceneObject* a = Box("A", t, 0, 0, 10, 10);
    SceneObject* b = Box("B", t, 20, 0, 10, 10);
    SceneObject* holder = RectTransform::createObject("Swap", t->transform());
    // The swap sits on an inactive child, so its toggle, colours and lists are complete before it
    // first applies them.
    holder->setActive(false);
    auto* swap = holder->add<UIToggleSwap>();
    swap->toggle = WeakRef<Toggle>(toggle);
    swap->onColor = Color{1, 0, 0, 1};
    swap->offColor = Color{0, 0, 1, 1};
    swap->graphList.emplace_back(t->get<Image>());
    swap->toggleImageList.push_back(
        {WeakRef<Image>(a->get<Image>()), WeakRef<Sprite>(onSprite), WeakRef<Sprite>(offSprite)});
    // No off sprite for B: in the off state its whole object is deactivated rather than shown with
    // an empty image.
    swap->toggleImageList.push_back({WeakRef<Image>(b->get<Image>()), WeakRef<Sprite>(onSprite), nullptr});
    holder->setActive(true);
    // The toggle has not changed yet, so this off look comes from activation alone.
    EXPECT_EQ(a->get<Image>()->sprite(), offSprite);
    EXPECT_FALSE(b->activeSelf());
    EXPECT_EQ(t->get<Image>()->color(), (Color{0, 0, 1, 1}));
    // Centre of the toggle's 100 x 50 box at (100, 100), clear of the small images A and B near
    // its corner.
    Tap(0, Vector2{150, 125});
    EXPECT_TRUE(toggle->isOn());
    EXPECT_EQ(a->get<Image>()->sprite(), onSprite);
    // Turning on must reactivate the object as well as set its sprite.
    EXPECT_TRUE(b->activeSelf());
    EXPECT_EQ(b->get<Image>()->sprite(), onSprite);
    EXPECT_EQ(t->get<Image>()->color(), (Color{1, 0, 0, 1}));
}

TEST_F(ToggleDecorationTest, TextColourAndVisibilityFollowTheToggle) {
    SceneObject* t = Box("Toggle", canvas, 100, 100, 100, 50);
    auto* toggle = t->add<Toggle>();
    SceneObject* label = RectTransform::createObject("Label", t->transform());
    auto* text = label->add<Text>();
    SceneObject* icon = Box("Icon", t, 0, 0, 5, 5);
    SceneObject* shown = Box("Shown", t, 0, 0, 5, 5);
    SceneObject* hidden = Box("Hidden", t, 0, 0, 5, 5);
    // Deactivated while the two decorations are added and filled, so both start with complete
    // settings.
    t->setActive(false);
    auto* colour = t->add<UIToggleTextColor>();
    colour->OnColor = Color{0, 1, 0, 1};
    colour->OffColor = Color{0.5f, 0.5f, 0.5f, 1};
    colour->toggleText = WeakRef<Text>(text);
    colour->colorGraphic.emplace_back(icon->get<Image>());
    auto* vis = t->add<UIToggleVisible>();
    vis->toggle = WeakRef<Toggle>(toggle);
    vis->graphListShow.emplace_back(shown->get<Image>());
    vis->graphListHide.emplace_back(hidden->get<Image>());
    t->setActive(true);
    // No toggle was assigned to the colour component; it found the one on its own object.
    // UIToggleVisible got its toggle explicitly above.
    EXPECT_EQ(colour->myToggle(), toggle);
    EXPECT_EQ(text->color(), (Color{0.5f, 0.5f, 0.5f, 1}));
    EXPECT_EQ(icon->get<Image>()->color(), (Color{1, 1, 1, 1}));  // graphics wait for the first change
    EXPECT_FALSE(shown->activeSelf());
    EXPECT_TRUE(hidden->activeSelf());
    Tap(0, Vector2{150, 125});
    EXPECT_EQ(text->color(), (Color{0, 1, 0, 1}));
    EXPECT_EQ(icon->get<Image>()->color(), (Color{0, 1, 0, 1}));
    EXPECT_TRUE(shown->activeSelf());
    EXPECT_FALSE(hidden->activeSelf());
}

}  // namespace
