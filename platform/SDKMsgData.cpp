/*
 * Converts reply texts to SDKMsgData records and back.
 */
#include "platform/SDKMsgData.h"

#include "engine/EngineLog.h"

namespace {

// The reader's reasons quote the offending value ("Error converting value \"abc\" to type ..."):
// the value may be a token, so it is left out of the log.
std::string HideValues(std::string reason) {
    static constexpr std::string_view kLead = "Error converting value ";
    static constexpr std::string_view kTail = " to type";
    const size_t at = reason.find(kLead);
    if (at == std::string::npos) return reason;
    const size_t from = at + kLead.size();
    const size_t to = reason.find(kTail, from);
    // Turns 'Error converting value "abc" to type X' into 'Error converting value (hidden) to type
    // X'. If the tail is missing, everything after the lead is replaced.
    reason.replace(from, (to == std::string::npos ? reason.size() : to) - from, "(hidden)");
    return reason;
}

// Trims the four JSON whitespace characters from both ends, so " null\n" counts as null but "NULL"
// does not.
bool IsNullText(std::string_view t) {
    while (!t.empty() && (t.front() == ' ' || t.front() == '\t' || t.front() == '\n' || t.front() == '\r'))
        t.remove_prefix(1);
    while (!t.empty() && (t.back() == ' ' || t.back() == '\t' || t.back() == '\n' || t.back() == '\r'))
        t.remove_suffix(1);
    return t == "null";
}

}  // namespace

std::string DynamicParas::ToString() const {
    return "name:" + name + "  info:" + info;
}

std::string SDKMsgData::ToString() const {
    std::string s = "nFunType:" + std::to_string(nFunType) + "  nResult:" + std::to_string(nResult);
    if (datas)
        for (const auto& d : *datas) s += "  " + d.ToString();
    return s;
}

std::optional<SDKMsgData> SDKMsgData::Parse(std::string_view text) {
    // Neither case is logged, as neither counts as a malformed reply.
    if (text.empty() || IsNullText(text)) return std::nullopt;
    SDKMsgData out;
    std::string error;
    // Reading can fail in two ways, by returning false with the reason in error or by throwing.
    // Both end at the one log line below, where the reason passes through HideValues.
    try {
        if (Json::Read(text, out, error)) return out;
    } catch (const std::exception& e) {
        error = e.what();
    }
    EngineLog::error("json to obj error:" + HideValues(error));
    return std::nullopt;
}

std::string SDKMsgData::ToJson() const {
    return Json::ToJson(*this);
}
