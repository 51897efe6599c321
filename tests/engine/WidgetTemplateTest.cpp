// Interface controls as templates carry them: encoded by the packer's template writer, read back,
// copied, and driven, with references between objects resolved to the copy's own objects.
#include <string>
#include <vector>

#include "engine/EventSystem.h"
#include "engine/Graphic.h"
#include "engine/GridLayout.h"
#include "engine/Image.h"
#include "engine/InputField.h"
#include "engine/RectTransform.h"
#include "engine/SceneObject.h"
#include "engine/ScrollView.h"
#include "engine/Selectable.h"
#include "engine/Slider.h"
#include "engine/TemplateCodec.h"
#include "engine/Text.h"
#include "engine/Toggle.h"
#include "tests/engine/EngineFixture.h"
#include "tools/lib-bundlepack/BundleWriter.h"

namespace {

// The builders below start from this and fill the one value field that belongs to the type; the
// other fields keep their defaults.
TemplateProperty P(std::string name, TemplatePropertyType type) {
    TemplateProperty p;
    p.name = std::move(name);
    p.type = type;
    return p;
}
TemplateProperty Vec(std::string name, std::vector<float> v) {
    TemplateProperty p = P(std::move(name), TemplatePropertyType::Vector);
    p.v = std::move(v);
    return p;
}
TemplateProperty Num(std::string name, float f) {
    TemplateProperty p = P(std::move(name), TemplatePropertyType::Float);
    p.f = f;
    return p;
}
TemplateProperty Int(std::string name, int32_t i) {
    TemplateProperty p = P(std::move(name), TemplatePropertyType::Int);
    p.i = i;
    return p;
}
TemplateProperty Flag(std::string name, bool b) {
    TemplateProperty p = P(std::move(name), TemplatePropertyType::Bool);
    p.b = b;
    return p;
}
TemplateProperty Str(std::string name, std::string s) {
    TemplateProperty p = P(std::move(name), TemplatePropertyType::String);
    p.s = std::move(s);
    return p;
}
// The target is held as an index in the integer field. Indices count the objects in pre-order, the
// root being 0.
TemplateProperty Ref(std::string name, int32_t index) {
    TemplateProperty p = P(std::move(name), TemplatePropertyType::ObjectRef);
    p.i = index;
    return p;
}

using TemplateComponent = TemplateNode::Component;

TemplateNode Node(std::string name, std::vector<TemplateComponent> components,
                  std::vector<TemplateNode> children = {}) {
    TemplateNode n;
    n.name = std::move(name);
    n.components = std::move(components);
    n.children = std::move(children);
    return n;
}
TemplateComponent Rect() {
    return {"RectTransform", {Vec("sizeDelta", {200, 40})}};
}

class WidgetTemplateTest : public EngineTest {
protected:
    // Encodes with the packer's writer and decodes with the engine's reader, so both sides have to
    // agree on the format. A fatal assertion cannot be used in a function that returns a value;
    // callers check for null instead. Only the first root is returned.
    SceneObject* Decode(const std::vector<TemplateNode>& roots) {
        std::vector<SceneObject*> out;
        std::string why;
        EXPECT_TRUE(TemplateCodec::decode(AssetEncode::Template(roots), nullptr, nullptr, out, &why)) << why;
        return out.empty() ? nullptr : out.front();
    }
};

// Objects by index in pre-order: 0 Panel, 1 Slider, 2 Fill, 3 Handle, 4 Toggle, 5 Mark, 6 Group,
// 7 Scroll, 8 Content, 9 Bar, 10 Name, 11 Label, 12 Grid.
std::vector<TemplateNode> Panel() {
    using T = TemplatePropertyType;
    (void)T{};
    // The slider is object 1 and names objects 2 and 3, its own children, which come after it in
    // the order. Such references can only be resolved once the later objects exist.
    TemplateNode slider =
        Node("Slider",
             {Rect(),
              {"Slider",
               {Num("minValue", 0), Num("maxValue", 10), Flag("wholeNumbers", true), Num("value", 4),
                Str("direction", "RightToLeft"), Ref("fillRect", 2), Ref("handleRect", 3)}}},
             {Node("Fill", {Rect()}), Node("Handle", {Rect()})});
    // Group 6 is a sibling that comes later, so this reference leaves the toggle's own subtree.
    TemplateNode toggle =
        Node("Toggle", {Rect(), {"Toggle", {Flag("isOn", true), Ref("group", 6), Ref("graphic", 5)}}},
             {Node("Mark", {Rect(), {"Image", {}}})});
    // This object has no rect transform, as the group draws nothing and only ties toggles
    // together.
    TemplateNode group = Node("Group", {{"ToggleGroup", {Flag("allowSwitchOff", true)}}});
    TemplateNode scroll = Node(
        "Scroll",
        {Rect(),
         {"ScrollView",
          {Ref("content", 8), Flag("horizontal", false), Str("movementType", "Clamped"),
           Num("elasticity", 0.3f), Ref("verticalScrollbar", 9)}}},
        {Node("Content", {Rect()}),
         Node("Bar", {Rect(),
                      {"Scrollbar",
                       {Num("size", 0.5f), Int("numberOfSteps", 3), Str("direction", "BottomToTop")}}})});
    // The text is listed ahead of the limit, and the field must still end up with "hel": the limit
    // has to apply whichever of the two is listed first.
    TemplateNode name = Node(
        "Name",
        {Rect(), {"InputField", {Str("text", "hello"), Int("characterLimit", 3), Ref("textComponent", 11)}}},
        {Node("Label", {Rect(), {"Text", {}}})});
    // The third padding number is the top one, which ExpectPanel reads back as 3.
    TemplateNode grid = Node(
        "Grid", {Rect(),
                 {"GridLayout",
                  {Vec("cellSize", {30, 20}), Vec("padding", {1, 2, 3, 4}), Str("startCorner", "LowerRight"),
                   Str("constraint", "FixedColumnCount"), Int("constraintCount", 4)}}});
    // The order of this list fixes the indices used above. Adding, removing or moving an object
    // shifts those of all objects after it, and the references have to be changed with them.
    return {Node("Panel", {Rect(), {"Button", {Flag("interactable", false), Ref("targetGraphic", 5)}}},
                 {slider, toggle, group, scroll, name, grid})};
}

// Runs on the decoded template and on its copy. The expected targets are looked up by path below
// the given root, so a reference in the copy that still led to the template would fail here.
void ExpectPanel(SceneObject* root) {
    Transform* t = root->transform();
    auto find = [&](const char* path) { return t->find(path)->sceneObject(); };
    Button* button = root->get<Button>();
    ASSERT_NE(button, nullptr);
    EXPECT_FALSE(button->interactable());
    EXPECT_EQ(button->targetGraphic(), find("Toggle/Mark")->get<Image>());

    Slider* slider = find("Slider")->get<Slider>();
    ASSERT_NE(slider, nullptr);
    EXPECT_EQ(slider->maxValue(), 10.0f);
    EXPECT_TRUE(slider->wholeNumbers());
    EXPECT_EQ(slider->value(), 4.0f);
    EXPECT_EQ(slider->direction(), SlideDirection::RightToLeft);
    EXPECT_EQ(slider->fillRect(), find("Slider/Fill")->transform());
    // The value 4 of 10 fills 0.4 of the width. From right to left that part ends at the right
    // edge, so its lower anchor is 1 - 0.4 = 0.6.
    EXPECT_FLOAT_EQ(slider->fillRect()->anchorMin().x, 0.6f)
        << "the fill shows the value once its rect is known";

    Toggle* toggle = find("Toggle")->get<Toggle>();
    ASSERT_NE(toggle, nullptr);
    EXPECT_TRUE(toggle->isOn());
    EXPECT_EQ(toggle->group(), find("Group")->get<ToggleGroup>());
    EXPECT_EQ(toggle->graphic(), find("Toggle/Mark")->get<Image>());
    EXPECT_TRUE(toggle->group()->allowSwitchOff());

    ScrollView* view = find("Scroll")->get<ScrollView>();
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->content(), find("Scroll/Content")->transform());
    EXPECT_FALSE(view->horizontal());
    EXPECT_EQ(view->movementType(), ScrollView::MovementType::Clamped);
    EXPECT_FLOAT_EQ(view->elasticity(), 0.3f);
    EXPECT_EQ(view->verticalScrollbar(), find("Scroll/Bar")->get<Scrollbar>());
    EXPECT_EQ(view->verticalScrollbar()->numberOfSteps(), 3);

