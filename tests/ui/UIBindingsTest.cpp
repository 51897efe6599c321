// The widgets as the scripts reach them: a recycled list fed by script callbacks, UITools, the
// click subscriptions of a scene model and the super mask's numbers.
#include "lua/LuaCallable.h"
#include "lua/LuaClass.h"
#include "lua/LuaEnv.h"
#include "tests/ui/UiFixture.h"
#include "ui/SceneModelEvent.h"
#include "ui/UIBindings.h"
#include "ui/UIScrollWarpContent.h"
#include "ui/UISuperMask.h"
#include "ui/UITools.h"

namespace {

// Runs short Lua chunks against widgets built in C++ and checks the outcome on both sides. SetUp
// binds the widget classes into a fresh environment; a test then exposes its own object through a
// global function that returns it, so a chunk can fetch it by calling that function. Globals such
// as clicks and f outlive a chunk, which lets later chunks read or reuse them.
class UIBindingsTest : public UiTest {
protected:
    LuaEnv env;
    void SetUp() override {
        UiTest::SetUp();
        UIBindings::Bind(env);
    }
};

TEST_F(UIBindingsTest, AScriptFeedsARecycledList) {
    ScrollParts p = MakeScroll(true, 0, 0, 400, 300, 400, 100);
    auto* list = p.content->add<UIScrollWarpContent>();
    LuaBindFunction(env, "TestList", [list] { return list; });
    // Lua lists start at 1, so itemObjs[2] holds row 1. Rows are 100 high (extents are half
    // sizes), which puts row 3 at -300.
    const int bound = env.DoStringResult<int>(R"(
        local list = TestList()
        list.createLength = 5
        list.onGetItemBounds = function(i)
            return {center = {x = 200, y = -50, z = 0}, extents = {x = 200, y = 50, z = 0}}
        end
        count = 0
        list.onItemValueChange = function(i, go) if i >= 0 then count = count + 1 end end
        local removed = 0
        list.onGetContentLocation = function() return -1 end
        list:RefreshAllItem(40)
        assert(list.dataCount == 40)
        assert(#list.itemObjs == 5)
        assert(list.itemObjs[2].index == 1)
        assert(list:GetLocalPositionByIndex(3).y == -300)
        list:AddItem()
        assert(list.dataCount == 41)
        return count
    )");
    // Five items bound to five rows give 5. The row appended by AddItem lies outside the window,
    // so it adds no further callback.
    EXPECT_EQ(bound, 5);
    EXPECT_EQ(list->dataCount(), 41);
    EXPECT_TRUE(static_cast<bool>(list->onGetContentLocation));
}

TEST_F(UIBindingsTest, ToolsAnswerWithTheirOutValues) {
    // The two letters count 1 each and the Chinese character 2, which makes 4; it is neither the
    // character count 3 nor the UTF-8 byte count 5.
    EXPECT_EQ(env.DoStringResult<int>("return UITools.Instance:GetStringLength('ab中')"), 4);
    EXPECT_EQ(env.DoStringResult<std::string>("return UITools.ConvertH2X(255, 16)"), "FF");
    // A C++ out value comes back as an extra Lua result after the return value, here the rejected
    // character.
    EXPECT_EQ(env.DoStringResult<std::string>(
                  "local ok, unused = UITools.Instance:JudgeAllowWords('a_b') return tostring(ok) .. unused"),
              "false_");
    // Rank 40 is tested against bit 39, so the mask must pass from Lua without being cut to 32
    // bits.
    EXPECT_TRUE(env.DoStringResult<bool>("return UITools.Instance:CanReceiveRewardRank(40, 1 << 39)"));
    EXPECT_EQ(env.DoStringResult<std::string>("return UITools.Instance:SecondToString(3725, true)"),
              "01:02:05");
}

TEST_F(UIBindingsTest, ClickCallbacksAreTakenBackByTheSameFunction) {
    SceneObject* o = SceneObject::create("model");
    auto* ev = o->add<SceneModelEvent>();
    auto* mask = Box("Panel", canvas, 0, 0, 100, 100)->add<UISuperMask>();
    LuaBindFunction(env, "TestEvent", [ev] { return ev; });
    LuaBindFunction(env, "TestMask", [mask] { return mask; });
    env.DoString(R"(
        clicks = 0
        local ev = TestEvent()
        f = function() clicks = clicks + 1 end
        ev:RegisterOnClickCallBack(f)
        ev:RegisterOnClickCallBack(function() clicks = clicks + 10 end)
    )");
    ev->OnClick.invoke();
    EXPECT_EQ(env.DoStringResult<int>("return clicks"), 11);
    // f is global so that this second chunk can name the same function. Removing print, which was
    // not registered, must leave the other callback alone: 11 + 10 = 21.
    env.DoString("TestEvent():UnRegisterOnClickCallBack(f) TestEvent():UnRegisterOnClickCallBack(print)");
    ev->OnClick.invoke();
    EXPECT_EQ(env.DoStringResult<int>("return clicks"), 21);
    EXPECT_FLOAT_EQ(
        env.DoStringResult<float>("local m = TestMask() m:ForceRefresh() return m.m_MaxX - m.m_MinX"),
        100.0f);
}

}  // namespace
