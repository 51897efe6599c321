// The JSON description of a sound bank (".soundbank", docs/formats.md) turned into the bank's
// bytes, the file the audio system loads from memory.
#pragma once

#include <rapidjson/document.h>

#include <string>

namespace SoundBankSource {
// The published name of a description: "x.soundbank" is packed as the bank "x.bytes", the name
// the sound manager asks for.
constexpr const char* kExtension = ".soundbank";
constexpr const char* kBankExtension = ".bytes";
// The bank's bytes, or false with *error naming the event, bus or VCA that breaks a rule of the
// bank format (path prefix, length, repeated path, counts, parameter ranges).
bool encode(const rapidjson::Value& doc, std::string& out, std::string* error);
}  // namespace SoundBankSource
