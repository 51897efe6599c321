// The scene-object, transform, coordinate and input operations of the script API on real objects,
// a real camera and injected device input.
#include <cmath>

#include "battle/BattleCGameInterfaceManager.h"
#include "engine/Camera.h"
#include "engine/Input.h"
#include "engine/RectTransform.h"
#include "engine/SceneObject.h"
#include "engine/Screen.h"
#include "engine/Text.h"
#include "engine/Transform.h"
#include "lua/LuaCallable.h"
#include "tests/lua_api/ScriptApiFixture.h"
#include "ui/AtlasImage.h"

namespace scriptapi {
namespace {

// Hands real scene objects, a camera and injected input to Lua, calls the script functions on
// them, and checks either what Lua got back or the state of the objects afterwards. Tests publish
// their objects as Lua globals, and table rows and later chunks refer to them by those names. Rows
// of a table work on the same objects, so a later row sees what an earlier one changed. The battle
// camera and the input state are shared by the process, and TearDown clears them for the next
// test.
class SceneApi : public ScriptApiTest {
protected:
    void TearDown() override {
        // The pointer is static and would otherwise go on naming a camera that belonged to this
        // test.
        Saroq::BattleCGameInterfaceManager::_maincamera = nullptr;
        Input::reset();
        ScriptApiTest::TearDown();
    }
    // Compiles a small setter and calls it with the object, since an object cannot be written into
    // chunk text. Global("root", root) runs function(v) root = v end, so name must be a valid Lua
    // variable name.
    template <class T>
    void Global(const char* name, T* object) {
        env->DoStringResult<LuaFunction>(std::string("return function(v) ") + name + " = v end").Call(object);
    }
};

TEST_F(SceneApi, ObjectsChildrenAndComponentsByTypeName) {
    // The tree is root, child, grand, one below the other. Texts sit on child and grand and the
    // atlas image on grand, so a search for a text from root finds the label first, while the list
    // of texts has two entries.
    SceneObject* root = RectTransform::createObject("root");
    SceneObject* child = RectTransform::createObject("child", root->transform());
    SceneObject* grand = RectTransform::createObject("grand", child->transform());
    Text* label = child->add<Text>();
    AtlasImage* icon = grand->add<AtlasImage>();
    grand->add<Text>();
    Global("root", root);
    Global("child", child);
    Global("label", label);
    Global("rootT", root->transform());
    Global("icon", icon);
    Global("childT", child->transform());
    Global("grandT", grand->transform());
    // Row order matters near the end: the image on grand is found until child is made inactive,
    // and passing label then switches its object, child, back on.
    EXPECT_EQ(Cases(R"lua({
        {"U.Transform_Find(root, '') == rootT", true},
        {"U.Transform_Find(root, nil) == rootT", true},
        {"U.Transform_Find(root, 'child/grand') == grandT", true},
        {"U.Transform_Find(rootT, 'child') == childT", true},
        {"U.Transform_Find(root, 'nowhere')", NIL},
        {"U.Transform_Find(nil, 'child')", NIL},
        {"U.Transform_GetComponent(child, 'Text') == label", true},
        {"U.Transform_GetComponent(childT, 'Graphic') == label", true},  -- a text is a graphic
        {"U.Object_GetComponent(root, 'Text')", NIL},
        {"U.Transform_GetComponent(nil, 'Text')", NIL},
        {"U.Transform_GetComponentInChildren(root, 'Image') == icon", true},  -- an atlas image is an image
        {"U.Transform_GetComponentInChildren(rootT, 'Text') == label", true},
        {"#U.Transform_GetComponentsInChildren(root, 'Text')", 2},
        {"#U.Transform_GetComponentsInChildren(nil, 'Text')", 0},
        {"U.Transform_GetComponent(child, 'NoSuchType')", err = "unknown component type 'NoSuchType'"},
        {"U.Transform_GetComponent(child, 'Text', 3)", err = "no overload"},
        {"U.SetObjectActive(child, false)"},
        {"U.Transform_GetComponentInChildren(root, 'Image')", NIL},  -- inactive objects are skipped
        {"U.SetObjectActive(label, true)"},  -- a component's object
        {"U.SetObjectActive(nil, true)"},
        {"U.GetInstanceID(nil)", 0},
        {"U.GetInstanceID(root) == U.GetInstanceID(root)", true},
        {"U.GetInstanceID(root) ~= U.GetInstanceID(child)", true},
    })lua"),
              "");
    EXPECT_TRUE(child->activeSelf());
    // Lua receives the id as a signed 32-bit number, so the C++ id is narrowed the same way before
    // the two are compared.
    EXPECT_EQ(Get<int64_t>("U.GetInstanceID(root)"), static_cast<int32_t>(root->instanceId()));
}

TEST_F(SceneApi, PlacementSizesAndParents) {
    SceneObject* a = RectTransform::createObject("a");
    SceneObject* b = SceneObject::create("b");
    Text* text = a->add<Text>();
    Global("a", a);
    Global("b", b);
    Global("text", text);
    // An empty path gives the object's own transform, here the RectTransform that the size and
    // anchor calls need.
    Run("aRect = U.Transform_Find(a, '')");
    // A position of its own for b, so that the later check for a kept world position has something
    // to keep.
    b->transform()->setPosition(Vector3(10, 0, 0));
    // The component text stands for the object it sits on, so calls through it change a. As a has
    // no parent, its local position (4, 5, 6) reads back as its world position. Several values are
    // set twice, and the checks below expect the last: scale 3 after 2, size (120, 50) after (100,
    // 40).
    EXPECT_EQ(Cases(R"lua({
        {"U.SetPosition(a, {x = 1, y = 2, z = 3})"},
        {"local p = U.GetPosition(a) return p.x, p.y, p.z", 1.0, 2.0, 3.0},
        {"local p = U.GetPosition(nil) return p.x, p.y, p.z", 0.0, 0.0, 0.0},
        {"U.SetLocalPosition_xyz(text, 4, 5, 6)"},
        {"local p = U.GetPosition(a) return p.x, p.y, p.z", 4.0, 5.0, 6.0},
        {"U.SetLocalScale(a, {x = 2, y = 2, z = 2})"},
        {"U.SetLocalScale_xyz(text, 3, 3, 3)"},
        {"U.SetEulerAngles_xyz(a, 0, 90, 0)"},
        {"U.SetLocalEulerAngles_xyz(text, 0, 45, 0)"},
        {"U.SetSizeDelta(aRect, {x = 100, y = 40})"},
        {"U.SetSizeDelta(aRect, 120, 50)"},
        {"U.SetAnchoredPosition(aRect, 7, 8)"},
        {"U.SetSizeDelta(nil, 1, 1)"}, {"U.SetLocalScale(nil, {x = 1})"}, {"U.SetEulerAngles(nil, {y = 1})"},
        {"U.SetParent(b, nil)"},  -- no parent: the object stays where it is
        {"U.SetParent(nil, b)"},
        {"U.SetLocalPosition(a, 'up')", err = "no overload"},
    })lua"),
              "");
    auto* rt = static_cast<RectTransform*>(a->transform());
    EXPECT_EQ(rt->localScale(), Vector3(3, 3, 3));
    // Compared with a tolerance, since turning angles into a rotation and back rounds them.
    EXPECT_NEAR(rt->localEulerAngles().y, 45.0f, 1e-3f);
    EXPECT_EQ(rt->sizeDelta(), Vector2(120, 50));
    EXPECT_EQ(rt->anchoredPosition(), Vector2(7, 8));
    EXPECT_EQ(b->transform()->parent(), nullptr);

