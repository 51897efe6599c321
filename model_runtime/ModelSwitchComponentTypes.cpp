/*
 * Turns template settings into four kinds of switch component. Register hands one maker per type
 * name to ComponentTypes; when called, a maker checks the raw settings against its list of names
 * and types, creates the component and copies the values over. The makers share no state, and only
 * the quality maker uses the template context, to turn object references into scene objects.
 */
#include "model_runtime/ModelSwitchComponentTypes.h"

#include <charconv>
#include <memory>
#include <string>

#include "engine/ComponentTypes.h"
#include "engine/EngineLog.h"
#include "engine/SceneObject.h"
#include "model_runtime/CustomDBGroupName.h"
#include "model_runtime/DynamicBonesStatusInfo.h"
#include "model_runtime/ModelQualityConfig.h"
#include "model_runtime/ShowOrHideTool.h"

namespace {

using Type = TemplatePropertyType;

// The context is needed because the bag holds references, which only ctx.objectRefs can turn into
// objects. Both lists keep the order in which the references are returned.
std::unique_ptr<Component> makeQuality(const PropertyBag& raw, const TemplateContext& ctx) {
    const PropertyBag bag = ComponentTypes::checkedProperties("ModelQualityConfig", raw,
                                                              {{"enabled", Type::Bool},
                                                               {"highQualityObjs", Type::ObjectRefList},
                                                               {"middleQualityObjs", Type::ObjectRefList}});
    auto c = std::make_unique<ModelQualityConfig>();
    if (bag.find("enabled")) c->setEnabled(bag.getBool("enabled", true));
    for (SceneObject* o : ctx.objectRefs(bag, "highQualityObjs")) c->highQualityObjs.emplace_back(o);
    for (SceneObject* o : ctx.objectRefs(bag, "middleQualityObjs")) c->middleQualityObjs.emplace_back(o);
    return c;
}

std::unique_ptr<Component> makeShowOrHide(const PropertyBag& raw, const TemplateContext&) {
    const PropertyBag bag = ComponentTypes::checkedProperties(
        "ShowOrHideTool", raw,
        {{"defaultShow", Type::Bool}, {"isShow", Type::Bool}, {"animationList", Type::StringList}});
    auto c = std::make_unique<ShowOrHideTool>();
    c->defaultShow = bag.getBool("defaultShow", false);
    c->isShow = bag.getBool("isShow", false);
    // The texts are copied as given, with no check that such animations exist. Without the setting
    // the list stays as constructed.
    if (const TemplateProperty* list = bag.find("animationList")) c->animationList = list->strings;
    return c;
}

// Status ids as decimal texts (the template form has no integer lists).
std::unique_ptr<Component> makeStatusInfo(const PropertyBag& raw, const TemplateContext&) {
    const PropertyBag bag = ComponentTypes::checkedProperties(
        "DynamicBonesStatusInfo", raw, {{"statuIDs", Type::StringList}, {"showStatus", Type::Bool}});
    auto c = std::make_unique<DynamicBonesStatusInfo>();
    c->showStatus = bag.getBool("showStatus", false);
    if (const TemplateProperty* list = bag.find("statuIDs")) {
        // The list is made as soon as the setting is given, so an empty list, or one whose entries
        // are all refused, differs from a setting left out, where statuIDs stays unset.
        auto& ids = c->statuIDs.emplace();
        for (const std::string& s : list->strings) {
            int32_t id = 0;
            auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), id);
            // from_chars stops at the first character it cannot use, so the end must be compared
            // too: "12x" reads 12 but is refused. "3000000000" overflows 32 bits and is refused,
            // while "-3" is accepted.
            if (ec != std::errc() || end != s.data() + s.size() || s.empty()) {
                EngineLog::warning("DynamicBonesStatusInfo statuIDs entry \"" + s +
                                   "\" is not a whole number; it is left out");
                continue;
            }
            ids.push_back(id);
        }
    }
    return c;
}

std::unique_ptr<Component> makeGroupName(const PropertyBag& raw, const TemplateContext&) {
    const PropertyBag bag =
        ComponentTypes::checkedProperties("CustomDBGroupName", raw, {{"strboneName", Type::String}});
    auto c = std::make_unique<CustomDBGroupName>();
    c->strboneName = bag.getString("strboneName");
    return c;
}

}  // namespace

void ModelSwitchComponentTypes::Register() {
    ComponentTypes::add("ModelQualityConfig", makeQuality);
    ComponentTypes::add("ShowOrHideTool", makeShowOrHide);
    ComponentTypes::add("DynamicBonesStatusInfo", makeStatusInfo);
    ComponentTypes::add("CustomDBGroupName", makeGroupName);
}
