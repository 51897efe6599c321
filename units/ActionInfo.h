#pragma once
// One animation substitution of a status: action `a` is played as action `b`.
#include <string>
#include <string_view>
#include <vector>

struct ActionInfo {
    std::string a;
    std::string b;

    // Items cut at "|", each of exactly two ";"-separated parts; other items are logged and skipped.
    static std::vector<ActionInfo> GetActionInfos(int nStatusID, std::string_view content);
};
