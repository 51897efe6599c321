/*
 * Turns the C++ spelling of a type into a dotted name without anonymous namespaces:
 * "a::{anonymous}::B" becomes "a.B".
 */
#include "core/TypeName.h"

namespace TypeNameDetail {

std::string Dotted(std::string_view spelling) {
    std::string s(spelling);
    for (std::string_view anon : {"(anonymous namespace)::", "{anonymous}::"}) {
        // Must run before the loop below, as both markers include their "::".
        for (size_t at; (at = s.find(anon)) != std::string::npos;) s.erase(at, anon.size());
    }
    std::string out;
    out.reserve(s.size());
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] == ':' && i + 1 < s.size() && s[i + 1] == ':') {
            out += '.';
            ++i;
        } else {
            out += s[i];
        }
    }
    return out;
}

}  // namespace TypeNameDetail
