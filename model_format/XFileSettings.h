#pragma once
// Settings of the model-format readers. The packed-text key used to be built into the program;
// it is a setting now, whose default is that key, so a build can change it without a code edit.
// The inflate limit keeps a hostile compressed block from growing a buffer without bound.
//
// Set them at start-up, before any read; readers take a copy per call.
#include <cstddef>
#include <string>
#include <string_view>

namespace XFILE {

class XFileSettings {
public:
    static constexpr std::string_view kDefaultPackedTextKey = "6b3f9a1e0c7d4852af19e3c6d0b7a245";
    static constexpr std::size_t kDefaultMaxInflatedBytes = 256u * 1024u * 1024u;

    // The 32-character key shared with the tool that packs text; false (and no change) for a key
    // of another length.
    static bool SetPackedTextKey(std::string_view key);
    static std::string PackedTextKey();

    // Largest output one inflate may produce; a stream that would produce more is refused.
    static void SetMaxInflatedBytes(std::size_t bytes);
    static std::size_t MaxInflatedBytes();

    // Back to the defaults (tests).
    static void Reset();
};

}  // namespace XFILE
