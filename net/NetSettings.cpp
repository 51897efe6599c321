/*
 * Holds two process-wide connection settings in atomics, so they can be changed on one thread
 * while another reads them. Text settings enter through Apply, which parses the value, checks its
 * range for the key and then stores it through the setter. The two values are independent, so a
 * reader may see one change before the other.
 */
#include "net/NetSettings.h"

#include <atomic>
#include <charconv>
#include <string>

#include "net/NetConstants.h"

namespace {
std::atomic<uint32_t> g_startByte{NetSettings::kDefaultScramblerStartByte};
std::atomic<int32_t> g_maxFrame{NetSettings::kDefaultMaxFrameLength};

// The whole text must be a number: "12k" fails because parsing stops before the end. A bare "0x"
// is too short for the prefix test, stays decimal and fails at the x.
bool ParseInt(std::string_view text, int64_t& out) {
    int base = 10;
    if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
        text.remove_prefix(2);
        base = 16;
    }
    if (text.empty()) return false;
    auto [p, ec] = std::from_chars(text.data(), text.data() + text.size(), out, base);
    return ec == std::errc() && p == text.data() + text.size();
}
}  // namespace

uint8_t NetSettings::ScramblerStartByte() {
    return static_cast<uint8_t>(g_startByte.load());
}
void NetSettings::SetScramblerStartByte(uint8_t value) {
    g_startByte.store(value);
}
int32_t NetSettings::MaxFrameLength() {
    return g_maxFrame.load();
}
void NetSettings::SetMaxFrameLength(int32_t value) {
    // Small values are raised to the header length here, while Apply refuses them.
    g_maxFrame.store(value < NetConstants::HEAD_LEN ? NetConstants::HEAD_LEN : value);
}

bool NetSettings::Apply(std::string_view key, std::string_view value) {
    int64_t v = 0;
    if (!ParseInt(value, v)) return false;
    if (key == "scrambler_start_byte") {
        if (v < 0 || v > 255) return false;
        SetScramblerStartByte(static_cast<uint8_t>(v));
        return true;
    }
    if (key == "max_frame_length") {
        if (v < NetConstants::HEAD_LEN || v > INT32_MAX) return false;
        SetMaxFrameLength(static_cast<int32_t>(v));
        return true;
    }
    return false;
}

void NetSettings::ResetToDefaults() {
    g_startByte.store(kDefaultScramblerStartByte);
    g_maxFrame.store(kDefaultMaxFrameLength);
}
