// The tween shortcuts and the batched tween steps of the script API, run by the real tween package
// through the engine's frame loop.
#include <cmath>
#include <string>

#include "engine/CanvasGroup.h"
#include "engine/FrameLoop.h"
#include "engine/Image.h"
#include "engine/RawImage.h"
#include "engine/RectTransform.h"
#include "engine/SceneObject.h"
#include "engine/Text.h"
#include "engine/Transform.h"
#include "kits/tween/Tweens.h"
#include "lua/LuaCallable.h"
#include "lua/LuaFunction.h"
#include "lua_api/LuaCallCoreUtil.h"
#include "tests/lua_api/ScriptApiFixture.h"

namespace scriptapi {
namespace {

using Saroq::LuaCallCoreUtil;

// Exact in binary, so positions after whole frames compare closely.
constexpr float kDt = 0.125f;

class TweensApi : public ScriptApiTest {
protected:
    void SetUp() override {
        ScriptApiTest::SetUp();
        // The queue belongs to the program, not to an environment or an engine reset.
        LuaCallCoreUtil::ClearTweenSteps();
        plain = SceneObject::create("plain")->transform();
        rect = static_cast<RectTransform*>(RectTransform::createObject("rect")->transform());
        raw = RectTransform::createObject("raw")->add<RawImage>();
        image = RectTransform::createObject("image")->add<Image>();
        text = RectTransform::createObject("text")->add<Text>();
        group = RectTransform::createObject("group")->add<CanvasGroup>();
        Globals();
    }
    void TearDown() override {
        LuaCallCoreUtil::ClearTweenSteps();
        ScriptApiTest::TearDown();
    }
    void Globals() {
        Global("plain", plain);
        Global("rect", rect);
        Global("raw", raw);
        Global("rawTransform", raw->transform());
        Global("image", image);
        Global("text", text);
        Global("group", group);
    }
    template <class T>
    void Global(const char* name, T* object) {
        env->DoStringResult<LuaFunction>(std::string("return function(v) ") + name + " = v end").Call(object);
    }
    static void Frames(float seconds) {
        for (int i = 0; i < static_cast<int>(std::lround(seconds / kDt)); ++i) FrameLoop::step(kDt);
    }

    Transform* plain = nullptr;
    RectTransform* rect = nullptr;
    RawImage* raw = nullptr;
    Image* image = nullptr;
    Text* text = nullptr;
    CanvasGroup* group = nullptr;
};

// Ease code 1 is linear throughout, so a value half-way through its time is half-way there.
TEST_F(TweensApi, ShortcutsStartOneTweenEachAndHandItBack) {
    EXPECT_EQ(Cases(R"lua({
        {"move = U.DOLocalMove(plain, {x = 8, y = 0, z = 0}, 1.0, false, 0.0, 1) return move.duration, move.delay, move.ease", 1.0, 0.0, 1},
        {"move:IsPlaying()", true},
        {"U.DOScale(rect, 3.0, 1.0, 0.0, 1).duration", 1.0},
        {"U.DOScale(rawTransform, {x = 1, y = 2, z = 3}, 1.0, 0.0, 1) ~= nil", true},
        {"U.DOFade(group, 0.0, 1.0, 0.0, 1) ~= nil", true},
        {"U.DOFade(image, 0.5, 1.0, 0.0, 1) ~= nil", true},
        -- a text takes an unused snapping argument before its delay
        {"U.DOFade(text, 0.0, 1.0, 7, 0.0, 1) ~= nil", true},
        -- a delay is set only when above 0
        {"U.DOFade(raw, 0.0, 1.0, 0.5, 1).delay", 0.5},
        {"U.DOFade(raw, 0.0, 1.0, -2.0, 1).delay", 0.0},
        {"U.DOFade(raw, 0.0, 1.0, 0.0, 99).ease", 6},  -- an unknown ease code: the package default
        {"U.DOFade(plain, 0.0, 1.0, 0.0, 1)", err = "no overload of 'Saroq.LuaCallCoreUtil.DOFade'"},
        {"U.DOScale(plain, 'big', 1.0, 0.0, 1)", err = "no overload of 'Saroq.LuaCallCoreUtil.DOScale'"},
    })lua"),
              "");
    Frames(0.5);
    EXPECT_NEAR(plain->localPosition().x, 4.0f, 1e-4);
    EXPECT_NEAR(rect->localScale().x, 2.0f, 1e-4);  // from 1 toward 3
    EXPECT_NEAR(group->alpha(), 0.5f, 1e-4);
    EXPECT_NEAR(image->color().a, 0.75f, 1e-4);
    EXPECT_NEAR(text->color().a, 0.5f, 1e-4);
    Frames(0.5);
    EXPECT_EQ(Cases(R"lua({
        {"move:IsComplete(), move:IsPlaying(), move:IsActive()", true, false, false},
        -- a finished tween's handle still answers, and ending it again does nothing
        {"move:Kill(true) move:Complete() return move.duration", 1.0},
    })lua"),
              "");
    EXPECT_NEAR(plain->localPosition().x, 8.0f, 1e-4);
    EXPECT_NEAR(raw->transform()->localScale().z, 3.0f, 1e-4);
}

