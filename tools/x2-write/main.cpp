// x2-write: writes a ".x2" model file of a known shape, or packs a text file (for fixtures,
// fuzz seeds and trying the tools).
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "model_format/XFileSettings.h"
#include "tools/lib-x2writer/X2Writer.h"

namespace {

// Returns the bad-arguments status, so main can print the text and leave in one statement.
int Usage() {
    std::fprintf(
        stderr,
        "usage: x2-write --sample|--hero|--unit|--effect OUT.x2\n"
        "         --sample  a small model with every section\n"
        "         --hero    a hero-sized model (60 bones, 1,200 frames, 6,000 vertices, two chunks)\n"
        "         --unit    the hero-sized model with a battle unit's actions (idle, run, dead, ...)\n"
        "         --effect  an effect: three bones, a particle and a ribbon emitter, a billboard\n"
        "       x2-write --pack IN OUT   pack a text file as packed text (the configured key)\n");
    return 2;
}

// True only if every byte was written and the close succeeded, since buffered data may reach the
// disk only at fclose. The close stands first in the condition so the file is closed after a short
// write too.
bool Save(const char* path, const std::vector<uint8_t>& bytes) {
    std::FILE* f = std::fopen(path, "wb");
    if (!f) return false;
    const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    return std::fclose(f) == 0 && ok;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<uint8_t> bytes;
    const char* out = nullptr;
    // Stays empty unless there are exactly two arguments, so argv[1] is not read when it is absent
    // and --pack falls through to its own test.
    const std::string shape = argc == 3 ? argv[1] : "";
    if (shape == "--sample" || shape == "--hero" || shape == "--unit" || shape == "--effect") {
        // The last branch is --sample, the one accepted name not compared here.
        bytes = X2Writer::Write(shape == "--hero"     ? X2Writer::HeroModel()
                                : shape == "--unit"   ? X2Writer::UnitModel()
                                : shape == "--effect" ? X2Writer::EffectModel()
                                                      : X2Writer::SampleModel());
        out = argv[2];
    } else if (argc == 4 && std::strcmp(argv[1], "--pack") == 0) {
        std::ifstream in(argv[2], std::ios::binary);
        if (!in) {
            std::fprintf(stderr, "x2-write: cannot open %s\n", argv[2]);
            return 1;
        }
        // The extra parentheses around the first iterator make this a variable; without them it
        // would be parsed as a function declaration.
        std::vector<uint8_t> text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        bytes = X2Writer::PackText(text, XFILE::XFileSettings::PackedTextKey());
        out = argv[3];
    } else {
        return Usage();
    }
    // Both modes meet here with `bytes` and `out` set; the other paths have already returned.
    if (!Save(out, bytes)) {
        std::fprintf(stderr, "x2-write: cannot write %s\n", out);
        return 1;
    }
    std::printf("%s: %zu bytes\n", out, bytes.size());
    return 0;
}
