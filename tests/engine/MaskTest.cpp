// Masks clip the maskable graphics below them: ray casts outside the mask miss them, rect masks
// cull what lies wholly outside, and the stencil depth counts the masks above.
#include <string>
#include <vector>

#include "engine/Camera.h"
#include "engine/Canvas.h"
#include "engine/EventSystem.h"
#include "engine/Image.h"
#include "engine/Mask.h"
#include "engine/RectTransform.h"
#include "engine/SceneObject.h"
#include "tests/engine/EngineFixture.h"

namespace {

class MaskTest : public EngineTest {
protected:
    SceneObject* canvas = nullptr;
    void SetUp() override {
        EngineTest::SetUp();
        canvas = RectTransform::createObject("canvas");
        canvas->add<Canvas>();
    }
    // An object of size w x h with its bottom-left at (x, y) of the parent's bottom-left.
    static SceneObject* Box(const char* name, Transform* parent, float x, float y, float w, float h) {
        SceneObject* o = RectTransform::createObject(name, parent);
        auto* rt = dynamic_cast<RectTransform*>(o->transform());
        rt->setAnchors({0, 0}, {0, 0});
        rt->setPivot({0, 0});
        rt->setAnchoredPosition({x, y});
        rt->setSizeDelta({w, h});
        return o;
    }
    static std::vector<std::string> Hits(const Vector2& p) {
        std::vector<std::string> names;
        for (const InterfaceHit& h : EventSystem::raycastAll(p)) names.push_back(h.object->name());
        return names;
    }
};

TEST_F(MaskTest, ChildrenOutsideAMaskTakeNoRayCasts) {
    SceneObject* panel = Box("panel", canvas->transform(), 100, 100, 100, 100);
    panel->add<Image>();
    Mask* mask = panel->add<Mask>();
    SceneObject* row = Box("row", panel->transform(), 50, 0, 200, 20);  // runs past the panel's right edge
    auto* rowImage = row->add<Image>();
    SceneObject* deep = Box("deep", row->transform(), 0, 0, 200, 20);  // masked through its parent
    deep->add<Image>();

    EXPECT_EQ(Hits({180, 110}), (std::vector<std::string>{"deep", "row", "panel"}));
    EXPECT_EQ(Hits({260, 110}), std::vector<std::string>{});
    EXPECT_EQ(rowImage->stencilDepth(), 1);
    EXPECT_EQ(deep->get<Image>()->stencilDepth(), 1);
    EXPECT_EQ(panel->get<Image>()->stencilDepth(), 0);  // the mask's own graphic is its shape

    // A graphic that is not maskable ignores it; so does everyone once the mask is off.
    rowImage->setMaskable(false);
    EXPECT_EQ(Hits({260, 110}), (std::vector<std::string>{"row"}));
    mask->setEnabled(false);
    EXPECT_EQ(Hits({260, 110}), (std::vector<std::string>{"deep", "row"}));
    EXPECT_EQ(deep->get<Image>()->stencilDepth(), 0);

    // A mask needs a graphic for its shape.
    mask->setEnabled(true);
    EXPECT_TRUE(mask->isMasking());
    Object::destroyImmediate(panel->get<Image>());
    EXPECT_FALSE(mask->isMasking());
    EXPECT_EQ(Hits({260, 110}), (std::vector<std::string>{"deep", "row"}));
}

TEST_F(MaskTest, RectMasksClipAndCullTheirChildren) {
    SceneObject* view = Box("view", canvas->transform(), 0, 0, 100, 100);
    RectMask* clip = view->add<RectMask>();
    SceneObject* inside = Box("inside", view->transform(), 10, 10, 20, 20);
    SceneObject* across = Box("across", view->transform(), 90, 10, 20, 20);
    SceneObject* outside = Box("outside", view->transform(), 100, 10, 20, 20);  // touching: no area shared
    for (SceneObject* o : {inside, across, outside}) o->add<Image>();

    EXPECT_FALSE(inside->get<Image>()->isCulled());
    EXPECT_FALSE(across->get<Image>()->isCulled());
    EXPECT_TRUE(outside->get<Image>()->isCulled());
    EXPECT_EQ(Hits({95, 15}), (std::vector<std::string>{"across"}));
    EXPECT_EQ(Hits({105, 15}), std::vector<std::string>{});
    EXPECT_EQ(inside->get<Image>()->stencilDepth(), 0);  // rect masks use no stencil

    // Scrolling the content moves the children in and out.
    dynamic_cast<RectTransform*>(outside->transform())->setAnchoredPosition({50, 10});
    EXPECT_FALSE(outside->get<Image>()->isCulled());
    clip->setEnabled(false);
    dynamic_cast<RectTransform*>(outside->transform())->setAnchoredPosition({500, 10});
    EXPECT_FALSE(outside->get<Image>()->isCulled());
    EXPECT_EQ(Hits({505, 15}), (std::vector<std::string>{"outside"}));
}

TEST_F(MaskTest, MasksOnACameraCanvasTestThroughTheCamera) {
    SceneObject* camObject = SceneObject::create("uiCamera");
    Camera* cam = camObject->add<Camera>();
    cam->setOrthographic(true);
    cam->setOrthographicSize(360);
    camObject->transform()->setPosition({0, 0, -10});
    Canvas* c = canvas->get<Canvas>();
    c->setRenderMode(CanvasRenderMode::ScreenSpaceCamera);
    c->setCamera(cam);
    c->fitToScreen();
    SceneObject* panel = Box("panel", canvas->transform(), 100, 100, 100, 100);
    panel->add<Image>();
    panel->add<Mask>();
    Box("row", panel->transform(), 50, 0, 200, 20)->add<Image>();
    EXPECT_EQ(Hits({180, 110}), (std::vector<std::string>{"row", "panel"}));
    EXPECT_EQ(Hits({260, 110}), std::vector<std::string>{});
}

}  // namespace
