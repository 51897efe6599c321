#pragma once
// The platform SDK's reply record and the codes it carries. One reply is one JSON object
// {"nFunType", "nResult", "datas": [{"name", "info"}]}; missing keys keep the defaults.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "core/JsonCodec.h"

enum class ePlatformType : int32_t { eNone = 0, eMobile = 1, ePC = 2, eMiniGame = 3 };

enum class eSDKFUNCATIONType : int32_t {
    eNone = 0,
    eInitBack = 1,
    eLoginBack = 2,
    ePlayBack = 3,
    eSwicthBack = 4,
    eExitBack = 5,
    eLogoutBack = 6,
    eBATTERYSTATEBack = 7,
    eModelBack = 8,
    eEXITSUCCESSBack = 9,
    eNETWORKTYPEBack = 10,
    eShareBack = 11,
    eReceiveNoticeBack = 12,
    eUpdateAppBack = 13
};

struct DynamicParas {
    std::string name;
    std::string info;
    static constexpr auto JsonFields() {
        return std::make_tuple(JSON_FIELD(DynamicParas, name), JSON_FIELD(DynamicParas, info));
    }
    // "name:" + name + "  info:" + info
    std::string ToString() const;
};

struct SDKMsgData {
    int32_t nFunType = 0;
    int32_t nResult = 0;
    std::optional<std::vector<DynamicParas>> datas;
    static constexpr auto JsonFields() {
        return std::make_tuple(JSON_FIELD(SDKMsgData, nFunType), JSON_FIELD(SDKMsgData, nResult),
                               JSON_FIELD(SDKMsgData, datas));
    }
    // "nFunType:" + code + "  nResult:" + result, then "  " + each entry's text. The entries may
    // hold the login token: never log this text.
    std::string ToString() const;

    // The reply record of a text, or none: an empty text, a text that is not a reply (logged as
    // "json to obj error:" + the reason, with any value the reason quotes hidden, since replies
    // carry tokens) or the JSON null.
    static std::optional<SDKMsgData> Parse(std::string_view text);
    // The reply JSON of the record (compact).
    std::string ToJson() const;
};
