/*
 * Orders dotted version texts as arrays of three 64-bit numbers, so 1.10.0 ranks above 1.9.9,
 * which a text comparison would reverse.
 */
#include "resources/BuildUtils.h"

#include <array>
#include <charconv>
#include <cstdint>

namespace {
std::array<int64_t, 3> FirstThreeParts(const std::string& version) {
    std::array<int64_t, 3> parts{};
    size_t start = 0;
    for (size_t i = 0; i < parts.size() && start <= version.size(); ++i) {
        size_t end = version.find('.', start);
        if (end == std::string::npos) end = version.size();
        int64_t v = 0;
        const char* first = version.data() + start;
        const char* last = version.data() + end;
        auto [ptr, ec] = std::from_chars(first, last, v);
        // from_chars must use up the whole part: "3b" gives 0.
        parts[i] = (ec == std::errc() && ptr == last) ? v : 0;
        // For "1.2" start ends at 4, past the size 3, and the third part stays 0.
        start = end + 1;
    }
    return parts;
}
}  // namespace

bool BuildUtils::CheckIsNewVersion(const std::string& curVersion, const std::string& newVersion) {
    return FirstThreeParts(newVersion) > FirstThreeParts(curVersion);
}
