/*
 * Registers factories that build two camera components from template properties, after calling the
 * registration of the Bezier line and touch joystick types. Each factory passes the raw properties
 * through checkedProperties with the names and types it accepts, makes the component, then sets
 * its fields from the resulting bag.
 */
#include "battle/BattleComponentTypes.h"

#include <memory>
#include <string>

#include "battle/CameraRoadBezierDrawLine.h"
#include "battle/MouseInput.h"
#include "battle/TouchJoystickTypes.h"
#include "engine/ComponentTypes.h"
#include "engine/EngineLog.h"
#include "engine/TemplateReaders.h"

namespace {

using TemplateReaders::applyEnabled;

using Type = TemplatePropertyType;

// A design size of 0 or less would divide by zero when the view is widened.
int32_t positiveInt(const PropertyBag& bag, const char* name, int32_t def) {
    // A missing property keeps the default without a warning; only a given value of 0 or less,
    // such as -5, is reported.
    if (!bag.find(name)) return def;
    const int32_t v = bag.getInt(name, def);
    if (v > 0) return v;
    EngineLog::warning(std::string("CameraScale ") + name + " must be above 0; " + std::to_string(def) +
                       " is kept");
    return def;
}

std::unique_ptr<Component> makeCameraScale(const PropertyBag& raw, const TemplateContext&) {
    const PropertyBag bag = ComponentTypes::checkedProperties(
        "CameraScale", raw,
        {{"enabled", Type::Bool}, {"ManualWidth", Type::Int}, {"ManualHeight", Type::Int}});
    auto s = std::make_unique<Saroq::CameraScale>();
    applyEnabled(*s, bag);
    // The component's own initial value is passed as the default, so a refused width leaves it
    // unchanged.
    s->ManualWidth = positiveInt(bag, "ManualWidth", s->ManualWidth);
    s->ManualHeight = positiveInt(bag, "ManualHeight", s->ManualHeight);
    return s;
}

std::unique_ptr<Component> makeCameraTextureRenderMode(const PropertyBag& raw, const TemplateContext&) {
    const PropertyBag bag =
        ComponentTypes::checkedProperties("CameraTextureRenderMode", raw, {{"enabled", Type::Bool}});
    auto m = std::make_unique<Saroq::CameraTextureRenderMode>();
    applyEnabled(*m, bag);
    return m;
}

}  // namespace

void BattleComponentTypes::Register() {
    Saroq::BezierDrawLine::Register();
    TouchJoystickTypes::Register();
    ComponentTypes::add("CameraScale", makeCameraScale);
    ComponentTypes::add("CameraTextureRenderMode", makeCameraTextureRenderMode);
}
