// Any text the device sends as a reply either parses to a reply record, whose JSON form parses
// back to the same record, or is refused. The analytics reader takes the same bytes: what it reads
// writes out as an object it reads again (numbers may round: its reader is the fast one).
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "engine/EngineLog.h"
#include "platform/SDKMsgData.h"
#include "sdk/AnalyticsSdk.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    EngineLog::setEnabled(false);
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    if (auto msg = SDKMsgData::Parse(text)) {
        auto back = SDKMsgData::Parse(msg->ToJson());
        if (!back || back->ToString() != msg->ToString()) __builtin_trap();
    }
    if (auto props = AnalyticsSdk::parseProperties(text)) {
        auto again = AnalyticsSdk::parseProperties(AnalyticsSdk::ToJson(*props));
        if (!again || again->size() != props->size()) __builtin_trap();
    }
    return 0;
}
