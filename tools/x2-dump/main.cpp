// x2-dump: shows what a ".x2" model file holds, as JSON; --unpack unpacks a packed-text file.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "model_format/VornMdx.h"
#include "model_format/Xfile.h"
#include "tools/x2-dump/ModelJson.h"

namespace {

// Prints to standard error so that standard output carries only results. It returns 2, which lets
// main report a bad command line in a single return statement.
int Usage() {
    std::fprintf(stderr,
                 "usage: x2-dump [--vertices] FILE.x2   print the parsed model as JSON\n"
                 "       x2-dump --unpack FILE          unpack a packed-text file to standard output\n");
    return 2;
}

// Returns the process exit status: 0 once the unpacked bytes are out, 1 for every failure. The
// bytes are written raw, with no newline added.
int Unpack(const std::string& path) {
    std::vector<uint8_t> bytes;
    try {
        bytes = XFILE::CXfile::ReadWholeFile(path);
    } catch (const XFILE::XFileReadError& e) {
        std::fprintf(stderr, "x2-dump: %s\n", e.what());
        return 1;
    }
    using S = XFILE::CXfileTool::PackedTextStatus;
    auto result = XFILE::CXfileTool::UnpackPackedText(bytes);
    switch (result.status) {
        case S::Unpacked:
            std::fwrite(result.bytes.data(), 1, result.bytes.size(), stdout);
            // Flushing here, before exit, lets a failure to write the buffered bytes show up in
            // the exit status.
            return std::fflush(stdout) == 0 ? 0 : 1;
        case S::NotPackedText:
            std::fprintf(stderr, "x2-dump: %s: not packed text (it does not begin with \"MP:\")\n",
                         path.c_str());
            return 1;
        case S::BadHeaderSize:
            std::fprintf(stderr,
                         "x2-dump: %s: packed-text header is short or its size field is not positive\n",
                         path.c_str());
            return 1;
        case S::InflateFailed:
            std::fprintf(stderr, "x2-dump: %s: cannot unpack: %s\n", path.c_str(), result.error.c_str());
            return 1;
    }
    // Reached only if the status matches none of the cases above.
    return 1;
}

}  // namespace

int main(int argc, char** argv) {
    bool vertices = false, unpack = false;
    std::string path;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--vertices") == 0)
            vertices = true;
        else if (std::strcmp(argv[i], "--unpack") == 0)
            unpack = true;
        else if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0)
            return Usage(), 0;
        else if (argv[i][0] == '-' || !path.empty())
            return Usage();
        else
            path = argv[i];
    }
    if (path.empty()) return Usage();
    // Unpacking takes precedence, so --vertices has no effect beside it.
    if (unpack) return Unpack(path);

    XFILE::CXDATA state;
    XFILE::Reader::CVornMdx model;
    try {
        std::vector<uint8_t> bytes = XFILE::CXfile::ReadWholeFile(path);
        if (bytes.empty()) {
            std::fprintf(stderr, "x2-dump: %s: empty file\n", path.c_str());
            return 1;
        }
        XFILE::CXfile::getSingleton().Load(bytes, state, model);
    } catch (const XFILE::XFileReadError& e) {
        std::fprintf(stderr, "x2-dump: %s: %s\n", path.c_str(), e.what());
        return 1;
    }
    // Nothing is printed before loading has succeeded, so an unreadable model leaves standard
    // output empty.
    X2Dump::WriteModelJson(stdout, state, model, {vertices});
    return std::fflush(stdout) == 0 ? 0 : 1;
}