    // The world placement is kept.
    const Vector3 world = b->transform()->position();
    // By now a is scaled by 3 and turned by 45 degrees, so b stays in place in the world only if
    // its local position is worked out anew.
    Run("U.SetParent(b, a)");
    EXPECT_EQ(b->transform()->parent(), a->transform());
    EXPECT_LT((b->transform()->position() - world).magnitude(), 1e-3f);
    // b is already below a, so the same request with components in both places has to leave the
    // parent as it is.
    Run("U.SetParent(U.Transform_Find(b, ''), text)");  // the component form
    EXPECT_EQ(b->transform()->parent(), a->transform());

    // A destroyed object reads as missing.
    Object::destroyImmediate(b);
    EXPECT_EQ(Cases(R"lua({
        {"local p = U.GetPosition(b) return p.x", 0.0},
        {"U.GetInstanceID(b)", 0},
        {"U.SetLocalPosition(b, {x = 1})"},
    })lua"),
              "");
}

TEST_F(SceneApi, WorldPointsToScreenAndInterfaceMirrorPointsBehindTheCamera) {
    // Screen points depend on the screen size, so it is fixed before anything is projected.
    Screen::setSize(1920, 1080);
    SceneObject* camObj = SceneObject::create("Main Camera");
    Camera* camera = camObj->add<Camera>();  // at the origin, looking along +Z
    SceneObject* panel = RectTransform::createObject("panel");
    auto* rect = static_cast<RectTransform*>(panel->transform());
    rect->setSizeDelta(Vector2(400, 200));
    // The middle of the 1920 by 1080 screen, so points local to the panel differ from screen
    // points.
    rect->transform()->setPosition(Vector3(960, 540, 0));
    Global("camera", camera);
    Global("rect", rect);

    // These rows run before the battle camera is set, which the first one needs. In Lua 0/0 is not
    // a number, and the answer must be zeros instead of carrying it on. WorldPosToUIPos gives
    // three values, a success flag, x and y, and a missing rectangle or camera turns the flag
    // false.
    EXPECT_EQ(Cases(R"lua({
        {"local s = U.RectUtility_WorldToScreenPoint({x = 0, y = 0, z = 10}) return s.x, s.y", 0.0, 0.0},  -- no battle camera
        {"local p = U.RectUtility_ScreenPointToLocalPointInRectangle(nil, {x = 1, y = 1}, nil) return p.x, p.y", 0.0, 0.0},
        {"local p = U.RectUtility_ScreenPointToLocalPointInRectangle(rect, {x = 0/0, y = 1}, nil) return p.x, p.y", 0.0, 0.0},
        {"U.WorldPosToUIPos(nil, {z = 10}, nil, camera)", false, 0.0, 0.0},
        {"U.WorldPosToUIPos(rect, {z = 10}, nil, nil)", false, 0.0, 0.0},
        {"U.WorldPosToUIPos2(rect, {z = 10}, nil, nil)", false, 0.0, 0.0},
    })lua"),
              "");
    // The expected point comes from the rectangle itself, so the row below tests the script call
    // and not the arithmetic of the conversion.
    Vector2 under;
    rect->screenPointToLocalPoint(Vector2(1000, 560), nullptr, under);
    Run("UNDER_X, UNDER_Y = " + std::to_string(under.x) + ", " + std::to_string(under.y));
    EXPECT_EQ(Cases(R"lua({
        {"local p = U.RectUtility_ScreenPointToLocalPointInRectangle(rect, {x = 1000, y = 560}, nil) return p.x, p.y", UNDER_X, UNDER_Y},
    })lua"),
              "");
    Saroq::BattleCGameInterfaceManager::_maincamera = camera;
    // The two points differ only in the sign of z, one on either side of the camera at the origin.
    const Vector3 front(2, 1, 10), behind(2, 1, -10);
    const Vector3 sf = camera->worldToScreenPoint(front);
    const Vector3 sb = camera->worldToScreenPoint(behind);
    auto localOf = [&](float x, float y) {
        Vector2 local;
        rect->screenPointToLocalPoint(Vector2(x, y), nullptr, local);
        return local;
    };
    const Vector2 wantFront = localOf(sf.x, sf.y);
    // WorldPosToUIPos negates both screen coordinates of a point behind the camera before
    // converting them, while WorldPosToUIPos2 converts them as they are.
    const Vector2 wantMirrored = localOf(-sb.x, -sb.y);
    const Vector2 wantPlain = localOf(sb.x, sb.y);
    ASSERT_GT(std::abs(wantMirrored.x - wantPlain.x), 1.0f);  // the two rules differ here

    // The outer parentheses cut the results of select down to one value. The call is therefore
    // made three times, once per value, which suits only calls that change nothing.
    auto two = [&](const std::string& call) {
        return std::make_tuple(Get<bool>("(select(1, " + call + "))"),
                               Get<float>("(select(2, " + call + "))"),
                               Get<float>("(select(3, " + call + "))"));
    };
    auto [ok1, x1, y1] = two("U.WorldPosToUIPos(rect, {x = 2, y = 1, z = 10}, nil, camera)");
    EXPECT_TRUE(ok1);
    EXPECT_NEAR(x1, wantFront.x, 1e-3f);
    EXPECT_NEAR(y1, wantFront.y, 1e-3f);
    auto [ok2, x2, y2] = two("U.WorldPosToUIPos(rect, {x = 2, y = 1, z = -10}, nil, camera)");
    EXPECT_TRUE(ok2);
    EXPECT_NEAR(x2, wantMirrored.x, 1e-3f);
    EXPECT_NEAR(y2, wantMirrored.y, 1e-3f);
    auto [ok3, x3, y3] = two("U.WorldPosToUIPos2(rect, {x = 2, y = 1, z = -10}, nil, camera)");
    EXPECT_TRUE(ok3);
    EXPECT_NEAR(x3, wantPlain.x, 1e-3f);
    EXPECT_NEAR(y3, wantPlain.y, 1e-3f);
    // This function takes no camera argument and uses the battle camera set above; before that was
    // set, it answered (0, 0).
    EXPECT_NEAR(Get<float>("U.RectUtility_WorldToScreenPoint({x = 2, y = 1, z = 10}).x"), sf.x, 1e-3f);
}

