/*
 * Cuts a status row's text at each "|" in one pass and keeps the well-formed pairs in text order;
 * empty text gives an empty list and logs nothing.
 */
#include "units/ActionInfo.h"

#include "core/Logger.h"

std::vector<ActionInfo> ActionInfo::GetActionInfos(int nStatusID, std::string_view content) {
    std::vector<ActionInfo> out;
    if (content.empty()) return out;
    size_t start = 0;
    // The "<=" lets an empty last piece be seen: "a;b|" gives one pair, then an empty piece that
    // is logged.
    while (start <= content.size()) {
        size_t bar = content.find('|', start);
        if (bar == std::string_view::npos) bar = content.size();
        std::string_view piece = content.substr(start, bar - start);
        size_t semi = piece.find(';');
        if (semi != std::string_view::npos && piece.find(';', semi + 1) == std::string_view::npos) {
            out.push_back(
                ActionInfo{std::string(piece.substr(0, semi)), std::string(piece.substr(semi + 1))});
        } else {
            Logger::LogError("状态表配置异常，nStatusID：" + std::to_string(nStatusID) +
                             " strAnimChange:" + std::string(content));
        }
        start = bar + 1;
    }
    return out;
}
