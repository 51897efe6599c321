#pragma once
// The main values of one status record, as the scripts read them: a copy, so the record can go
// back to its pool while the script still holds this.
#include <cstdint>

struct StatusMainData {
    using LuaHeldStrongly = void;  // the script's box is the only holder
    uint32_t ID = 0;
    int32_t nStatusID = 0;
    int16_t sLevel = 0;
    int32_t nClientEffect = 0;
    uint64_t dwStartTime = 0;
    uint64_t nDurationTime = 0;  // always 0 in these copies: the scripts take it from UIStatusData
    uint32_t uiSourcePlayerID = 0;
    uint32_t uiSrcPlayerProfession = 0;
    uint32_t uiTagetPlayerID = 0;
};
