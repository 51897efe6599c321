// effect-compile: compiles one effect configuration file and prints the compiled record as JSON.
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

#include "effects/CEffectManager.h"
#include "engine/EngineLog.h"
#include "tools/effect-compile/EffectJson.h"

namespace {

// The caller picks the stream: standard output when help was asked for, standard error when the
// arguments were wrong.
void Help(std::FILE* to) {
    std::fprintf(to,
                 "usage: effect-compile FILE\n"
                 "Compiles one effect configuration file (sections [main] and [Instance]..[Instance3]\n"
                 "of key=value lines) as the client does, and prints the compiled record with its\n"
                 "four instance records as JSON, keyed by the record field names.\n"
                 "Exit 0 when the file compiles; 1 with the reason when it does not (no \"Mode\" or\n"
                 "\"Model\" key in [main], an empty or unreadable file); 2 for a usage error.\n");
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
        Help(stdout);
        return 0;
    }
    // A leading '-' is taken as an unknown option, so a file with such a name has to be given as
    // "./-name".
    if (argc != 2 || argv[1][0] == '-') {
        Help(stderr);
        return 2;
    }
    const std::string path = argv[1];
    std::ifstream in(path, std::ios::binary);
    std::string bytes;
    // Taken before reading, so an empty file still counts as readable and gets its reason from the
    // compiler.
    const bool readable = static_cast<bool>(in);
    if (readable) {
        std::stringstream s;
        s << in.rdbuf();
        bytes = s.str();
    }
    // The reason goes to standard error once, from here: keep the engine log quiet.
    EngineLog::setEnabled(false);
    std::string reason;
    // An unreadable file is passed as a null pointer, which keeps it apart from an empty text; the
    // reason the compiler gives for it is replaced below.
    Cache cache = CEffectManager::CompileCache(path, readable ? &bytes : nullptr, &reason);
    if (!cache.ec) {
        if (!readable) reason = "cannot read the file";
        std::fprintf(stderr, "effect-compile: %s: not compiled: %s\n", path.c_str(), reason.c_str());
        return 1;
    }
    EffectCompileTool::WriteEffectJson(stdout, *cache.ec);
    // Output is buffered, so a full disk may show only at this flush; the exit code then reports
    // it.
    return std::fflush(stdout) == 0 ? 0 : 1;
}
