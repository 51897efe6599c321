// Checks of the typed properties a template gives a component: each type names the properties it
// knows; unknown names and values of the wrong kind are reported and dropped, so the type's
// factory sees only good values and a typo in a recipe shows.
#pragma once

#include <initializer_list>
#include <string>

#include "engine/ComponentTypes.h"

namespace PropertyChecks {

struct Known {
    const char* name;
    TemplatePropertyType type;
};

// Warns about every property the type does not know or that has the wrong kind; answers the bag
// without them.
PropertyBag checked(const char* type, const PropertyBag& bag, std::initializer_list<Known> known);

template <class T>
void applyEnabled(T& c, const PropertyBag& bag) {
    if (bag.find("enabled")) c.setEnabled(bag.getBool("enabled", true));
}

}  // namespace PropertyChecks
