// x2-write: writes a ".x2" model file of a known shape (for fixtures and trying the tools).
#include <cstdio>
#include <cstring>
#include <string>

#include "tools/lib-x2writer/X2Writer.h"

int main(int argc, char** argv) {
    if (argc != 3 || (std::strcmp(argv[1], "--sample") != 0 && std::strcmp(argv[1], "--hero") != 0)) {
        std::fprintf(stderr,
                     "usage: x2-write --sample|--hero OUT.x2\n"
                     "  --sample  a small model with every section\n"
                     "  --hero    a hero-sized model (60 bones, 1,200 frames, 6,000 vertices, two chunks)\n");
        return 2;
    }
    const bool hero = std::strcmp(argv[1], "--hero") == 0;
    const auto bytes = X2Writer::Write(hero ? X2Writer::HeroModel() : X2Writer::SampleModel());
    std::FILE* f = std::fopen(argv[2], "wb");
    if (!f) {
        std::fprintf(stderr, "x2-write: cannot create %s\n", argv[2]);
        return 1;
    }
    const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    if (std::fclose(f) != 0 || !ok) {
        std::fprintf(stderr, "x2-write: cannot write %s\n", argv[2]);
        return 1;
    }
    std::printf("%s: %zu bytes\n", argv[2], bytes.size());
    return 0;
}