TEST_F(SceneApi, TouchesAndMouseButtonsArePolled) {
    ASSERT_TRUE(Input::beginTouch(7, Vector2(10, 20)));
    // Injected input is polled after a new frame has begun, so a beginFrame stands between each
    // change and its check.
    Input::beginFrame();
    // The argument is an index into the current touches, not the touch id: index 0 reports id 7.
    // An index past the end answers -1, but a negative one is a script error. For buttons 0 and 1
    // the first value is the button number plus one, and button 2 gives -1.
    EXPECT_EQ(Cases(R"lua({
        {"U.GetInputTouchState(0)", 0},
        {"U.GetInputTouchState(1)", -1},  -- equal to the number of touches
        {"U.GetInputTouchInfo(0)", 7, 0, 10.0, 20.0},
        {"U.GetInputTouchInfo(1)", -1, -1, 0.0, 0.0},
        {"U.GetInputTouchState(-1)", err = "touch index -1"},
        {"U.GetInputButtonInfo(2)", -1, -1, 0.0, 0.0},
        {"U.GetInputButtonInfo(0)", 1, -1, 0.0, 0.0},  -- released and not just released
    })lua"),
              "");
    Input::beginFrame();
    EXPECT_EQ(Cases(R"lua({ {"U.GetInputTouchState(0)", 2} })lua"), "");  // stationary

    // The next four frames follow one press through its second value: 0 when the button goes down,
    // 1 while it is held, 3 when it is let go and -1 afterwards.
    ASSERT_TRUE(Input::setMousePosition(Vector2(300, 400)));
    ASSERT_TRUE(Input::setMouseButton(1, true));
    Input::beginFrame();
    EXPECT_EQ(Cases(R"lua({ {"U.GetInputButtonInfo(1)", 2, 0, 300.0, 400.0} })lua"), "");
    Input::beginFrame();
    EXPECT_EQ(Cases(R"lua({ {"U.GetInputButtonInfo(1)", 2, 1, 300.0, 400.0} })lua"), "");
    ASSERT_TRUE(Input::setMouseButton(1, false));
    Input::beginFrame();
    EXPECT_EQ(Cases(R"lua({ {"U.GetInputButtonInfo(1)", 2, 3, 300.0, 400.0} })lua"), "");
    // Once the release frame is over the position reads as (0, 0), although the mouse has not
    // moved from (300, 400).
    Input::beginFrame();
    EXPECT_EQ(Cases(R"lua({ {"U.GetInputButtonInfo(1)", 2, -1, 0.0, 0.0} })lua"), "");
}

}  // namespace
}  // namespace scriptapi
