// Feeds every file of the seed folders named on the command line to one fuzz target, once each,
// so the normal build checks that the seeds still go through their target cleanly. A crash, a
// trap or a sanitizer report fails the run; a folder without seeds fails too, so a lost corpus
// is not a pass.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

int main(int argc, char** argv) {
    namespace fs = std::filesystem;
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s SEED_DIR...\n", argv[0]);
        return 2;
    }
    int failures = 0;
    for (int a = 1; a < argc; ++a) {
        std::vector<fs::path> seeds;
        std::error_code ec;
        for (const auto& e : fs::directory_iterator(argv[a], ec))
            if (e.is_regular_file()) seeds.push_back(e.path());
        std::sort(seeds.begin(), seeds.end());
        if (ec || seeds.empty()) {
            std::fprintf(stderr, "%s: no seed files\n", argv[a]);
            ++failures;
            continue;
        }
        for (const fs::path& p : seeds) {
            std::ifstream in(p, std::ios::binary);
            if (!in) {
                std::fprintf(stderr, "%s: unreadable\n", p.c_str());
                ++failures;
                continue;
            }
            std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            // A block of exactly the input's size, so a read past its end is caught by the sanitizers.
            const size_t size = bytes.size();
            std::unique_ptr<uint8_t[]> exact(new uint8_t[size == 0 ? 1 : size]);
            std::copy(bytes.begin(), bytes.end(), exact.get());
            LLVMFuzzerTestOneInput(exact.get(), size);
            std::printf("replayed %s (%zu bytes)\n", p.c_str(), size);
        }
    }
    return failures == 0 ? 0 : 1;
}
