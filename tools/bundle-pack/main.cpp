// bundle-pack SRC OUT: builds the bundles, the manifest and the file lists of SRC (recipe
// SRC/bundles.json) into OUT.
#include <cstdio>

#include "tools/lib-bundlepack/BundlePacker.h"

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr,
                     "usage: bundle-pack SRC OUT\n  SRC holds the recipe \"%s\" (see docs/formats.md)\n",
                     BundlePacker::kRecipe);
        return 2;
    }
    BundlePacker::Result r = BundlePacker::Pack(argv[1], argv[2]);
    if (!r.ok) {
        std::fprintf(stderr, "bundle-pack: %s\n", r.error.c_str());
        return 1;
    }
    std::printf("bundle-pack: %zu assets in %zu bundle files written to %s\n", r.assetCount,
                r.bundleFiles.size(), argv[2]);
    return 0;
}
