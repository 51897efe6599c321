/*
 * Each shader enters a shared list of weak references when constructed and leaves it when
 * destroyed, and look-up by name walks that list. Warming a collection uses the same look-up and
 * records each variant's keywords, joined into one string, on the shader found. Property names are
 * numbered in a separate table that only grows, so an id keeps its meaning for the whole run.
 */
#include "engine/Shader.h"

#include <algorithm>
#include <deque>
#include <set>
#include <unordered_map>

namespace {
// Live shaders in creation order; the catalogue's look-up walks it.
std::vector<WeakRef<Shader>>& catalogue() {
    static std::vector<WeakRef<Shader>> c;
    return c;
}
}  // namespace

Shader::Shader(std::string name, int renderQueue, std::vector<Property> properties)
    : Object(std::move(name)), renderQueue_(renderQueue), properties_(std::move(properties)) {
    catalogue().push_back(WeakRef<Shader>(this));
}

Shader::~Shader() {
    auto& c = catalogue();
    // Expired entries are swept out too, so this works whether or not the reference to the dying
    // shader already reads null.
    c.erase(std::remove_if(c.begin(), c.end(),
                           [this](const WeakRef<Shader>& r) { return !r || r.get() == this; }),
            c.end());
}

bool Shader::hasProperty(std::string_view name) const {
    return std::any_of(properties_.begin(), properties_.end(),
                       [&](const Property& p) { return p.name == name; });
}

void Shader::warmVariant(std::string keywords) {
    // The joined text is compared, so the same keywords in another order count as another variant.
    if (std::find(warmed_.begin(), warmed_.end(), keywords) == warmed_.end())
        warmed_.push_back(std::move(keywords));
}

Shader* Shader::find(std::string_view name) {
    for (const auto& r : catalogue()) {
        if (Shader* s = r.get(); s && s->name() == name) return s;
    }
    return nullptr;
}

size_t Shader::catalogueSize() {
    size_t n = 0;
    for (const auto& r : catalogue()) n += r ? 1 : 0;
    return n;
}

size_t ShaderVariantCollection::shaderCount() const {
    std::set<std::string> names;
    for (const auto& v : variants_) names.insert(v.shaderName);
    return names.size();
}

void ShaderVariantCollection::warmUp() {
    for (const auto& v : variants_) {
        Shader* s = Shader::find(v.shaderName);
        if (!s) continue;
        std::string joined;
        for (const auto& k : v.keywords) {
            if (!joined.empty()) joined += ' ';
            joined += k;
        }
        s->warmVariant(std::move(joined));
    }
    warmedUp_ = true;
}

namespace {
struct PropertyIds {
    std::unordered_map<std::string, int> byName;
    std::deque<std::string> names;  // id - 1; a deque keeps handed-out names in place
};
PropertyIds& propertyIds() {
    static PropertyIds ids;
    return ids;
}
}  // namespace

int Shader::propertyToId(std::string_view name) {
    if (name.empty()) return 0;
    PropertyIds& ids = propertyIds();
    // The candidate id is the count of names plus one: with two names known, a new one gets 3,
    // while a repeat keeps its old id because try_emplace leaves an existing entry alone.
    auto [it, added] = ids.byName.try_emplace(std::string(name), static_cast<int>(ids.names.size()) + 1);
    if (added) ids.names.emplace_back(name);
    return it->second;
}

const std::string* Shader::propertyName(int id) {
    const PropertyIds& ids = propertyIds();
    // Id 3 reads names[2]; the id >= 1 test comes first so that a negative id never reaches the
    // unsigned cast.
    return id >= 1 && static_cast<size_t>(id) <= ids.names.size() ? &ids.names[static_cast<size_t>(id) - 1]
                                                                  : nullptr;
}
