// The engine's interface and camera components as templates carry them: read from the template
// form, then copied as the asset manager copies a template.
#include <string>
#include <vector>

#include "engine/Camera.h"
#include "engine/Canvas.h"
#include "engine/CanvasGroup.h"
#include "engine/FishEyeFilter.h"
#include "engine/RectTransform.h"
#include "engine/SceneObject.h"
#include "engine/TemplateCodec.h"
#include "engine/Transform.h"
#include "tests/engine/EngineFixture.h"
#include "tests/engine/TemplateProps.h"
#include "tools/lib-bundlepack/BundleWriter.h"

namespace {

using namespace TemplateProps;

// Builds node trees in memory, encodes them and decodes them into live objects, so the tests
// follow a value from its property to the component that reads it. ExpectUIRoot runs on the
// decoded tree and again on its copy, so a setting lost in copying fails the same check that the
// decoded tree passed.
class InterfaceTemplateTest : public EngineTest {
protected:
    // UIRoot (0) > Canvas (1, rect transform, canvas seeing through the camera of 3) > Panel (2,
    // rect transform, group); UICamera (3, camera, fish-eye). The canvas comes before its camera.
    static TemplateNode UIRoot() {
        TemplateNode root;
        root.name = "UIRoot";
        TemplateNode canvas;
        canvas.name = "Canvas";
        canvas.layer = 5;
        // Only z is given, since a rect transform works out x and y from its anchors. The 7 is the
        // part that has to come through unchanged.
        canvas.position[2] = 7;
        // Anchors at the corner and a centred pivot put the middle of the rect at (640, 360), half
        // of 1280 by 720, so the canvas starts at its parent's origin.
        canvas.components.push_back(
            {"RectTransform",
             {Vec("anchorMin", {0, 0}), Vec("anchorMax", {0, 0}), Vec("pivot", {0.5f, 0.5f}),
              Vec("anchoredPosition", {640, 360}), Vec("sizeDelta", {1280, 720})}});
        // Ref takes a node's index, counted depth first with a parent before its children: UIRoot
        // 0, Canvas 1, Panel 2, UICamera 3. A node added ahead of UICamera moves the camera to
        // another index, and this 3 has to move with it.
        canvas.components.push_back(
            {"Canvas",
             {Str("renderMode", "ScreenSpaceCamera"), Ref("camera", 3), Int("sortingOrder", 4),
              Flag("overrideSorting", true), Num("scaleFactor", 2)}});
        TemplateNode panel;
        panel.name = "Panel";
        // No pivot is given, so the default of (0.5, 0.5) holds, and the position checked in
        // ExpectUIRoot depends on it.
        panel.components.push_back({"RectTransform",
                                    {Vec("anchorMin", {0, 0}), Vec("anchorMax", {1, 1}),
                                     Vec("sizeDelta", {-20, -20}), Vec("anchoredPosition", {5, 0})}});
        // The group is stored disabled, so the checks also show that get<CanvasGroup>() finds a
        // disabled component and that a copy does not switch it on.
        panel.components.push_back(
            {"CanvasGroup",
             {Num("alpha", 0.25f), Flag("blocksRaycasts", false), Flag("interactable", false),
              Flag("ignoreParentGroups", true), Flag("enabled", false)}});
        canvas.children.push_back(panel);
        TemplateNode camera;
        camera.name = "UICamera";
        // nearClipPlane is written as an integer and farClipPlane as a float. Both have to be
        // accepted, because the test expects no warning at all.
        camera.components.push_back(
            {"Camera",
             {Flag("orthographic", true), Num("orthographicSize", 3.6f), Int("cullingMask", 32),
              Int("nearClipPlane", -10), Num("farClipPlane", 100), Num("fieldOfView", 40),
              Num("aspect", 1.5f), Int("depthTextureMode", 1), Flag("main", true)}});
        camera.components.push_back({"FishEyeFilter", {Num("distortion", 0.62f)}});
        root.children.push_back(canvas);
        root.children.push_back(camera);
        return root;
    }

    // Encodes the nodes and decodes them straight away. Returns the first root, or null when
    // decoding fails or yields no object. The reason for a failure is kept only if the caller
    // passes error; on success error is left as it was.
    SceneObject* Decode(const std::vector<TemplateNode>& roots, std::string* error = nullptr) {
        std::vector<SceneObject*> out;
        std::string why;
        if (!TemplateCodec::decode(AssetEncode::Template(roots), nullptr, nullptr, out, &why)) {
            if (error) *error = why;
            return nullptr;
        }
        return out.empty() ? nullptr : out.front();
    }

