// The interface controls and the event system as templates carry them (docs/formats.md). A
// reference to another object's component (a target graphic, a fill rect, a scroll bar, a toggle
// group) is an object reference resolved once the whole template is built; an object without
// the wanted component is reported and the reference left unset.
#include <array>
#include <initializer_list>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "engine/ComponentTypes.h"
#include "engine/EngineLog.h"
#include "engine/EventSystem.h"
#include "engine/Graphic.h"
#include "engine/GridLayout.h"
#include "engine/InputField.h"
#include "engine/PointerInputModule.h"
#include "engine/RectTransform.h"
#include "engine/SceneObject.h"
#include "engine/ScrollView.h"
#include "engine/Selectable.h"
#include "engine/Slider.h"
#include "engine/TemplateReaders.h"
#include "engine/Text.h"
#include "engine/Toggle.h"

namespace {

using Type = TemplatePropertyType;
using Known = ComponentTypes::KnownProperty;

// What every control reads.
constexpr Known kSelectable[] = {
    {"enabled", Type::Bool}, {"interactable", Type::Bool}, {"targetGraphic", Type::ObjectRef}};

// Joins the shared control properties with the control's own into one list and has the raw bag
// checked against it; the maker then reads only the bag that comes back. A property added to a
// control has to go into its list, with its type, as well as into the code that reads it. With an
// empty own list, as for a button, the list is the three shared entries.
PropertyBag checkedWith(const char* type, const PropertyBag& raw, std::initializer_list<Known> own) {
    std::vector<Known> all(std::begin(kSelectable), std::end(kSelectable));
    all.insert(all.end(), own.begin(), own.end());
    return ComponentTypes::checkedProperties(type, raw, all);
}

using TemplateReaders::refer;

// Applies the shared part of each control, so the makers call it right after creating the
// component and then add only what is their own. The type text is passed along for the lookup of
// the reference and does not affect which properties are read.
void applySelectable(const char* type, Selectable& s, const PropertyBag& bag, const TemplateContext& ctx) {
    // An absent "enabled" leads to no call at all, so the component keeps the state it was
    // constructed with. An absent "interactable" is different: the next line writes true in that
    // case.
    if (bag.find("enabled")) s.setEnabled(bag.getBool("enabled", true));
    s.setInteractable(bag.getBool("interactable", true));
    // The setter captures nothing and receives both objects as arguments, because it runs once the
    // template is built, when this function's locals are gone. The pointer to the control stays
    // good until then: the makers return a unique_ptr, which moves ownership but not the object.
    refer<Graphic>(type, bag, ctx, "targetGraphic", &s,
                   [](Selectable& c, Graphic* g) { c.setTargetGraphic(g); });
}

// A named choice of an enumeration; unknown names are reported and the default kept.
template <class E, size_t N>
void choose(const char* type, const PropertyBag& bag, const char* name,
            const std::array<std::pair<const char*, E>, N>& names, E& out) {
    // An absent property returns without a message and leaves out as it was, so the caller must
    // put the default into out before calling.
    if (!bag.find(name)) return;
    const std::string v = bag.getString(name);
    // The comparison is exact, including case: "LeftToRight" matches, while "leftToRight" falls
    // through to the warning.
    for (const auto& [text, value] : names)
        if (v == text) {
            out = value;
            return;
        }
    // Out has not been written when this is reached. For a slider with direction "Up" the message
    // reads: Slider direction "Up" is unknown; the default is kept.
    EngineLog::warning(std::string(type) + " " + name + " \"" + v + "\" is unknown; the default is kept");
}

// Shared by the scrollbar and the slider, so both accept the same four spellings. A new direction
// has to be added here, and the array size raised, before templates can name it.
constexpr std::array<std::pair<const char*, SlideDirection>, 4> kDirections{
    {{"LeftToRight", SlideDirection::LeftToRight},
     {"RightToLeft", SlideDirection::RightToLeft},
     {"BottomToTop", SlideDirection::BottomToTop},
     {"TopToBottom", SlideDirection::TopToBottom}}};

// A button adds no properties, so the shared three are the whole list and applySelectable does all
// the work. As with the other makers, the caller receives sole ownership of the component.
std::unique_ptr<Component> makeButton(const PropertyBag& raw, const TemplateContext& ctx) {
    const PropertyBag bag = checkedWith("Button", raw, {});
    auto b = std::make_unique<Button>();
    applySelectable("Button", *b, bag, ctx);
    return b;
}

// Reads the shared control properties, then the toggle's state, then registers its two references.
// The state is written at once, while group and graphic are filled in later, so the toggle has no
// group from the template yet when isOn is set.
std::unique_ptr<Component> makeToggle(const PropertyBag& raw, const TemplateContext& ctx) {
    const PropertyBag bag = checkedWith(
        "Toggle", raw, {{"isOn", Type::Bool}, {"group", Type::ObjectRef}, {"graphic", Type::ObjectRef}});
    auto t = std::make_unique<Toggle>();
    applySelectable("Toggle", *t, bag, ctx);
    // Goes through the setter without notification, since this is the starting state of an object
    // still being built and not a change made by a user. An absent isOn means off.
    t->setIsOnWithoutNotify(bag.getBool("isOn", false));
    refer<ToggleGroup>("Toggle", bag, ctx, "group", t.get(),
                       [](Toggle& c, ToggleGroup* g) { c.setGroup(g); });
    refer<Graphic>("Toggle", bag, ctx, "graphic", t.get(), [](Toggle& c, Graphic* g) { c.setGraphic(g); });
    return t;
}

// A toggle group is not a Selectable, so it lists its properties itself: checkedWith would also
// admit interactable and targetGraphic, which nothing here would apply. The context has no name
// because the group holds no references; its members point to it through their own "group".
std::unique_ptr<Component> makeToggleGroup(const PropertyBag& raw, const TemplateContext&) {
    const PropertyBag bag = ComponentTypes::checkedProperties(
        "ToggleGroup", raw, {{"enabled", Type::Bool}, {"allowSwitchOff", Type::Bool}});
    auto g = std::make_unique<ToggleGroup>();
    if (bag.find("enabled")) g->setEnabled(bag.getBool("enabled", true));
    // Written even when absent, so a template that says nothing gets false whatever the component
    // starts with.
    g->setAllowSwitchOff(bag.getBool("allowSwitchOff", false));
    return g;
}

// The property list and the code that applies it both come from the two ComponentTypes functions
// at the end of the file. They are kept apart from this maker so that another slider-like type can
// use the same pair and add properties of its own.
std::unique_ptr<Component> makeSlider(const PropertyBag& raw, const TemplateContext& ctx) {
    const PropertyBag bag =
        ComponentTypes::checkedProperties("Slider", raw, ComponentTypes::sliderProperties());
    auto s = std::make_unique<Slider>();
    ComponentTypes::applySliderProperties(*s, "Slider", bag, ctx);
    return s;
}

// Differs from the slider in having a size and a number of steps, and no minimum, maximum or fill
// rect.
std::unique_ptr<Component> makeScrollbar(const PropertyBag& raw, const TemplateContext& ctx) {
    const PropertyBag bag = checkedWith("Scrollbar", raw,
                                        {{"value", Type::Float},
                                         {"size", Type::Float},
                                         {"numberOfSteps", Type::Int},
                                         {"direction", Type::String},
                                         {"handleRect", Type::ObjectRef}});
    auto s = std::make_unique<Scrollbar>();
    applySelectable("Scrollbar", *s, bag, ctx);
    // Holds the default for both cases in which choose writes nothing: no direction in the
    // template, or an unknown one. The setter below is therefore called in every case.
    SlideDirection dir = SlideDirection::LeftToRight;
    choose("Scrollbar", bag, "direction", kDirections, dir);
    s->setDirection(dir);
    // Size is written only if the template gives it, so the scrollbar's own default stands
    // otherwise. Steps and value have their defaults here instead, both 0.
    if (bag.find("size")) s->setSize(bag.getFloat("size"));
    s->setNumberOfSteps(bag.getInt("numberOfSteps", 0));
    // Comes after direction, size and step count, so the setter finds these already in place when
    // it receives the value.
    s->setValueWithoutNotify(bag.getFloat("value", 0.0f));
    refer<RectTransform>("Scrollbar", bag, ctx, "handleRect", s.get(),
                         [](Scrollbar& c, RectTransform* r) { c.setHandleRect(r); });
    return s;
}

// Like the grid and the toggle group, a scroll view does not take the shared control properties,
// so "enabled" is listed and applied here. Its content, viewport and two scrollbars are components
// of other objects and are linked through refer.
std::unique_ptr<Component> makeScrollView(const PropertyBag& raw, const TemplateContext& ctx) {
    const PropertyBag bag = ComponentTypes::checkedProperties("ScrollView", raw,
                                                              {{"enabled", Type::Bool},
                                                               {"content", Type::ObjectRef},
                                                               {"viewport", Type::ObjectRef},
                                                               {"horizontal", Type::Bool},
                                                               {"vertical", Type::Bool},
                                                               {"movementType", Type::String},
                                                               {"elasticity", Type::Float},
                                                               {"inertia", Type::Bool},
                                                               {"decelerationRate", Type::Float},
                                                               {"scrollSensitivity", Type::Float},
                                                               {"horizontalScrollbar", Type::ObjectRef},
                                                               {"verticalScrollbar", Type::ObjectRef}});
    auto v = std::make_unique<ScrollView>();
    if (bag.find("enabled")) v->setEnabled(bag.getBool("enabled", true));
    // Both axes scroll unless the template turns one off, so a purely vertical list has to say
    // "horizontal": false.
    v->setHorizontal(bag.getBool("horizontal", true));
    v->setVertical(bag.getBool("vertical", true));
    ScrollView::MovementType movement = ScrollView::MovementType::Elastic;
    // The table is built in place because no other component uses these names. An absent or
    // unknown name leaves movement at Elastic.
    choose("ScrollView", bag, "movementType",
           std::array<std::pair<const char*, ScrollView::MovementType>, 3>{
               {{"Unrestricted", ScrollView::MovementType::Unrestricted},
                {"Elastic", ScrollView::MovementType::Elastic},
                {"Clamped", ScrollView::MovementType::Clamped}}},
           movement);
    v->setMovementType(movement);
    // Elasticity, deceleration rate and scroll sensitivity are passed on only when present. Their
    // defaults thus live in ScrollView alone, and changing them there needs no change here.
    if (bag.find("elasticity")) v->setElasticity(bag.getFloat("elasticity"));
    v->setInertia(bag.getBool("inertia", true));
    if (bag.find("decelerationRate")) v->setDecelerationRate(bag.getFloat("decelerationRate"));
    if (bag.find("scrollSensitivity")) v->setScrollSensitivity(bag.getFloat("scrollSensitivity"));
    refer<RectTransform>("ScrollView", bag, ctx, "content", v.get(),
                         [](ScrollView& c, RectTransform* r) { c.setContent(r); });
    refer<RectTransform>("ScrollView", bag, ctx, "viewport", v.get(),
                         [](ScrollView& c, RectTransform* r) { c.setViewport(r); });
    // Asks for a Scrollbar, not just any object: the reference names an object, and the link is
    // made to the component of this type on it. The view may therefore stand before its scrollbars
    // in the template.
    refer<Scrollbar>("ScrollView", bag, ctx, "horizontalScrollbar", v.get(),
                     [](ScrollView& c, Scrollbar* s) { c.setHorizontalScrollbar(s); });
    refer<Scrollbar>("ScrollView", bag, ctx, "verticalScrollbar", v.get(),
                     [](ScrollView& c, Scrollbar* s) { c.setVerticalScrollbar(s); });
    return v;
}

// Sets the limit and the text at once and leaves the two display components to be linked later, so
// no Text has been attached by the template when the text is set.
std::unique_ptr<Component> makeInputField(const PropertyBag& raw, const TemplateContext& ctx) {
    const PropertyBag bag = checkedWith("InputField", raw,
                                        {{"text", Type::String},
                                         {"characterLimit", Type::Int},
                                         {"textComponent", Type::ObjectRef},
                                         {"placeholder", Type::ObjectRef}});
    auto f = std::make_unique<InputField>();
    applySelectable("InputField", *f, bag, ctx);
    // The limit goes in before the text, so that the text setter already sees it. An absent limit
    // is written as 0.
    f->setCharacterLimit(bag.getInt("characterLimit", 0));
    f->setTextWithoutNotify(bag.getString("text"));
    // The typed text needs a Text component, while the placeholder below asks only for a Graphic.
    refer<Text>("InputField", bag, ctx, "textComponent", f.get(),
                [](InputField& c, Text* t) { c.setTextComponent(t); });
    refer<Graphic>("InputField", bag, ctx, "placeholder", f.get(),
                   [](InputField& c, Graphic* g) { c.setPlaceholder(g); });
    return f;
}

// A layout and not a control, so it has its own property list. Vectors of the wrong length and
// unknown names each log a warning and keep a default, so one bad property does not stop the
// others from being applied.
std::unique_ptr<Component> makeGridLayout(const PropertyBag& raw, const TemplateContext&) {
    const PropertyBag bag = ComponentTypes::checkedProperties("GridLayout", raw,
                                                              {{"enabled", Type::Bool},
                                                               {"cellSize", Type::Vector},
                                                               {"spacing", Type::Vector},
                                                               {"padding", Type::Vector},
                                                               {"startCorner", Type::String},
                                                               {"startAxis", Type::String},
                                                               {"childAlignment", Type::String},
                                                               {"constraint", Type::String},
                                                               {"constraintCount", Type::Int}});
    using G = GridLayout;
    auto g = std::make_unique<G>();
    if (bag.find("enabled")) g->setEnabled(bag.getBool("enabled", true));
    // Handles the two-number properties alike; the member pointer says which setter receives the
    // pair. "cellSize" of 100 and 50 calls setCellSize with Vector2{100, 50}, while an absent
    // property does nothing.
    auto vec2 = [&](const char* name, void (G::*set)(const Vector2&)) {
        if (!bag.find(name)) return;
        const std::vector<float> v = bag.getVector(name);
        // The length must be exactly 2: one number or three logs the warning and the setter is not
        // called.
        if (v.size() == 2)
            (g.get()->*set)(Vector2{v[0], v[1]});
        else
            EngineLog::warning(std::string("GridLayout ") + name + " needs 2 numbers; the default is kept");
    };
    vec2("cellSize", &G::setCellSize);
    vec2("spacing", &G::setSpacing);
    // Kept apart from vec2 because it takes four numbers and stores integers.
    if (bag.find("padding")) {
        const std::vector<float> p = bag.getVector("padding");
        // The casts cut off the fraction towards zero, so 4.9 becomes 4 and -1.5 becomes -1. The
        // order is left, right, top, bottom, so the two horizontal sides come first.
        if (p.size() == 4)
            g->setPadding({static_cast<int>(p[0]), static_cast<int>(p[1]), static_cast<int>(p[2]),
                           static_cast<int>(p[3])});
        else
            EngineLog::warning(
                "GridLayout padding needs 4 numbers (left, right, top, bottom); the default is kept");
    }
    // This and the three choices below follow one pattern: a local holds the default, choose may
    // replace it, and the setter is called in any case. The defaults here therefore override
    // whatever GridLayout starts with.
    G::Corner corner = G::Corner::UpperLeft;
    choose("GridLayout", bag, "startCorner",
           std::array<std::pair<const char*, G::Corner>, 4>{{{"UpperLeft", G::Corner::UpperLeft},
                                                             {"UpperRight", G::Corner::UpperRight},
                                                             {"LowerLeft", G::Corner::LowerLeft},
                                                             {"LowerRight", G::Corner::LowerRight}}},
           corner);
    g->setStartCorner(corner);
    G::Axis axis = G::Axis::Horizontal;
    choose("GridLayout", bag, "startAxis",
           std::array<std::pair<const char*, G::Axis>, 2>{
               {{"Horizontal", G::Axis::Horizontal}, {"Vertical", G::Axis::Vertical}}},
           axis);
    g->setStartAxis(axis);
    G::Alignment align = G::Alignment::UpperLeft;
    // Each name gives the row first and then the column, so "LowerLeft" is valid and "LeftLower"
    // is reported as unknown.
    choose("GridLayout", bag, "childAlignment",
           std::array<std::pair<const char*, G::Alignment>, 9>{{{"UpperLeft", G::Alignment::UpperLeft},
                                                                {"UpperCenter", G::Alignment::UpperCenter},
                                                                {"UpperRight", G::Alignment::UpperRight},
                                                                {"MiddleLeft", G::Alignment::MiddleLeft},
                                                                {"MiddleCenter", G::Alignment::MiddleCenter},
                                                                {"MiddleRight", G::Alignment::MiddleRight},
                                                                {"LowerLeft", G::Alignment::LowerLeft},
                                                                {"LowerCenter", G::Alignment::LowerCenter},
                                                                {"LowerRight", G::Alignment::LowerRight}}},
           align);
    g->setChildAlignment(align);
    G::Constraint constraint = G::Constraint::Flexible;
    choose("GridLayout", bag, "constraint",
           std::array<std::pair<const char*, G::Constraint>, 3>{
               {{"Flexible", G::Constraint::Flexible},
                {"FixedColumnCount", G::Constraint::FixedColumnCount},
                {"FixedRowCount", G::Constraint::FixedRowCount}}},
           constraint);
    g->setConstraint(constraint);
    // Written whatever the constraint is, including Flexible, with 2 when the template gives no
    // count.
    g->setConstraintCount(bag.getInt("constraintCount", 2));
    return g;
}

// Holds no references, so the context goes unused. The drag threshold is passed on only when
// present, which leaves its default to EventSystem.
std::unique_ptr<Component> makeEventSystem(const PropertyBag& raw, const TemplateContext&) {
    const PropertyBag bag = ComponentTypes::checkedProperties(
        "EventSystem", raw, {{"enabled", Type::Bool}, {"dragThreshold", Type::Int}});
    auto e = std::make_unique<EventSystem>();
    if (bag.find("enabled")) e->setEnabled(bag.getBool("enabled", true));
    if (bag.find("dragThreshold")) e->setDragThreshold(bag.getInt("dragThreshold"));
    return e;
}

// The one property is "enabled"; the module otherwise starts as constructed.
std::unique_ptr<Component> makePointerInputModule(const PropertyBag& raw, const TemplateContext&) {
    const PropertyBag bag =
        ComponentTypes::checkedProperties("PointerInputModule", raw, {{"enabled", Type::Bool}});
    auto m = std::make_unique<PointerInputModule>();
    if (bag.find("enabled")) m->setEnabled(bag.getBool("enabled", true));
    return m;
}

}  // namespace

