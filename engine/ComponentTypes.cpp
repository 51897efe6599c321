/*
 * Reads typed template properties and holds the registry of component factories by type name. A
 * factory gets a PropertyBag for its values and a TemplateContext that turns indices into scene
 * objects and names into assets. A missing property or one of an unsuitable type gives the
 * default, null or an empty result, not an error.
 */
#include "engine/ComponentTypes.h"

#include <map>

#include "engine/Component.h"
#include "engine/SceneObject.h"

namespace {
std::map<std::string, ComponentTypes::Factory, std::less<>>& factories() {
    // Filled once, on first use, so an engine type that is removed does not come back by itself.
    // engineTypes() must not call add, find or remove, as that would re-enter this initialisation.
    static std::map<std::string, ComponentTypes::Factory, std::less<>> f = [] {
        std::map<std::string, ComponentTypes::Factory, std::less<>> m;
        for (auto& [name, factory] : ComponentTypes::engineTypes()) m[name] = std::move(factory);
        return m;
    }();
    return f;
}
}  // namespace

const TemplateProperty* PropertyBag::find(std::string_view name) const {
    // With duplicate names the first one wins.
    for (const auto& p : items) {
        if (p.name == name) return &p;
    }
    return nullptr;
}

bool PropertyBag::getBool(std::string_view name, bool def) const {
    const TemplateProperty* p = find(name);
    if (!p) return def;
    if (p->type == TemplatePropertyType::Bool) return p->b;
    if (p->type == TemplatePropertyType::Int) return p->i != 0;
    return def;
}

int32_t PropertyBag::getInt(std::string_view name, int32_t def) const {
    const TemplateProperty* p = find(name);
    if (!p) return def;
    if (p->type == TemplatePropertyType::Int) return p->i;
    if (p->type == TemplatePropertyType::Bool) return p->b ? 1 : 0;
    // A Float is not truncated: 2.5 gives def, not 2.
    return def;
}

float PropertyBag::getFloat(std::string_view name, float def) const {
    const TemplateProperty* p = find(name);
    if (!p) return def;
    if (p->type == TemplatePropertyType::Float) return p->f;
    if (p->type == TemplatePropertyType::Int) return static_cast<float>(p->i);
    return def;
}

std::string PropertyBag::getString(std::string_view name, std::string def) const {
    const TemplateProperty* p = find(name);
    if (!p) return def;
    if (p->type == TemplatePropertyType::String || p->type == TemplatePropertyType::AssetRef) return p->s;
    return def;
}

std::vector<float> PropertyBag::getVector(std::string_view name) const {
    const TemplateProperty* p = find(name);
    return p && p->type == TemplatePropertyType::Vector ? p->v : std::vector<float>{};
}

SceneObject* TemplateContext::objectRef(const PropertyBag& bag, std::string_view name) const {
    const TemplateProperty* p = bag.find(name);
    return p && p->type == TemplatePropertyType::ObjectRef ? object(p->i) : nullptr;
}

std::vector<SceneObject*> TemplateContext::objectRefs(const PropertyBag& bag, std::string_view name) const {
    std::vector<SceneObject*> out;
    const TemplateProperty* p = bag.find(name);
    if (!p || p->type != TemplatePropertyType::ObjectRefList) return out;
    out.reserve(p->refs.size());
    // Bad indices stay as null to keep positions: with three objects, the list 0, 5, 2 gives
    // object 0, null, object 2.
    for (int32_t r : p->refs) out.push_back(object(r));
    return out;
}

Object* TemplateContext::asset(const PropertyBag& bag, std::string_view name) const {
    const TemplateProperty* p = bag.find(name);
    // Calling an empty std::function would throw, so an unset resolver answers null here.
    if (!p || p->type != TemplatePropertyType::AssetRef || p->s.empty() || !resolveAsset) return nullptr;
    return resolveAsset(p->s);
}

void TemplateContext::runDeferred() const {
    // A deferred step may defer another; take them in order until none is left.
    for (size_t i = 0; i < deferred_.size(); ++i) {
        // Moved out first, because a step that defers another may make the vector reallocate while
        // that step is still running.
        std::function<void()> fn = std::move(deferred_[i]);
        fn();
    }
    deferred_.clear();
}

void ComponentTypes::add(std::string typeName, Factory factory) {
    factories()[std::move(typeName)] = std::move(factory);
}

const ComponentTypes::Factory* ComponentTypes::find(std::string_view typeName) {
    auto it = factories().find(typeName);
    // The pointer stays valid until that name is removed, since map nodes do not move.
    return it == factories().end() ? nullptr : &it->second;
}

void ComponentTypes::remove(std::string_view typeName) {
    auto it = factories().find(typeName);
    if (it != factories().end()) factories().erase(it);
}