    InputField* field = find("Name")->get<InputField>();
    ASSERT_NE(field, nullptr);
    // The template holds "hello" with a limit of 3.
    EXPECT_EQ(field->text(), "hel") << "cut to the limit";
    EXPECT_EQ(field->textComponent(), find("Name/Label")->get<Text>());

    GridLayout* grid = find("Grid")->get<GridLayout>();
    ASSERT_NE(grid, nullptr);
    EXPECT_EQ(grid->cellSize(), (Vector2{30, 20}));
    EXPECT_EQ(grid->padding().top, 3);
    EXPECT_EQ(grid->startCorner(), GridLayout::Corner::LowerRight);
    EXPECT_EQ(grid->constraint(), GridLayout::Constraint::FixedColumnCount);
    EXPECT_EQ(grid->constraintCount(), 4);
}

TEST_F(WidgetTemplateTest, ControlsAndTheirReferencesSurviveTheTemplateAndItsCopies) {
    SceneObject* tpl = Decode(Panel());
    ASSERT_NE(tpl, nullptr);
    {
        // ExpectPanel is called twice with the same checks; the trace tells which call a failure
        // came from.
        SCOPED_TRACE("decoded");
        ExpectPanel(tpl);
    }
    SceneObject* copy = SceneObject::copy(tpl);
    {
        SCOPED_TRACE("copy");
        ExpectPanel(copy);
    }
    // States directly that the copied toggle has left the template's group. If it had not,
    // switching the copy could change the template's toggles.
    EXPECT_NE(copy->transform()->find("Toggle")->sceneObject()->get<Toggle>()->group(),
              tpl->transform()->find("Group")->sceneObject()->get<ToggleGroup>());
    // No warning means that every property in the panel was known to its component and had a
    // fitting type and value.
    EXPECT_EQ(log.count(LogType::Warning), 0u);
}

