/*
 * Builds joystick and touch area components from template properties. Register ties each type name
 * to a maker, which passes the raw bag through checkedProperties with the known names and types,
 * creates the component and overwrites defaults with the properties that are present. Small
 * readers keep the default when a number is not finite or an enumeration is out of range.
 * References to other objects go through refer, whose callback stores the target in the component.
 * The two axes share one reader and are told apart by a name prefix.
 */
#include "battle/TouchJoystickTypes.h"

#include <cmath>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "battle/TouchJoystick.h"
#include "battle/TouchJoystickArea.h"
#include "engine/ComponentTypes.h"
#include "engine/EngineLog.h"
#include "engine/TemplateReaders.h"

namespace {

using TemplateReaders::applyEnabled;
using TemplateReaders::refer;
using Type = TemplatePropertyType;

// An enumeration value outside its range keeps the default, with a warning naming it.
template <class E>
void enumValue(const char* type, const PropertyBag& bag, const char* name, int lo, int hi, E& out) {
    // An absent property leaves here without a warning. With joystickArea limited to 0 to 9, a 9
    // is stored as BottomRight, while a 10 is logged and FullScreen stays. The bounds are written
    // at each call, so a new enumerator also needs its upper bound raised there.
    if (!bag.find(name)) return;
    const int v = bag.getInt(name, static_cast<int>(out));
    if (v >= lo && v <= hi) {
        out = static_cast<E>(v);
        return;
    }
    EngineLog::warning(std::string(type) + " " + name + " " + std::to_string(v) + " is out of range " +
                       std::to_string(lo) + " to " + std::to_string(hi) + "; the default is kept");
}

// A finite number, else the default with a warning.
void finite(const char* type, const PropertyBag& bag, const std::string& name, float& out) {
    if (!bag.find(name)) return;
    const float v = bag.getFloat(name, out);
    // NaN and both infinities fail this test and leave out untouched.
    if (std::isfinite(v)) {
        out = v;
        return;
    }
    EngineLog::warning(std::string(type) + " " + name + " must be a finite number; the default is kept");
}

void boolean(const PropertyBag& bag, const std::string& name, bool& out) {
    if (bag.find(name)) out = bag.getBool(name, out);
}

// makeJoystick repeats these prefixes as literals when it calls readAxis. Both places must agree,
// or an axis is read under names that are not in the known list.
const char* const kAxisPrefixes[] = {"horizontal", "vertical"};

// Built once: the known-property list keeps pointers into the names.
const std::vector<ComponentTypes::KnownProperty>& joystickProperties() {
    static const std::vector<std::pair<std::string, Type>> named = [] {
        std::vector<std::pair<std::string, Type>> p = {
            {"enabled", Type::Bool},
            {"visible", Type::Bool},
            {"activated", Type::Bool},
            {"joystickType", Type::Int},
            {"isDynamicResetPos", Type::Bool},
            {"isBoundTouch", Type::Bool},
            {"allowJoystickOverTouchPad", Type::Bool},
            {"radiusBase", Type::Int},
            {"radiusBaseValue", Type::Float},
            {"joystickArea", Type::Int},
            {"userArea", Type::ObjectRef},
            {"thumb", Type::ObjectRef},
            {"isNoReturnThumb", Type::Bool},
            {"isNoOffsetThumb", Type::Bool},
            {"enableKeySimulation", Type::Bool},
            {"isTurnAndMove", Type::Bool},
            {"tmSpeed", Type::Float},
            {"tmAdditionnalRotation", Type::Float},
            {"isTmLockInJump", Type::Bool},
            {"enableCamera", Type::Bool},
            {"cameraMode", Type::Int},
            {"cameraTargetMode", Type::Int},
            {"camTargetTag", Type::String},
            {"camera", Type::ObjectRef},
            {"cameraLookAt", Type::ObjectRef},
            {"followOffset", Type::Vector},
            {"followDistance", Type::Float},
            {"followHeight", Type::Float},
            {"followHeightDamping", Type::Float},
            {"followRotationDamping", Type::Float},
        };
        // Joining prefix and suffix gives names such as horizontalThreshold and verticalThreshold:
        // nine suffixes for two axes, so 18 entries on top of the 30 above.
        for (const char* a : kAxisPrefixes)
            for (auto [suffix, t] :
                 std::vector<std::pair<const char*, Type>>{{"Enabled", Type::Bool},
                                                           {"Inverted", Type::Bool},
                                                           {"Threshold", Type::Float},
                                                           {"DeadValue", Type::Float},
                                                           {"ActionOn", Type::Int},
                                                           {"Inertia", Type::Bool},
                                                           {"Gravity", Type::Float},
                                                           {"Speed", Type::Float},
                                                           {"DirectAction", Type::ObjectRef}})
                p.emplace_back(std::string(a) + suffix, t);
        return p;
    }();
    // The names are complete before the first c_str() is taken. Adding to that vector later could
    // move the strings and leave the stored pointers dangling, so a new property belongs in the
    // list above, not after this step.
    static const std::vector<ComponentTypes::KnownProperty> known = [] {
        std::vector<ComponentTypes::KnownProperty> k;
        for (const auto& [name, type] : named) k.push_back({name.c_str(), type});
        return k;
    }();
    return known;
}

void readAxis(const PropertyBag& bag, const TemplateContext& ctx, const char* prefix, TouchJoystick* joy,
              TouchAxis& axis) {
    const std::string p(prefix);
    boolean(bag, p + "Enabled", axis.enable);
    boolean(bag, p + "Inverted", axis.invertedAxis);
    finite("TouchJoystick", bag, p + "Threshold", axis.axisThreshold);
    // The dead value has a checking setter, so it is read through a local copy. The copy starts
    // from the current value, which means a number that is not finite just sets the same value
    // again.
    if (bag.find(p + "DeadValue")) {
        float dead = axis.DeadValue();
        finite("TouchJoystick", bag, p + "DeadValue", dead);
        axis.SetDeadValue(dead);  // refuses, with an error, anything outside [0, 1)
    }
    enumValue("TouchJoystick", bag, (p + "ActionOn").c_str(), 0, 1, axis.actionOn);
    boolean(bag, p + "Inertia", axis.isEnertia);
    finite("TouchJoystick", bag, p + "Gravity", axis.gravity);
    finite("TouchJoystick", bag, p + "Speed", axis.speed);
    // Comparing addresses tells which axis this is, so axis must be a member of joy. The callback
    // keeps only this flag and picks the axis from the joystick passed to it, holding no reference
    // to axis itself.
    const bool horizontal = &axis == &joy->axisX;
    refer<Transform>("TouchJoystick", bag, ctx, (p + "DirectAction").c_str(), joy,
                     [horizontal](TouchJoystick& j, Transform* t) {
                         (horizontal ? j.axisX : j.axisY).directTransform.reset(t);
                     });
}

std::unique_ptr<Component> makeJoystick(const PropertyBag& raw, const TemplateContext& ctx) {
    const PropertyBag bag = ComponentTypes::checkedProperties(
        "TouchJoystick", raw, std::span<const ComponentTypes::KnownProperty>(joystickProperties()));
    auto j = std::make_unique<TouchJoystick>();
    applyEnabled(*j, bag);
    // These two are stored directly in the fields, unlike the script properties, which go through
    // setVisibility and setActivated. The joystick is still under construction here and owned only
    // by j.
    boolean(bag, "visible", j->visible);
    boolean(bag, "activated", j->activated);
    enumValue("TouchJoystick", bag, "joystickType", 0, 1, j->joystickType);
    boolean(bag, "isDynamicResetPos", j->isDynamicResetPos);
    boolean(bag, "isBoundTouch", j->isBoundTouch);
    boolean(bag, "allowJoystickOverTouchPad", j->allowJoystickOverTouchPad);
    enumValue("TouchJoystick", bag, "radiusBase", 0, 2, j->radiusBase);
    finite("TouchJoystick", bag, "radiusBaseValue", j->radiusBaseValue);
    enumValue("TouchJoystick", bag, "joystickArea", 0, 9, j->joystickArea);
    boolean(bag, "isNoReturnThumb", j->isNoReturnThumb);
    boolean(bag, "isNoOffsetThumb", j->isNoOffsetThumb);
    boolean(bag, "isTurnAndMove", j->isTurnAndMove);
    finite("TouchJoystick", bag, "tmSpeed", j->tmSpeed);
    finite("TouchJoystick", bag, "tmAdditionnalRotation", j->tmAdditionnalRotation);
    boolean(bag, "isTmLockInJump", j->isTmLockInJump);
    boolean(bag, "enableCamera", j->enableCamera);
    enumValue("TouchJoystick", bag, "cameraMode", 0, 1, j->cameraMode);
    enumValue("TouchJoystick", bag, "cameraTargetMode", 0, 3, j->cameraTargetMode);
    if (bag.find("camTargetTag")) j->camTargetTag = bag.getString("camTargetTag");
    std::vector<float> offset;
    // The offset is taken whole or not at all: (0, infinity, 2) keeps the default for all three
    // components. The call to numbers must come first, because the && stops the indexing of offset
    // when the read fails.
    if (TemplateReaders::numbers("TouchJoystick", bag, "followOffset", 3, offset) &&
        std::isfinite(offset[0]) && std::isfinite(offset[1]) && std::isfinite(offset[2]))
        j->followOffset = Vector3{offset[0], offset[1], offset[2]};
    finite("TouchJoystick", bag, "followDistance", j->followDistance);
    finite("TouchJoystick", bag, "followHeight", j->followHeight);
    finite("TouchJoystick", bag, "followHeightDamping", j->followHeightDamping);
    finite("TouchJoystick", bag, "followRotationDamping", j->followRotationDamping);
    refer<Transform>("TouchJoystick", bag, ctx, "camera", j.get(),
                     [](TouchJoystick& c, Transform* t) { c.cameraTransform.reset(t); });
    refer<Transform>("TouchJoystick", bag, ctx, "cameraLookAt", j.get(),
                     [](TouchJoystick& c, Transform* t) { c.cameraLookAt.reset(t); });
    readAxis(bag, ctx, "horizontal", j.get(), j->axisX);
    readAxis(bag, ctx, "vertical", j.get(), j->axisY);
    refer<RectTransform>("TouchJoystick", bag, ctx, "thumb", j.get(),
                         [](TouchJoystick& c, RectTransform* t) { c.thumb.reset(t); });
    refer<RectTransform>("TouchJoystick", bag, ctx, "userArea", j.get(),
                         [](TouchJoystick& c, RectTransform* t) { c.userArea.reset(t); });
    // Returning moves the ownership but not the object, so the pointer given to refer above still
    // names the same joystick afterwards.
    return j;
}

std::unique_ptr<Component> makeArea(const PropertyBag& raw, const TemplateContext& ctx) {
    const PropertyBag bag = ComponentTypes::checkedProperties(
        "TouchJoystickArea", raw,
        {{"enabled", Type::Bool}, {"show", Type::Bool}, {"joystick", Type::ObjectRef}});
    auto a = std::make_unique<TouchJoystickArea>();
    applyEnabled(*a, bag);
    boolean(bag, "show", a->show);
    refer<TouchJoystick>("TouchJoystickArea", bag, ctx, "joystick", a.get(),
                         [](TouchJoystickArea& c, TouchJoystick* j) { c.joystick.reset(j); });
    return a;
}

}  // namespace

void TouchJoystickTypes::Register() {
    // Nothing in this code registers itself, so Register must run before templates that use either
    // name can reach these makers.
    ComponentTypes::add("TouchJoystick", makeJoystick);
    ComponentTypes::add("TouchJoystickArea", makeArea);
}
