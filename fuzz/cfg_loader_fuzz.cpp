// The sectioned configuration reader on any bytes: it loads, and every look-up answers.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "core/CCfgFileLoader.h"
#include "engine/EngineLog.h"

// Loads the input as a configuration and traps if the load is refused. It then opens each session
// by name and requires HasKey to find every key stored there. The typed getters run for their side
// effects alone: their results are dropped, whatever text the value holds.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool quiet = [] {
        EngineLog::setOutput({});
        return true;
    }();
    (void)quiet;
    std::string_view text(reinterpret_cast<const char*>(data), size);
    CCfgFileLoader c;
    if (!c.LoadFileFromMemory(text, "fuzz")) __builtin_trap();
    for (const auto& [name, session] : c.Sessions()) {
        c.OpenSession(name);
        for (const auto& [key, value] : session.m_MapWords) {
            if (!c.HasKey(key)) __builtin_trap();
            c.GetIntValue(key);
            c.GetUIntValue(key);
            c.GetLongValue(key);
            c.GetFloatValue(key);
            c.GetBoolValue(key);
            std::string v;
            c.GetStringValueF(key, v);
        }
    }
    return 0;
}