// Pairs each type name with its maker. The names come from the classes' kTypeName, but the makers
// spell the name again in their messages and checks, so renaming a type means changing both. A new
// maker cannot be reached through this list until it has an entry here.
std::vector<std::pair<std::string, ComponentTypes::Factory>> ComponentTypes::widgetTypes() {
    return {{std::string(Button::kTypeName), makeButton},
            {std::string(Toggle::kTypeName), makeToggle},
            {std::string(ToggleGroup::kTypeName), makeToggleGroup},
            {std::string(Slider::kTypeName), makeSlider},
            {std::string(Scrollbar::kTypeName), makeScrollbar},
            {std::string(ScrollView::kTypeName), makeScrollView},
            {std::string(InputField::kTypeName), makeInputField},
            {std::string(GridLayout::kTypeName), makeGridLayout},
            {std::string(EventSystem::kTypeName), makeEventSystem},
            {std::string(PointerInputModule::kTypeName), makePointerInputModule}};
}

// Builds the list in three parts: the shared control properties, the slider's seven, then the
// caller's own. With no own entries that makes 3 + 7 = 10.
std::vector<ComponentTypes::KnownProperty> ComponentTypes::sliderProperties(
    std::initializer_list<KnownProperty> own) {
    std::vector<Known> all(std::begin(kSelectable), std::end(kSelectable));
    all.insert(all.end(), {{"minValue", Type::Float},
                           {"maxValue", Type::Float},
                           {"wholeNumbers", Type::Bool},
                           {"value", Type::Float},
                           {"direction", Type::String},
                           {"fillRect", Type::ObjectRef},
                           {"handleRect", Type::ObjectRef}});
    all.insert(all.end(), own.begin(), own.end());
    return all;
}