TEST_F(WidgetTemplateTest, BadValuesAndReferencesAreReportedAndLeaveDefaults) {
    // Six faults, each with one warning: an unknown direction, a reference to object 1, which has
    // no rect transform, a bool for a number, three numbers for a two-number size, an unknown
    // constraint, and a property the grid does not have.
    std::vector<TemplateNode> roots = {
        Node("Bad",
             {Rect(),
              {"Slider", {Str("direction", "Sideways"), Ref("fillRect", 1), Flag("value", true)}},
              {"GridLayout", {Vec("cellSize", {1, 2, 3}), Str("constraint", "Round"), Num("zoom", 2)}}},
             {Node("Plain", {})})};
    // Bad properties do not fail the decoding: the helper still expects success, and the
    // components are there with their defaults.
    SceneObject* o = Decode(roots);
    ASSERT_NE(o, nullptr);
    Slider* slider = o->get<Slider>();
    ASSERT_NE(slider, nullptr);
    EXPECT_EQ(slider->direction(), SlideDirection::LeftToRight);
    EXPECT_EQ(slider->fillRect(), nullptr) << "a plain object has no rect transform";
    GridLayout* grid = o->get<GridLayout>();
    ASSERT_NE(grid, nullptr);
    EXPECT_EQ(grid->cellSize(), (Vector2{100, 100}));
    EXPECT_EQ(grid->constraint(), GridLayout::Constraint::Flexible);
    EXPECT_EQ(log.count(LogType::Warning), 6u);
}

}  // namespace
