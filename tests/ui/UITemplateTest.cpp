// Widgets as screen templates carry them: encoded by the packer's template writer, read back and
// copied, with their references resolved to each copy's own objects.
#include "engine/TemplateCodec.h"
#include "engine/Text.h"
#include "engine/Toggle.h"
#include "tests/engine/TemplateProps.h"
#include "tests/ui/UiFixture.h"
#include "tools/lib-bundlepack/BundleWriter.h"
#include "ui/UIComponentTypes.h"
#include "ui/UIElementContainer.h"
#include "ui/UIGridLayoutGroup.h"
#include "ui/UIScrollWarpContent.h"
#include "ui/UIToggleParent.h"

namespace {

using namespace TemplateProps;
using TemplateComponent = TemplateNode::Component;

// Builds a screen template in memory, encodes it, decodes it again and copies the result twice to
// see that each copy is complete and self-contained. The small helpers assemble nodes and
// properties; references between objects are plain pre-order numbers, so adding or moving a node
// in Screen shifts the numbers used after it. The widget types have to be registered before
// decoding, since the template names its components by string.
TemplateNode Node(std::string name, std::vector<TemplateComponent> components,
                  std::vector<TemplateNode> children = {}, bool active = true) {
    TemplateNode n;
    n.name = std::move(name);
    n.components = std::move(components);
    n.children = std::move(children);
    n.active = active;
    return n;
}
TemplateComponent Rect(float w = 200, float h = 100) {
    return {"RectTransform", {Vec("sizeDelta", {w, h})}};
}
// The numbers are pre-order object positions, not component positions; the reader picks the
// component that suits the property.
TemplateProperty Refs(std::string name, std::vector<int32_t> refs) {
    TemplateProperty p = Prop(std::move(name), TemplatePropertyType::ObjectRefList);
    p.refs = std::move(refs);
    return p;
}

class UITemplateTest : public UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        UIComponentTypes::Register();
    }
};

// Objects in pre-order: 0 Screen, 1 Label, 2 View, 3 Content, 4 Row, 5 Tabs, 6 Tab, 7 Grid.
std::vector<TemplateNode> Screen() {
    // The ScrollView's content reference 3 is the Content node below: Screen is 0, Label 1 and
    // View 2.
    TemplateNode view = Node(
        "View", {Rect(200, 300), {"ScrollView", {Ref("content", 3), Flag("horizontal", false)}}},
        {Node("Content",
              {{"RectTransform", {Vec("anchorMin", {0, 1}), Vec("anchorMax", {0, 1}), Vec("pivot", {0, 1})}},
               {"UIScrollWarpContent", {Int("createLength", 4), Vec("interval", {0, 2})}}},
              {Node("Row", {Rect(200, 50), {"Image", {}}})})});
    // Object 6 is the Tab child itself. It serves as the group's toggle template, and its own
    // container also refers to it, so a copied tab must end up pointing at its own Toggle.
    TemplateNode tabs = Node(
        "Tabs",
        {Rect(), {"UIToggleParent", {Int("toggleNum", 2), Ref("toggleTemplate", 6), Str("eventName", "")}}},
        {Node("Tab",
              {Rect(50, 50), {"Image", {}}, {"Toggle", {}}, {"UIElementContainer", {Refs("toggles", {6})}}},
              {}, false)});
    TemplateNode grid = Node("Grid", {Rect(),
                                      {"UIGridLayoutGroup",
                                       {Vec("cellSize", {30, 20}), Str("sorting", "Alphabetic"),
                                        Flag("hideInactive", true), Str("nosuch", "x")}}});
    // The order of the children fixes the numbering. Both lists name object 1, the Label, which
    // has a Text but no button, so texts resolves and buttons does not.
    return {
        Node("Screen",
             {Rect(),
              {"UIElementContainer", {Str("scriptType", "Lua"), Refs("texts", {1}), Refs("buttons", {1})}}},
             {Node("Label", {Rect(), {"Text", {}}}), view, tabs, grid})};
}

TEST_F(UITemplateTest, AScreenTemplateCopiesWithItsListContainerAndToggleGroup) {
    std::vector<SceneObject*> roots;
    std::string why;
    // The nodes go through the encoded form and back, so a property lost in writing or reading
    // would show up in the checks below.
    ASSERT_TRUE(TemplateCodec::decode(AssetEncode::Template(Screen()), nullptr, nullptr, roots, &why)) << why;
    SceneObject* tmpl = roots.front();
    // The template is inactive before it is copied, so each copy is switched on by hand once both
    // exist.
    tmpl->setActive(false);
    // The unknown grid property and the label that is no button are reported.
    EXPECT_TRUE(log.contains(LogType::Warning, "nosuch"));
    EXPECT_TRUE(log.contains(LogType::Warning, "UIElementContainer buttons"));

    SceneObject* a = SceneObject::copy(tmpl, canvas->transform());
    SceneObject* b = SceneObject::copy(tmpl, canvas->transform());
    a->setActive(true);
    b->setActive(true);
    // Two copies are checked because a reference still pointing into the template or the other
    // copy would differ from the object found under s.
    for (SceneObject* s : {a, b}) {
        auto* c = s->get<Saroq::UIElementContainer>();
        ASSERT_NE(c, nullptr);
        EXPECT_EQ(c->_scriptType, Saroq::UIScriptType::Lua);
        ASSERT_EQ(c->_textList.size(), 1u);
        EXPECT_EQ(c->_textList[0].get(), s->transform()->find("Label")->sceneObject()->get<Text>());
        // The reference that could not be resolved is dropped; it does not remain as an empty
        // entry.
        EXPECT_TRUE(c->_buttonList.empty());

        auto* list = s->transform()->find("View/Content")->sceneObject()->get<UIScrollWarpContent>();
        ASSERT_NE(list, nullptr);
        EXPECT_EQ(list->createLength, 4);
        EXPECT_EQ(list->interval, (Vector2{0, 2}));
        list->onGetItemBounds = [](int) { return Bounds{Vector3{100, -25, 0}, Vector3{200, 50, 0}}; };
        list->RefreshAllItem(100);
        // A hundred rows, but createLength came through the template as 4 and limits the items.
        EXPECT_EQ(list->itemCount(), 4u);
        // The list uses the Row object as its first item and renames it after row 0, so it is now
        // found as "00".
        EXPECT_EQ(list->itemTemplate(), s->transform()->find("View/Content/00")->sceneObject());

        auto* group = s->transform()->find("Tabs")->sceneObject()->get<UIToggleParent>();
        ASSERT_NE(group, nullptr);
        // toggleNum is 2, so the group must hold two tabs, the second placed under the group as
        // well.
        ASSERT_EQ(group->ToggleObjList().size(), 2u);
        EXPECT_EQ(group->ToggleObjList()[1].get()->transform()->parent(), group->transform());
        // The self-reference of the Tab template has to follow the copy: the second tab's
        // container lists the second tab's Toggle, not the template's.
        EXPECT_EQ(group->GetContainer()[1]->_toggleList[0].get(),
                  group->ToggleObjList()[1].get()->get<Toggle>());

        auto* grid = s->transform()->find("Grid")->sceneObject()->get<UIGridLayoutGroup>();
        ASSERT_NE(grid, nullptr);
        // The template carries the sorting as text, which is turned into the enum value on
        // reading.
        EXPECT_EQ(grid->sorting, UIGridLayoutGroup::Sorting::Alphabetic);
        EXPECT_TRUE(grid->hideInactive);
        EXPECT_EQ(grid->cellSize(), (Vector2{30, 20}));
    }
}

}  // namespace
