// The sound bank file: what the audio system loads from memory. Little-endian, all texts with a
// 16-bit byte length before them:
//   "GSBK", u32 version (1),
//   u32 event count, per event: path ("event:/..."), u32 length in ms (0: until stopped),
//     u16 parameter count, per parameter: name, f32 minimum, f32 maximum, f32 default,
//   u16 bus count, per bus: path ("bus:/..."), u16 VCA count, per VCA: path ("vca:/...").
// Nothing may follow the last VCA.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct SoundParameterInfo {
    std::string name;
    float minimum = 0.0f, maximum = 1.0f, initial = 0.0f;
};

struct SoundEventInfo {
    std::string path;
    uint32_t lengthMs = 0;
    std::vector<SoundParameterInfo> parameters;
};

struct SoundBankData {
    std::vector<SoundEventInfo> events;
    std::vector<std::string> buses;
    std::vector<std::string> vcas;
};

class SoundBankFormat {
public:
    static constexpr char kMagic[4] = {'G', 'S', 'B', 'K'};
    static constexpr uint32_t kVersion = 1;
    static constexpr size_t kMaxText = 512;  // bytes of one path or name
    static constexpr uint32_t kMaxEvents = 65535;
    static constexpr uint32_t kMaxParameters = 64;

    // The bank, or nullopt with the reason in *why.
    static std::optional<SoundBankData> Parse(std::string_view bytes, std::string* why = nullptr);
    // The bytes of a bank (the packer and the tests write banks with it).
    static std::string Write(const SoundBankData& bank);
};
