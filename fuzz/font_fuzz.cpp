// The font reader and the text layout on damaged font files: the input is a list of patches (u32
// offset, u8 value) applied to the fixture font, so every run starts from a real file's tables.
// Each damaged copy is either refused with a reason or lays text out; nothing reads outside it.
#include <cstddef>
#include <cstdint>
#include <fstream>
#include <sstream>
#include <string>

#include "engine/EngineLog.h"
#include "engine/Font.h"
#include "engine/TextGenerator.h"

namespace {
const std::string& Base() {
    static const std::string bytes = [] {
        std::ifstream in(std::string(GC_FIXTURES_DIR) + "/fonts/DejaVuSans.ttf", std::ios::binary);
        std::stringstream ss;
        ss << in.rdbuf();
        return ss.str();
    }();
    return bytes;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool quiet = [] {
        EngineLog::setOutput({});
        return true;
    }();
    (void)quiet;
    std::string bytes = Base();
    if (bytes.empty()) __builtin_trap();  // the fixture must be there
    // An input that does not end in a whole patch also cuts the file, to its last bytes' value.
    for (size_t i = 0; i + 5 <= size; i += 5) {
        const uint32_t at = (uint32_t(data[i]) | uint32_t(data[i + 1]) << 8 | uint32_t(data[i + 2]) << 16 |
                             uint32_t(data[i + 3]) << 24);
        // Most patches land in the first 64 KiB, where the directory and the small tables lie.
        bytes[(at & 0x80000000u ? at : at & 0xFFFFu) % bytes.size()] = static_cast<char>(data[i + 4]);
    }
    if (size % 5 != 0) bytes.resize(bytes.size() * data[size - 1] / 256 + 1);
    std::string error;
    Font* font = Font::fromBytes("fuzz", bytes, &error);
    if (!font) {
        if (error.empty()) __builtin_trap();  // a refusal always says why
        return 0;
    }
    TextGenerationSettings s;
    s.font = font;
    s.extents = {300, 300};
    TextGenerator g;
    g.populate(
        "The quick <b>brown</b> fox \xE2\x80\x94 <size=40>jumps</size> \xE4\xBD\xA0\xE5\xA5\xBD "
        "\xF0\x9F\x98\x80",
        s);
    Object::destroyImmediate(font);
    return 0;
}
