/*
 * Filters a property bag against the list of properties a component type knows. Each entry is
 * looked up by name, then its kind is compared through fits; a failure at either step logs a
 * warning and leaves the entry out, while the rest are copied in their original order.
 */
#include "engine/PropertyChecks.h"

#include "engine/EngineLog.h"

namespace {

using Type = TemplatePropertyType;

// The wording completes the "must be" part of the warning in checked.
const char* kindName(Type t) {
    switch (t) {
        case Type::Bool:
            return "a bool";
        case Type::Int:
            return "an integer";
        case Type::Float:
            return "a number";
        case Type::String:
            return "a text";
        case Type::Vector:
            return "a vector";
        case Type::ObjectRef:
            return "an object reference";
        case Type::AssetRef:
            return "an asset reference";
        case Type::ObjectRefList:
            return "a list of object references";
        case Type::StringList:
            return "a list of texts";
    }
    return "a value";
}

// Whether a stored value serves for the wanted kind (integers serve for numbers).
bool fits(Type have, Type want) {
    // One way only: 3 serves where a number is wanted, but 3.5 is refused for an integer. An
    // accepted integer keeps its own type tag in the result.
    return have == want || (want == Type::Float && have == Type::Int);
}

}  // namespace

PropertyBag PropertyChecks::checked(const char* type, const PropertyBag& bag,
                                    std::initializer_list<Known> known) {
    PropertyBag out;
    for (const TemplateProperty& p : bag.items) {
        // Stays null for an unknown name. Should the list name a property twice, the later entry
        // decides.
        const Known* k = nullptr;
        for (const Known& candidate : known)
            if (p.name == candidate.name) k = &candidate;
        if (!k) {
            EngineLog::warning(std::string(type) + " has no property \"" + p.name + "\"; ignored");
        } else if (!fits(p.type, k->type)) {
            EngineLog::warning(std::string(type) + " property \"" + p.name + "\" must be " +
                               kindName(k->type) + "; the default is kept");
        } else {
            out.items.push_back(p);
        }
    }
    return out;
}
