// Checks of a template component's properties, shared by the engine's component type factories:
// an unknown name or a value of the wrong kind is reported and the default kept, so a typo in a
// recipe shows.
#pragma once

#include <initializer_list>
#include <vector>

#include "engine/ComponentTypes.h"

namespace PropertyChecks {

struct Known {
    const char* name;
    TemplatePropertyType type;
};

// Warns about every property the type does not know or that has the wrong kind (integers serve
// for numbers); answers the bag without them, so getters see only good values.
PropertyBag checked(const char* type, const PropertyBag& bag, const std::vector<Known>& known);
inline PropertyBag checked(const char* type, const PropertyBag& bag, std::initializer_list<Known> known) {
    return checked(type, bag, std::vector<Known>(known));
}

template <class T>
void applyEnabled(T& c, const PropertyBag& bag) {
    if (bag.find("enabled")) c.setEnabled(bag.getBool("enabled", true));
}

}  // namespace PropertyChecks
