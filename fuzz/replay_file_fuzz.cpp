// The replay file reader on any bytes (deflated or plain JSON, cut short, hostile frames): a file
// that reads gives whole frames only, and writing it back reads again to the same recording.
#include <cstddef>
#include <cstdint>
#include <string>

#include "battle/GVBattleDataInfo.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Bytes bytes(data, data + size);
    std::string error;
    auto info = Saroq::GVBattleDataInfo::FromFileBytes(bytes, error);
    if (!info) return 0;
    for (const auto& m : info->msgs) {
        int32_t total = 0;
        uint32_t id = 0;
        uint16_t type = 0;
        uint8_t line = 0;
        if (!m.ReadHeader(total, id, type, line)) __builtin_trap();
    }
    auto written = info->ToFileBytes();
    if (!written) return 0;
    auto again = Saroq::GVBattleDataInfo::FromFileBytes(*written, error);
    if (!again || again->msgs.size() != info->msgs.size() || again->roleid != info->roleid ||
        again->startTime != info->startTime)
        __builtin_trap();
    for (size_t i = 0; i < info->msgs.size(); ++i)
        if (again->msgs[i].data != info->msgs[i].data || again->msgs[i].time != info->msgs[i].time)
            __builtin_trap();
    return 0;
}
