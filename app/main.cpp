// game-client: the client program. Boots the engine, runs the frame loop on the real clock and
// prints a summary. Grows with every subsystem; see README.md.
#include <charconv>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>

#include "engine/Application.h"
#include "engine/DevicePaths.h"
#include "engine/Engine.h"
#include "engine/EngineLog.h"
#include "engine/FrameLoop.h"
#include "engine/Scene.h"
#include "engine/Time.h"
#include "net/NetSettings.h"

namespace {

struct Options {
    int frames = 0;  // 0: until quit
    std::string streaming;
    std::string persistent;
    bool help = false;
};

void usage(std::FILE* to) {
    std::fprintf(to,
                 "usage: game-client [--streaming DIR] [--persistent DIR] [--frames N] [--set KEY=VALUE]... "
                 "[--help]\n"
                 "  --streaming DIR   read-only data folder (bundles, file lists, version record)\n"
                 "  --persistent DIR  writable folder kept across runs (created when missing)\n"
                 "  --frames N        stop after N frames (default: run until quit)\n"
                 "  --set KEY=VALUE   a setting: scrambler_start_byte (0..255), max_frame_length (bytes)\n"
                 "  --help            this text\n");
}

// Answers false, with the reason printed, on bad arguments.
bool parse(int argc, char** argv, Options& o) {
    for (int i = 1; i < argc; ++i) {
        std::string_view a = argv[i];
        auto value = [&](const char* name) -> const char* {
            if (i + 1 >= argc) {
                std::fprintf(stderr, "game-client: %s needs a value\n", name);
                return nullptr;
            }
            return argv[++i];
        };
        if (a == "--help" || a == "-h") {
            o.help = true;
        } else if (a == "--frames") {
            const char* v = value("--frames");
            if (!v) return false;
            std::string_view s = v;
            int n = 0;
            auto r = std::from_chars(s.data(), s.data() + s.size(), n);
            if (r.ec != std::errc() || r.ptr != s.data() + s.size() || n <= 0) {
                std::fprintf(stderr, "game-client: --frames wants a whole number above 0, got \"%s\"\n", v);
                return false;
            }
            o.frames = n;
        } else if (a == "--set") {
            const char* v = value("--set");
            if (!v) return false;
            std::string_view kv = v;
            size_t eq = kv.find('=');
            if (eq == std::string_view::npos || !NetSettings::Apply(kv.substr(0, eq), kv.substr(eq + 1))) {
                std::fprintf(
                    stderr,
                    "game-client: --set wants KEY=VALUE with a known key and a valid value, got \"%s\"\n", v);
                return false;
            }
        } else if (a == "--streaming") {
            const char* v = value("--streaming");
            if (!v) return false;
            o.streaming = v;
        } else if (a == "--persistent") {
            const char* v = value("--persistent");
            if (!v) return false;
            o.persistent = v;
        } else {
            std::fprintf(stderr, "game-client: unknown argument \"%s\"\n", argv[i]);
            return false;
        }
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    Options opt;
    if (!parse(argc, argv, opt)) {
        usage(stderr);
        return 2;
    }
    if (opt.help) {
        usage(stdout);
        return 0;
    }

    Engine::reset();
    namespace fs = std::filesystem;
    std::error_code ec;
    if (!opt.streaming.empty() && !fs::is_directory(opt.streaming, ec)) {
        EngineLog::warning("Streaming folder " + opt.streaming + " does not exist");
    }
    DevicePaths::setStreaming(opt.streaming);
    if (!opt.persistent.empty()) {
        fs::create_directories(opt.persistent, ec);
        if (ec) {
            std::fprintf(stderr, "game-client: cannot create %s: %s\n", opt.persistent.c_str(),
                         ec.message().c_str());
            return 1;
        }
        DevicePaths::setPersistent(opt.persistent);
        DevicePaths::setTemporaryCache((fs::path(opt.persistent) / "cache").string());
        DevicePaths::setLog((fs::path(opt.persistent) / "log").string());
    }

    // With a frame budget, the last frame is the one that quits (and runs the quit hooks).
    int frames = 0;
    if (opt.frames == 0) {
        frames = FrameLoop::run(0);
    } else {
        if (opt.frames > 1) frames = FrameLoop::run(opt.frames - 1);
        if (!Application::hasQuit()) {
            Application::requestQuit();
            frames += FrameLoop::run(1);
        }
    }

    std::printf("game-client summary\n");
    std::printf("  frames run      %d\n", frames);
    std::printf("  simulated time  %.3f s (real %.3f s)\n", static_cast<double>(Time::time()),
                Time::realtimeSinceStartupAsDouble());
    std::printf("  fixed steps     %llu\n", static_cast<unsigned long long>(FrameLoop::fixedStepsRun()));
    std::printf("  objects alive   %zu\n", Scene::objectCount());
    std::printf("  streaming       %s\n", opt.streaming.empty() ? "(none)" : opt.streaming.c_str());
    std::printf("  persistent      %s\n", opt.persistent.empty() ? "(none)" : opt.persistent.c_str());
    std::printf("  log             %zu errors, %zu warnings, %zu exceptions\n",
                EngineLog::count(LogType::Error), EngineLog::count(LogType::Warning),
                EngineLog::count(LogType::Exception));
    Engine::reset();
    return 0;
}
