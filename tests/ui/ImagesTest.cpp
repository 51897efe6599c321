// Self-hiding, atlas and gray images and the frame animation, stepped through real frames.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/Material.h"
#include "engine/RenderTexture.h"
#include "engine/Shader.h"
#include "engine/SpriteAtlas.h"
#include "engine/Text.h"
#include "tests/ui/UiFixture.h"
#include "ui/Animation_Gray_Image.h"
#include "ui/AtlasImage.h"
#include "ui/SpriteAnimation.h"
#include "ui/UIImage.h"

namespace {

// Checks images that hide while they have nothing to show, images that pick sprites by name, gray
// images that drive a material, and sprite animation. Components whose state is set up on waking
// are built through Woken, which configures them while inactive. The others are stepped with
// Frame, because material writes and animation steps happen as frames pass. One atlas and one
// texture serve all the sprites of a test, and the animation fixture adds five sprites on top.
const Color kClear{0, 0, 0, 0};
const Color kWhite{1, 1, 1, 1};

class ImagesTest : public UiTest {
protected:
    SpriteAtlas* atlas = nullptr;
    Texture2D* texture = nullptr;
    void SetUp() override {
        UiTest::SetUp();
        texture = Own(new Texture2D("sheet", 256, 256));
        atlas = Own(new SpriteAtlas("icons", "icons"));
    }
    // Sprites share the sheet's corner and differ just by name and size, which is what the tests
    // compare. The texture and the atlas must exist first.
    Sprite* MakeSprite(const std::string& name, float w = 10, float h = 10) {
        return atlas->addSprite(name, texture, ::Rect{0, 0, w, h}, Vector2{0.5f, 0.5f});
    }
    // A graphic T on an inactive object, set up by fn, then woken (created) as a template is.
    template <class T, class Fn>
    T* Woken(Fn fn) {
        SceneObject* o = Rect("img", canvas, 0, 0, 100, 100);
        // Adding the component to an active object would wake it before fn has set its values.
        o->setActive(false);
        T* t = o->add<T>();
        fn(*t);
        // Waking happens here, so the component reads the colour and sprite that fn left.
        o->setActive(true);
        return t;
    }
};

// The template colour is kept as a backup on waking. Losing the sprite makes the colour clear, and
// a new sprite brings the backup back, half alpha included.
TEST_F(ImagesTest, SelfHidingImageRestoresItsTemplateColourOnceItHasASprite) {
    const Color half{1, 0, 0, 0.5f};
    Sprite* s = MakeSprite("a");
    UIImage* img = Woken<UIImage>([&](UIImage& i) {
        i.setColor(half);
        i.setSprite(s);
    });
    EXPECT_EQ(img->color(), half);
    img->set_sprite(nullptr);
    EXPECT_EQ(img->color(), kClear);
    EXPECT_EQ(img->BackupColor, half);
    img->set_sprite(s);
    EXPECT_EQ(img->color(), half);
    img->set_color(Color{0, 1, 0, 1});  // the backup stays
    EXPECT_EQ(img->BackupColor, half);
    EXPECT_EQ(img->_sprite(), s);
}

// Restoring a clear template colour would leave the image invisible even with a sprite, so white
// takes its place.
TEST_F(ImagesTest, SelfHidingImageWithATransparentTemplateShowsWhite) {
    UIImage* img = Woken<UIImage>([](UIImage& i) { i.setColor(kClear); });
    EXPECT_EQ(img->color(), kClear);  // no sprite yet
    img->set_sprite(MakeSprite("a"));
    EXPECT_EQ(img->color(), kWhite);
}

TEST_F(ImagesTest, SelfHidingRawImageCountsPlainAndRenderTextures) {
    // A backup chosen before waking survives it and is the colour shown once a texture arrives.
    UIRawImage* raw = Woken<UIRawImage>([](UIRawImage& r) { r.BackupColor = Color{0, 0, 1, 1}; });
    EXPECT_EQ(raw->color(), kClear);
    raw->set_texture(texture);
    EXPECT_EQ(raw->color(), (Color{0, 0, 1, 1}));
    raw->set_texture(nullptr);
    EXPECT_EQ(raw->color(), kClear);
    RenderTexture* rt = Own(new RenderTexture("rt", 8, 8));
    raw->setRenderTexture(rt);
    // Works the colour out again after the render texture was assigned through its own setter.
    raw->JudgeTexture();
    EXPECT_EQ(raw->color(), (Color{0, 0, 1, 1}));
    // The plain texture is still null, so it is the render texture alone that makes the image
    // visible.
    EXPECT_EQ(raw->_texture(), nullptr);
}

// The second text is a child of the first, so the change has to go deeper than direct children.
// The differing colours would reveal a whole colour copied down instead of the alpha alone.
TEST_F(ImagesTest, ChildrenAlphaReachesTheWholeSubtreeKeepingColours) {
    UIRawImage* raw = Woken<UIRawImage>([](UIRawImage&) {});
    raw->setColor(Color{0.2f, 0.4f, 0.6f, 1});
    SceneObject* a = Rect("a", raw->sceneObject(), 0, 0, 10, 10);
    a->add<Text>()->setColor(Color{1, 0, 0, 1});
    SceneObject* b = Rect("b", a, 0, 0, 10, 10);
    b->add<Text>()->setColor(Color{0, 1, 0, 1});
    b->setActive(false);  // inactive ones too
    raw->UpdateChildrenAlpha(0.3f);
    EXPECT_EQ(raw->color(), (Color{0.2f, 0.4f, 0.6f, 0.3f}));
    EXPECT_EQ(a->get<Text>()->color(), (Color{1, 0, 0, 0.3f}));
    EXPECT_EQ(b->get<Text>()->color(), (Color{0, 1, 0, 0.3f}));
}

// SetSprite answers true just when the shown sprite changes; having no atlas, repeating the
// current name or asking for an unknown one gives false.
TEST_F(ImagesTest, AtlasImagePicksSpritesByName) {
    Sprite* star = MakeSprite("star");
    MakeSprite("moon");
    auto* img = Rect("img", canvas, 0, 0, 10, 10)->add<AtlasImage>();
    EXPECT_FALSE(img->SetSprite("star"));  // no atlas
    img->spriteAtlas = atlas;
    EXPECT_TRUE(img->SetSprite("star"));
    EXPECT_EQ(img->sprite(), star);
    EXPECT_FALSE(img->SetSprite("star"));  // already shown
    EXPECT_FALSE(img->SetSprite("sun"));   // missing: the current one stays
    EXPECT_EQ(img->sprite(), star);
    EXPECT_TRUE(img->SetSprite("moon"));
    EXPECT_EQ(img->sprite()->name(), "moon");
}

TEST_F(ImagesTest, GrayImageTellsItsOwnMaterialOnlyOfChanges) {
    // The shader must exist before the image is added, because the image makes its own material
    // from it at that point.
    Own(new Shader("Custom/UI-Gray-Animation", 3000, {{"_SetGray", ShaderPropertyType::Int}}));
    auto* g = Rect("gray", canvas, 0, 0, 10, 10)->add<Animation_Gray_Image>();
    Material* m = g->material();
    ASSERT_TRUE(g->hasCustomMaterial());
    ASSERT_EQ(m->shader()->name(), "Custom/UI-Gray-Animation");
    // Logging starts before the first frame so that the first write is counted too.
    m->setWriteLogging(true);
    Frame();
    EXPECT_EQ(m->getInt("_SetGray"), -1);  // sent on the first frame
    Frame();
    Frame();
    // Three frames, one write: an unchanged state is not sent again.
    EXPECT_EQ(m->writeLog().size(), 1u);
    g->isGary = true;
    Frame();
    Frame();
    EXPECT_EQ(m->getInt("_SetGray"), 1);
    // Two more frames after the switch add one write, with 1 for gray where -1 stood for not gray.
    EXPECT_EQ(m->writeLog().size(), 2u);
    // The plain pointer would dangle once the material is destroyed; the weak one turns null and
    // can still be asked.
    WeakRef<Material> held(m);
    Object::destroy(g->sceneObject());
    Frame();
    EXPECT_EQ(held.get(), nullptr);  // its material goes with it
}

TEST_F(ImagesTest, GrayImageWithoutItsShaderKeepsTheSharedMaterialUntouched) {
    auto* g = Rect("gray", canvas, 0, 0, 10, 10)->add<Animation_Gray_Image>();
    EXPECT_TRUE(log.contains(LogType::Log, "null"));
    EXPECT_FALSE(g->hasCustomMaterial());
    // This material is shared with other graphics, so logging is switched off again at the end.
    // The check between uses EXPECT, which lets that line run even when it fails.
    Graphic::defaultMaterial()->setWriteLogging(true);
    g->isGary = true;
    Frame();
    EXPECT_TRUE(Graphic::defaultMaterial()->writeLog().empty());
    Graphic::defaultMaterial()->setWriteLogging(false);
}

// Adds an image and an animation with sprites f0 to f4, whose widths run from 10 to 14 so that a
// snapped size tells which sprite set it.
class SpriteAnimationTest : public ImagesTest {
protected:
    SpriteAnimation* anim = nullptr;
    Image* img = nullptr;
    void SetUp() override {
        ImagesTest::SetUp();
        SceneObject* o = Rect("anim", canvas, 0, 0, 10, 10);
        img = o->add<Image>();
        anim = o->add<SpriteAnimation>();
        for (int i = 0; i < 5; ++i)
            anim->mSpriteNames.emplace_back(MakeSprite("f" + std::to_string(i), 10.0f + i, 10));
    }
    // "none" means the animation has not yet put a sprite on the image.
    std::string Shown() const { return img->sprite() ? img->sprite()->name() : "none"; }
};

// A step moves the index before showing, so f1 comes first and f0 appears after the wrap.
TEST_F(SpriteAnimationTest, LoopingStepsAFrameEachThirtiethAndWraps) {
    std::vector<std::string> seen;
    for (int i = 0; i < 12; ++i) {
        Frame(0.04f);  // more than 1/30: still one step a frame, the rest carried over
        seen.push_back(Shown());
    }
    EXPECT_EQ(seen, (std::vector<std::string>{"f1", "f2", "f3", "f4", "f0", "f1", "f2", "f3", "f4", "f0",
                                              "f1", "f2"}));
    // Each frame leaves 0.04 - 0.0333 = 0.0067 over. After 12 frames that is 0.08, more than two
    // steps' worth, yet it is kept rather than spent on extra steps.
    EXPECT_NEAR(anim->mDelta, 12 * (0.04f - 1.0f / 30), 1e-4f);
    EXPECT_EQ(Rt(img->sceneObject())->sizeDelta().x, 12.0f);  // snapped to the sprite
    EXPECT_TRUE(anim->isPlaying());
}

TEST_F(SpriteAnimationTest, OnceStopsOnItsLastFrame) {
    anim->setLoop(false);
    // Four frames reach f4; the others show that it stays there.
    for (int i = 0; i < 8; ++i) Frame(0.034f);
    EXPECT_EQ(Shown(), "f4");
    EXPECT_FALSE(anim->isPlaying());
    // The index has gone back to the start although the last sprite is still shown.
    EXPECT_EQ(anim->mIndex, 0);
    anim->ResetToBeginning();
    // The first sprite is shown at once, without waiting for a frame.
    EXPECT_EQ(Shown(), "f0");
    EXPECT_TRUE(anim->isPlaying());
}

TEST_F(SpriteAnimationTest, ShortFramesWaitAndPausesHold) {
    Frame(0.02f);
    EXPECT_EQ(Shown(), "none");  // 0.02 < 1/30
    // The two waits add up to 0.04, which passes 1/30 and gives one step.
    Frame(0.02f);
    EXPECT_EQ(Shown(), "f1");
    anim->Pause();
    Frames(5, 0.05f);
    EXPECT_EQ(Shown(), "f1");
    anim->Play();
    Frame(0.05f);
    EXPECT_EQ(Shown(), "f2");
}

TEST_F(SpriteAnimationTest, OneFrameOrNoRateNeverChangesTheImage) {
    anim->mSpriteNames.resize(1);
    Frames(5, 0.1f);
    EXPECT_EQ(Shown(), "none");
    // With two sprites the single-frame case no longer applies, so the zero rate alone must hold
    // the image still.
    anim->mSpriteNames.emplace_back(MakeSprite("g"));
    anim->setFramesPerSecond(0);
    Frames(5, 0.1f);
    EXPECT_EQ(Shown(), "none");
}

}  // namespace
