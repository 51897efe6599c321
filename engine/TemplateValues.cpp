/*
 * Turns template properties into vectors and lists of points. One function splits a text into
 * numbers, the tuple reader applies it to each entry of a string list and checks the count, and
 * the point readers convert the checked tuples. Lists are gathered locally first, so one bad entry
 * leaves the caller's list as it was.
 */
#include "engine/TemplateValues.h"

#include <charconv>
#include <cmath>

#include "engine/EngineLog.h"

namespace TemplateValues {

Vector3 vector3(const char* type, const PropertyBag& bag, std::string_view name, Vector3 def) {
    if (!bag.find(name)) return def;
    const std::vector<float> v = bag.getVector(name);
    if (v.size() != 3) {
        EngineLog::warning(std::string(type) + " " + std::string(name) +
                           " needs 3 components; the default is kept");
        return def;
    }
    return {v[0], v[1], v[2]};
}

// Reads "1, 2.5" as 1 and 2.5, and an empty text as no numbers, so callers check the count
// themselves. On false, out holds the numbers before the bad one.
bool numbers(std::string_view text, std::vector<float>& out) {
    out.clear();
    size_t i = 0;
    while (i < text.size()) {
        const char ch = text[i];
        if (ch == ' ' || ch == ',' || ch == '\t') {
            ++i;
            continue;
        }
        float v = 0;
        const char* first = text.data() + i;
        const char* last = text.data() + text.size();
        if (*first == '+') ++first;  // from_chars takes no plus sign
        auto [ptr, ec] = std::from_chars(first, last, v);
        // Refuses values outside the float range, and also the inf and nan that from_chars
        // accepts.
        if (ec != std::errc() || !std::isfinite(v)) return false;
        out.push_back(v);
        i = static_cast<size_t>(ptr - text.data());
        // A number must end at a separator, so "1.5x" and "1-2" fail.
        if (i < text.size() && text[i] != ' ' && text[i] != ',' && text[i] != '\t') return false;
    }
    return true;
}

// An empty list succeeds and empties out; a missing property answers false without a warning.
bool tuples(const char* type, const PropertyBag& bag, std::string_view name, size_t minCount, size_t maxCount,
            std::vector<std::vector<float>>& out) {
    const TemplateProperty* p = bag.find(name);
    if (!p || p->type != TemplatePropertyType::StringList) return false;
    std::vector<std::vector<float>> read;
    std::vector<float> one;
    for (size_t i = 0; i < p->strings.size(); ++i) {
        if (!numbers(p->strings[i], one) || one.size() < minCount || one.size() > maxCount) {
            EngineLog::warning(std::string(type) + " " + std::string(name) + " entry " + std::to_string(i) +
                               " \"" + p->strings[i] + "\" needs " + std::to_string(minCount) +
                               (minCount == maxCount ? "" : " to " + std::to_string(maxCount)) +
                               " numbers; the default is kept");
            return false;
        }
        read.push_back(one);
    }
    out = std::move(read);
    return true;
}

bool points2(const char* type, const PropertyBag& bag, std::string_view name, std::vector<Vector2>& out) {
    std::vector<std::vector<float>> t;
    // Exactly two numbers per entry, which the indexing below relies on.
    if (!tuples(type, bag, name, 2, 2, t)) return false;
    out.clear();
    for (const auto& v : t) out.emplace_back(v[0], v[1]);
    return true;
}

bool points3(const char* type, const PropertyBag& bag, std::string_view name, std::vector<Vector3>& out) {
    std::vector<std::vector<float>> t;
    if (!tuples(type, bag, name, 3, 3, t)) return false;
    out.clear();
    for (const auto& v : t) out.emplace_back(v[0], v[1], v[2]);
    return true;
}

}  // namespace TemplateValues
