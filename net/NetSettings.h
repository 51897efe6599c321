#pragma once
// Settings of the connections that must match the servers or bound what a peer can make us hold.
// Read at every connect attempt, so a change applies from the next connection on.
#include <cstdint>
#include <string_view>

class NetSettings {
public:
    // The byte both scrambler keys start from on every connect; shared with the servers.
    static constexpr uint8_t kDefaultScramblerStartByte = 0xA5;
    // Frames above this total length are a protocol error, like a length below the header size.
    static constexpr int32_t kDefaultMaxFrameLength = 4 * 1024 * 1024;

    static uint8_t ScramblerStartByte();
    static void SetScramblerStartByte(uint8_t value);
    static int32_t MaxFrameLength();
    static void SetMaxFrameLength(int32_t value);

    // Applies "scrambler_start_byte" (0..255, decimal or 0x hex) or "max_frame_length"
    // (11 .. 2^31-1). Unknown keys and bad values return false and change nothing.
    static bool Apply(std::string_view key, std::string_view value);
    static void ResetToDefaults();
};