    // Everything the template says, checked on a decoded tree or on a copy of it.
    static void ExpectUIRoot(SceneObject* root) {
        SceneObject* canvasObject = root->transform()->childByName("Canvas")->sceneObject();
        // The cast asks for the type of the object's own transform: a RectTransform entry has to
        // decide what transform() returns.
        auto* rt = dynamic_cast<RectTransform*>(canvasObject->transform());
        ASSERT_NE(rt, nullptr);
        EXPECT_EQ(rt->anchorMax(), Vector2(0, 0));
        EXPECT_EQ(rt->anchoredPosition(), Vector2(640, 360));
        EXPECT_EQ(rt->sizeDelta(), Vector2(1280, 720));
        EXPECT_EQ(rt->localPosition(), Vector3(640, 360, 7));  // x, y from the anchors; z kept
        EXPECT_EQ(canvasObject->layer(), 5);
        auto* canvas = canvasObject->get<Canvas>();
        ASSERT_NE(canvas, nullptr);
        EXPECT_EQ(canvas->renderMode(), CanvasRenderMode::ScreenSpaceCamera);
        EXPECT_EQ(canvas->sortingOrder(), 4);
        EXPECT_TRUE(canvas->overrideSorting());
        EXPECT_EQ(canvas->scaleFactor(), 2);

        SceneObject* panelObject = canvasObject->transform()->childByName("Panel")->sceneObject();
        auto* panel = dynamic_cast<RectTransform*>(panelObject->transform());
        ASSERT_NE(panel, nullptr);
        // 1280 from the full stretch plus the size delta of -20.
        EXPECT_EQ(panel->rect().width, 1260);  // stretched over the parent, 20 short
        // The stretched anchors centre on the parent's pivot, which gives 0, and the anchored
        // position adds 5.
        EXPECT_EQ(panel->localPosition(), Vector3(5, 0, 0));
        auto* group = panelObject->get<CanvasGroup>();
        ASSERT_NE(group, nullptr);
        EXPECT_EQ(group->alpha(), 0.25f);
        EXPECT_FALSE(group->blocksRaycasts());
        EXPECT_FALSE(group->interactable());
        EXPECT_TRUE(group->ignoreParentGroups());
        EXPECT_FALSE(group->enabled());

        SceneObject* cameraObject = root->transform()->childByName("UICamera")->sceneObject();
        // typeid compares the exact type, where a dynamic_cast to Transform would also accept a
        // RectTransform. An object whose template has no RectTransform entry keeps the plain
        // transform.
        EXPECT_EQ(typeid(*cameraObject->transform()), typeid(Transform));
        auto* cam = cameraObject->get<Camera>();
        ASSERT_NE(cam, nullptr);
        EXPECT_TRUE(cam->orthographic());
        EXPECT_FLOAT_EQ(cam->orthographicSize(), 3.6f);
        EXPECT_EQ(cam->cullingMask(), 32);
        EXPECT_EQ(cam->nearClipPlane(), -10);
        EXPECT_EQ(cam->farClipPlane(), 100);
        EXPECT_EQ(cam->fieldOfView(), 40);
        EXPECT_EQ(cam->aspect(), 1.5f);
        EXPECT_EQ(cam->depthTextureMode(), DepthTextureMode::Depth);
        EXPECT_TRUE(cam->isMain());
        auto* fe = cameraObject->get<FishEyeFilter>();
        ASSERT_NE(fe, nullptr);
        EXPECT_FLOAT_EQ(fe->distortion(), 0.62f);
        // The canvas sees through the camera of its own tree.
        EXPECT_EQ(canvas->camera(), cam);
    }
};

TEST_F(InterfaceTemplateTest, ReadsAndCopiesRectTransformsCanvasesCamerasAndFilters) {
    SceneObject* tpl = Decode({UIRoot()});
    ASSERT_NE(tpl, nullptr);
    {
        // A failed ASSERT in ExpectUIRoot ends only that helper and the test runs on, so the label
        // tells which of the two trees a failure belongs to.
        SCOPED_TRACE("decoded");
        ExpectUIRoot(tpl);
    }
    SceneObject* copy = SceneObject::copy(tpl);
    {
        SCOPED_TRACE("copy");
        ExpectUIRoot(copy);
    }
    // The copy's canvas sees through the copy's camera, not the template's.
    EXPECT_EQ(copy->transform()->find("Canvas")->sceneObject()->get<Canvas>()->camera(),
              copy->transform()->find("UICamera")->sceneObject()->get<Camera>());
    // The count covers decoding and copying together: every property name and value type in UIRoot
    // was accepted.
    EXPECT_EQ(log.count(LogType::Warning), 0u);
    // Destroying the template leaves the copy its own camera.
    Object::destroyImmediate(tpl);
    EXPECT_NE(copy->transform()->find("Canvas")->sceneObject()->get<Canvas>()->camera(), nullptr);
}

// A bad property costs one warning and leaves its setting at the default, while the object and its
// components are still made. The values cover a vector of the wrong length, wrong types, an
// unknown enum name, an enum number out of range and names that no property has.
TEST_F(InterfaceTemplateTest, BadValuesAreReportedAndLeaveDefaults) {
    TemplateNode root;
    root.name = "ui";
    root.components.push_back(
        {"RectTransform", {Vec("pivot", {1, 0, 0}), Num("sizeDelta", 3), Vec("size", {1, 1})}});
    // The camera reference is the sound value here: node 0 is this very object, so it adds nothing
    // to the warning count.
    root.components.push_back(
        {"Canvas", {Str("renderMode", "Sideways"), Ref("camera", 0), Flag("sortingOrder", true)}});
    root.components.push_back(
        {"Camera", {Str("fieldOfView", "wide"), Int("depthTextureMode", 9), Num("zoom", 2)}});
    // Text is not converted, even when it spells a number.
    root.components.push_back({"FishEyeFilter", {Str("distortion", "0.7")}});
    SceneObject* o = Decode({root});
    ASSERT_NE(o, nullptr);
    auto* rt = dynamic_cast<RectTransform*>(o->transform());
    ASSERT_NE(rt, nullptr);
    EXPECT_EQ(rt->pivot(), Vector2(0.5f, 0.5f));
    EXPECT_EQ(rt->sizeDelta(), Vector2(100, 100));
    auto* canvas = o->get<Canvas>();
    ASSERT_NE(canvas, nullptr);
    EXPECT_EQ(canvas->renderMode(), CanvasRenderMode::ScreenSpaceOverlay);
    EXPECT_EQ(canvas->sortingOrder(), 0);
    ASSERT_NE(o->get<Camera>(), nullptr);
    // The reference names the object itself, whose camera comes after the canvas.
    EXPECT_EQ(canvas->camera(), o->get<Camera>());
    EXPECT_EQ(o->get<Camera>()->fieldOfView(), 60);
    EXPECT_EQ(o->get<Camera>()->depthTextureMode(), DepthTextureMode::None);
    EXPECT_EQ(o->get<FishEyeFilter>()->distortion(), FishEyeFilter::kNoDistortion);
    // pivot, sizeDelta, size; renderMode, sortingOrder; fieldOfView, depthTextureMode, zoom; distortion.
    EXPECT_EQ(log.count(LogType::Warning), 9u);

    // A camera reference to an object without a camera sets none.
    TemplateNode bare;
    bare.name = "bare";
    bare.components.push_back({"Canvas", {Ref("camera", 0)}});
    SceneObject* b = Decode({bare});
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->get<Canvas>()->camera(), nullptr);
    // The log runs on through the test: 9 warnings from the first template and 1 for this
    // reference.
    EXPECT_EQ(log.count(LogType::Warning), 10u);

    // Two rect transforms on one object refuse the whole template and leave nothing behind.
    TemplateNode twice;
    twice.name = "twice";
    twice.components.push_back({"RectTransform", {}});
    twice.components.push_back({"RectTransform", {}});
    std::string error;
    // This is an error and not a warning: decoding itself fails, so Decode returns null and hands
    // over the message, where the bad values above still gave an object.
    EXPECT_EQ(Decode({twice}, &error), nullptr);
    EXPECT_NE(error.find("two rect transforms"), std::string::npos) << error;
    EXPECT_EQ(SceneObject::find("twice"), nullptr);
}

}  // namespace