TEST_F(TweensApi, SnappingCallbacksAndMissingTargets) {
    Run(R"lua(
        done = 0
        snap = U.DOLocalMove(plain, {x = 3, y = 0, z = 0}, 1.0, true, 0.0, 1)
        snap:OnComplete(function() done = done + 1 end)
        gone = U.DOLocalMove(nil, {x = 3, y = 0, z = 0}, 1.0, false, 0.0, 1)
    )lua");
    EXPECT_TRUE(log->contains(LogType::Error, "the target is missing"));
    Frames(0.375);  // 1.125 rounds to 1
    EXPECT_FLOAT_EQ(plain->localPosition().x, 1.0f);
    Frames(0.625);
    EXPECT_EQ(Cases(R"lua({
        {"done", 1},
        -- the tween of a missing target was answered already ended
        {"gone:IsActive(), gone:IsComplete()", false, false},
        {"gone:OnComplete(nil) gone:Kill(false) return gone.elapsed", 0.0},
    })lua"),
              "");
    // A callback that raises is logged; the frame and the other tweens go on.
    Run("U.DOScale(rect, 4.0, 0.25, 0.0, 1):OnComplete(function() error('broken callback') end) "
        "late = U.DOScale(rect, 2.0, 0.25, 0.0, 1)");
    Frames(0.25);
    EXPECT_TRUE(log->contains(LogType::Error, "broken callback"));
    EXPECT_EQ(Cases(R"lua({ {"late:IsComplete()", true} })lua"), "");
    // A target destroyed while its tween plays ends the tween without its callback.
    Run("done = 0 again = U.DOLocalMove(plain, {x = 0, y = 0, z = 0}, 1.0, false, 0.0, 1) "
        "again:OnComplete(function() done = done + 1 end)");
    Object::destroyImmediate(plain->sceneObject());
    Frames(1.0);
    EXPECT_EQ(Cases(R"lua({ {"done, again:IsActive()", 0, false} })lua"), "");
}

// Every step code on every kind of target, in one run: the usable ones tween their target to the
// step's values, the others are dropped; the queue is empty afterwards.
TEST_F(TweensApi, OneRunStartsTheUsableStepsAndEmptiesTheQueue) {
    image->setFillAmount(1.0f);
    Run(R"lua(
        local steps = {
            {11, plain, 1, 2, 3}, {12, plain, 0, 90, 0}, {13, rect, 2, 2, 2},
            {21, rect, 5, 6, 0}, {22, rect, 9, 9, 9}, {21, plain, 9, 9, 9},
            {31, raw, 1, 0, 0}, {32, raw, 0.25, 0, 0}, {33, raw, 9, 9, 9},
            {41, image, 0, 1, 0}, {42, image, 0.5, 0, 0}, {43, image, 0.3, 0, 0}, {44, image, 9, 0, 0},
            {51, text, 0, 0, 1}, {52, text, 0.2, 0, 0}, {53, text, 9, 9, 9},
            {41, text, 9, 9, 9}, {51, image, 9, 9, 9}, {61, plain, 9, 9, 9}, {1, plain, 9, 9, 9},
            {-11, plain, 9, 9, 9}, {11, nil, 9, 9, 9},
        }
        for _, s in ipairs(steps) do U.AddTweenStep(s[1], s[2], 0.5, 0, s[3], s[4], s[5], 1, false) end
    )lua");
    EXPECT_EQ(LuaCallCoreUtil::TweenSteps().size(), 22u);
    EXPECT_EQ(Tweens::playingCount(), 0);  // nothing starts before the run
    Run("U.ExecuteTweener()");
    EXPECT_TRUE(LuaCallCoreUtil::TweenSteps().empty());
    // 11, 12, 13, 21, 31, 32, 41, 42, 43, 51, 52; colour and fade of one graphic both run.
    EXPECT_EQ(Tweens::playingCount(), 11);
    Frames(0.5);
    EXPECT_EQ(plain->localPosition(), Vector3(1, 2, 3));
    EXPECT_NEAR(plain->eulerAngles().y, 90.0f, 1e-3);
    EXPECT_EQ(rect->localScale(), Vector3(2, 2, 2));
    EXPECT_EQ(rect->anchoredPosition(), Vector2(5, 6));
    EXPECT_NEAR(image->fillAmount(), 0.3f, 1e-6);
    // Colour and fade steps of one graphic each drive the colour; the later one wins the alpha.
    EXPECT_NEAR(raw->color().r, 1.0f, 1e-6);
    EXPECT_NEAR(raw->color().g, 0.0f, 1e-6);
    EXPECT_NEAR(raw->color().a, 0.25f, 1e-6);
    EXPECT_NEAR(image->color().g, 1.0f, 1e-6);
    EXPECT_NEAR(image->color().a, 0.5f, 1e-6);
    EXPECT_NEAR(text->color().b, 1.0f, 1e-6);
    EXPECT_NEAR(text->color().a, 0.2f, 1e-6);
    EXPECT_EQ(Tweens::playingCount(), 0);
}

