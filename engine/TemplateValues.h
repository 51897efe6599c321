// Reading composite values from template properties: 3-vectors, and lists of small number tuples
// written as texts ("x y", "time value", ...) since a property holds at most four floats. Every
// reader warns (naming the type and property) and keeps the default on bad input.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "engine/ComponentTypes.h"
#include "engine/Vector2.h"
#include "engine/Vector3.h"

namespace TemplateValues {
// The property as a 3-vector, or def when it is missing or not 3 numbers (warned).
Vector3 vector3(const char* type, const PropertyBag& bag, std::string_view name, Vector3 def);
// Splits one text into finite numbers separated by blanks or commas; false on anything else.
bool numbers(std::string_view text, std::vector<float>& out);
// A list of texts, each holding between minCount and maxCount numbers; false (warned, out
// untouched) when any entry does not.
bool tuples(const char* type, const PropertyBag& bag, std::string_view name, size_t minCount, size_t maxCount,
            std::vector<std::vector<float>>& out);
// A list of "x y" points.
bool points2(const char* type, const PropertyBag& bag, std::string_view name, std::vector<Vector2>& out);
// A list of "x y z" points.
bool points3(const char* type, const PropertyBag& bag, std::string_view name, std::vector<Vector3>& out);
}  // namespace TemplateValues
