// Game-data JSON on any text: a table or a logged failure, never a crash or a hang.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "core/DataConfigData.h"
#include "core/Tool.h"
#include "engine/EngineLog.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool quiet = [] {
        EngineLog::setOutput({});
        return true;
    }();
    (void)quiet;
    std::string_view text(reinterpret_cast<const char*>(data), size);
    std::optional<std::vector<StatusData>> statuses;
    if (Tool::TryJsonToDeserializeObject(text, statuses)) {
        std::string back;
        if (!Tool::TrySerializeObjectToJson(*statuses, back)) __builtin_trap();
    }
    std::optional<std::vector<HeroData>> heroes;
    Tool::TryJsonToDeserializeObject(text, heroes);
    return 0;
}
