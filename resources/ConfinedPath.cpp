/*
 * Decides by text alone whether a relative path may be joined to a root, without touching the
 * disk. Check names the first problem it finds, Join builds a path only when there is none, and
 * Rebase swaps a URL base for a folder before the same test.
 */
#include "resources/ConfinedPath.h"

std::string ConfinedPath::Check(std::string_view rel) {
    if (rel.empty()) return "empty path";
    if (rel.front() == '/') return "absolute path";
    for (char c : rel) {
        if (c == '\0') return "NUL in path";
        if (c == '\\') return "backslash in path";
        if (c == ':') return "colon in path";
    }
    size_t start = 0;
    // The "<=" gives a trailing slash one more round: for "a/" start reaches 2, the size, and the
    // empty last segment is refused.
    while (start <= rel.size()) {
        size_t end = rel.find('/', start);
        if (end == std::string_view::npos) end = rel.size();
        std::string_view seg = rel.substr(start, end - start);
        if (seg.empty()) return "empty segment in path";
        if (seg == "." || seg == "..") return "dot segment in path";
        start = end + 1;
    }
    return {};
}

std::optional<std::string> ConfinedPath::Join(std::string_view root, std::string_view rel, std::string* why) {
    std::string reason = Check(rel);
    if (!reason.empty()) {
        if (why) *why = std::move(reason);
        return std::nullopt;
    }
    // No separator is added, so "data" and "x" would give "datax".
    std::string out(root);
    out.append(rel);
    return out;
}

std::optional<std::string_view> ConfinedPath::StripPrefix(std::string_view text, std::string_view base) {
    // An empty base would match every text, so it counts as no match.
    if (base.empty() || text.substr(0, base.size()) != base) return std::nullopt;
    return text.substr(base.size());
}

std::optional<std::string> ConfinedPath::Rebase(std::string_view url, std::string_view base,
                                                std::string_view root, std::string* why) {
    auto rest = StripPrefix(url, base);
    if (!rest) {
        if (why) *why = "address outside the server base";
        return std::nullopt;
    }
    return Join(root, *rest, why);
}
