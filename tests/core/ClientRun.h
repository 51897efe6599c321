#pragma once
// Runs the built game-client with a fresh persistent folder and collects its exit status, its
// standard output (the summary) and its standard error (the engine log).
#include <sys/wait.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>

#include "tests/resources/TempDir.h"

struct ClientRun {
    int status = -1;
    std::string out;  // standard output: the scripts' prints and the summary
    std::string log;  // standard error: the engine log

    // The text after "  <key>" on the summary's line for key, or "" when there is none.
    std::string Line(const std::string& key) const {
        const std::string start = "\n  " + key;
        size_t at = ("\n" + out).find(start);
        if (at == std::string::npos) return "";
        size_t from = at + start.size() - 1;
        while (from < out.size() && out[from] == ' ') ++from;
        return out.substr(from, out.find('\n', from) - from);
    }
};

inline ClientRun RunClient(const TempDir& dir, const std::string& args) {
    const std::string cmd = std::string(GC_BIN_DIR) + "/game-client --persistent " + dir / "data" + " " +
                            args + " 2>" + dir / "stderr.txt";
    ClientRun r;
    if (FILE* p = popen(cmd.c_str(), "r")) {
        char buf[512];
        while (fgets(buf, sizeof buf, p)) r.out += buf;
        const int st = pclose(p);
        r.status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
    }
    std::ifstream e(dir / "stderr.txt");
    r.log.assign(std::istreambuf_iterator<char>(e), {});
    return r;
}

// The demo pack the build makes (the client's default streaming folder).
inline std::string DemoPackDir() {
    return std::string(GC_BIN_DIR) + "/../demo-pack";
}