// Expects a bag that was checked against sliderProperties, since it reads every name on that list
// apart from the caller's own. The caller passes its own type name, so warnings name that type and
// not the plain slider.
void ComponentTypes::applySliderProperties(Slider& s, const char* type, const PropertyBag& bag,
                                           const TemplateContext& ctx) {
    applySelectable(type, s, bag, ctx);
    SlideDirection dir = SlideDirection::LeftToRight;
    choose(type, bag, "direction", kDirections, dir);
    s.setDirection(dir);
    // Minimum, maximum and whole numbers are set before the value, so the value setter sees the
    // final range.
    s.setMinValue(bag.getFloat("minValue", 0.0f));
    s.setMaxValue(bag.getFloat("maxValue", 1.0f));
    s.setWholeNumbers(bag.getBool("wholeNumbers", false));
    // The fallback is read back from the slider, which is why it has to follow setMinValue. With a
    // minimum of 2 and no value, the slider starts at its minimum and not at 0.
    s.setValueWithoutNotify(bag.getFloat("value", s.minValue()));
    // Both rects are linked once the template is built, so the value above is set while the
    // template has attached neither.
    refer<RectTransform>(type, bag, ctx, "fillRect", &s,
                         [](Slider& c, RectTransform* r) { c.setFillRect(r); });
    refer<RectTransform>(type, bag, ctx, "handleRect", &s,
                         [](Slider& c, RectTransform* r) { c.setHandleRect(r); });
}