TEST_F(TweensApi, ARectTransformIsATransformButOnlyARectTakesAnchoredMoves) {
    Run("U.AddTweenStep(11, rect, 0.5, 0, 4, 0, 0, 1, false) U.AddTweenStep(22, rect, 0.5, 0, 1, 1, 0, 1, "
        "true)");
    EXPECT_EQ(Tweens::playingCount(), 1);
    Frames(0.5);
    EXPECT_EQ(rect->localPosition().x, 4.0f);
}

TEST_F(TweensApi, DelaysAndTheQueueAcrossRunsAndScreens) {
    // A delay above 0 holds the start; 0 or below starts at once.
    Run("U.AddTweenStep(11, plain, 0.5, 0.5, 4, 0, 0, 1, false) U.AddTweenStep(41, image, 0.5, -1, 0.0, 0, "
        "0, 1, true)");
    Frames(0.25);
    EXPECT_EQ(plain->localPosition().x, 0.0f);
    EXPECT_NEAR(image->color().r, 0.5f, 1e-6);  // from white toward black
    Frames(0.75);
    EXPECT_EQ(plain->localPosition().x, 4.0f);

    // The documented example: an image's fill to 0.3 in half a second, queue left empty.
    Run("U.AddTweenStep(41, image, 0.5, 0, 0.3, 0, 0, 1, true)");
    EXPECT_TRUE(LuaCallCoreUtil::TweenSteps().empty());
    Run("U.ClearTweenSteps()");

    // Steps queued without a run stay queued through a new script environment until a run.
    Run("U.AddTweenStep(13, plain, 0.5, 0, 3, 3, 3, 1, false)");
    OpenEnv();
    Globals();
    EXPECT_EQ(LuaCallCoreUtil::TweenSteps().size(), 1u);
    Run("U.ExecuteTweener() U.ExecuteTweener()");  // the second run finds nothing
    Frames(0.5);
    EXPECT_EQ(plain->localScale(), Vector3(3, 3, 3));
    // A clear drops steps without starting them; a step whose target went is skipped.
    Run("U.AddTweenStep(11, plain, 0.5, 0, 7, 0, 0, 1, false) U.ClearTweenSteps() U.ExecuteTweener()");
    Run("U.AddTweenStep(11, rect, 0.5, 0, 7, 0, 0, 1, false)");
    Object::destroyImmediate(rect->sceneObject());
    Run("U.ExecuteTweener()");
    EXPECT_EQ(Tweens::playingCount(), 0);
    EXPECT_TRUE(LuaCallCoreUtil::TweenSteps().empty());
    EXPECT_EQ(Cases(R"lua({
        {"U.AddTweenStep('x', plain, 0.5, 0, 7, 0, 0, 1, false)", err = "bad argument #1 to 'Saroq.LuaCallCoreUtil.AddTweenStep'"},
    })lua"),
              "");
}

}  // namespace
}  // namespace scriptapi
