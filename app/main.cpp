// game-client: the client program. Starts the launcher on a streaming folder (by default the
// built demo pack), runs the frame loop and prints a summary. See README.md.
#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <utility>

#include "app/FrameReport.h"
#include "battle/BattleComponentTypes.h"
#include "battle/BattleManager.h"
#include "battle/GameSceneManager.h"
#include "battle/GameVideoManager.h"
#include "core/CoreHelperBindings.h"
#include "core/CoreSettings.h"
#include "core/GameLaunch.h"
#include "core/GlobalUpdateManager.h"
#include "core/LuaGetLanguageTable.h"
#include "core/LuaManager.h"
#include "core/StartupBindings.h"
#include "effects/CEffectManager.h"
#include "effects/EffectInstance.h"
#include "effects/EffectsComponentTypes.h"
#include "engine/Application.h"
#include "engine/DevicePaths.h"
#include "engine/Engine.h"
#include "engine/EngineLog.h"
#include "engine/EventSystem.h"
#include "engine/FrameLoop.h"
#include "engine/HttpTransfers.h"
#include "engine/InputScript.h"
#include "engine/PointerInputModule.h"
#include "engine/Scene.h"
#include "engine/SceneObject.h"
#include "engine/Time.h"
#include "kits/KitComponentTypes.h"
#include "kits/audio/AudioSystem.h"
#include "lua/LuaClass.h"
#include "lua/LuaEnv.h"
#include "lua_api/LuaCallCoreUtilBindings.h"
#include "model_format/XFileAssetManager.h"
#include "model_runtime/ModelRuntimeComponentTypes.h"
#include "model_runtime/SpineBindings.h"
#include "model_runtime/SpineManager.h"
#include "net/CharacterManager.h"
#include "net/GameSocketManager.h"
#include "net/LoginBindings.h"
#include "net/LoginManager.h"
#include "net/LoginRoad.h"
#include "net/MatchManager.h"
#include "net/NetBindings.h"
#include "net/NetSettings.h"
#include "platform/PlatformBindings.h"
#include "platform/SoundManager.h"
#include "resources/AssetsManagerBindings.h"
#include "resources/CacheFileHelper.h"
#include "resources/Config.h"
#include "resources/ResourceBindings.h"
#include "sdk/SimulatedDevice.h"
#include "ui/UIBindings.h"
#include "ui/UIComponentTypes.h"
#include "ui/UiTextBindings.h"
#include "ui/UiTextComponentTypes.h"
#include "ui/UiVisualBindings.h"
#include "ui/UiVisualComponentTypes.h"
#include "units/ClientCharacterBindings.h"
#include "units/ClientCharacterManager.h"
#include "units/ClientCharacterManagerBindings.h"
#include "units/ClientRole.h"
#include "units/SkillActionBindings.h"
#include "units/StatusActionBindings.h"
#include "units/UnitTally.h"

#ifndef GC_DEMO_PACK_DIR
// Used only when the build defines no folder of its own; it becomes the default of --streaming.
#define GC_DEMO_PACK_DIR ""
#endif
#ifndef GC_BUILD_DIR
// Parent of the per-run persistent folders when --persistent is not given; "." puts them under the
// working directory.
#define GC_BUILD_DIR "."
#endif

namespace {

// The command line as parse leaves it. Several defaults double as "not given": main tests for 0,
// -1 or an empty string instead of separate flags, so parse has to refuse zero as a number of
// frames, seconds or frames per second.
struct Options {
    int frames = 0;  // 0: until quit (or --seconds)
    double seconds = 0;
    int fps = -1;  // -1: the platform default
    bool fast = false;
    std::string streaming = GC_DEMO_PACK_DIR;
    // Stays empty until main picks a run folder; main then writes the chosen path back here, where
    // the summary finds it.
    std::string persistent;
    std::string log;
    std::string gateHost;  // empty: no login
    int gatePort = 0;
    std::string account = "demo";
    std::string password = "demo";
    std::string input;      // empty: no input script
    std::string record;     // empty: the battle's recording is not saved
    std::string replay;     // empty: no replay
    std::string resources;  // empty: no resource server
    bool frameReport = false;
    bool help = false;
};

// Prints to the stream the caller picks: standard output for --help, standard error after bad
// arguments, so that output piped from a good run never holds an error text.
void usage(std::FILE* to) {
    std::fprintf(
        to,
        "usage: game-client [--streaming DIR] [--persistent DIR] [--frames N | --seconds S]\n"
        "                   [--fps F | --fast] [--log FILE] [--set KEY=VALUE]...\n"
        "                   [--gate HOST:PORT [--account NAME] [--password TEXT] [--record NAME]]\n"
        "                   [--replay NAME] [--input FILE] [--resources URL] [--frame-report] [--help]\n"
        "  --streaming DIR   read-only data folder holding android/ (default: the built demo pack)\n"
        "  --persistent DIR  writable folder kept across runs (default: a fresh folder in the build tree)\n"
        "  --frames N        stop after N frames\n"
        "  --seconds S       stop after S seconds of real time\n"
        "  --fps F           frames per second on the real clock (default 30)\n"
        "  --fast            no frame rate limit: frames run back to back on the real clock, so\n"
        "                    --frames N ends as soon as N frames ran (thousands in a few hundredths\n"
        "                    of a second), before the start-up, which waits on file loads in real\n"
        "                    time, reaches GameMain.Start(). Give --fast a time: --fast --seconds 2\n"
        "  --log FILE        write the engine log to FILE instead of standard error\n"
        "  --set KEY=VALUE   a setting: scrambler_start_byte (0..255), max_frame_length (bytes),\n"
        "                    script_scramble_key (32 characters), aes_key (32 ASCII characters),\n"
        "                    launch_yield_time (seconds)\n"
        "  --gate HOST:PORT  the demo scripts log in to this gate server and follow its battle grant\n"
        "  --account NAME    account of the own-account login (default demo)\n"
        "  --password TEXT   its password (default demo; held in memory only)\n"
        "  --record NAME     save the battle's recording as the replay NAME of the persistent folder\n"
        "                    when the run ends (docs/replay.md)\n"
        "  --replay NAME     play the replay NAME of the persistent folder instead of logging in: the\n"
        "                    recorded battle messages reach the battle handlers without any server\n"
        "  --input FILE      feed the timed touches, mouse, keys and axes of FILE to the engine,\n"
        "                    frame by frame (format: docs/input.md)\n"
        "  --resources URL   the resource server (http://HOST:PORT/): the demo scripts read its version\n"
        "                    record and file list and download what the device lacks into the cache\n"
        "  --frame-report    add the native cost per frame (median, 99th percentile) of each of the\n"
        "                    frame hub's managers to the summary\n"
        "  --help            this text\n"
        "exit status: 0 GameMain.Start() ran without an error; 1 it failed, or did not run within the\n"
        "frames or seconds given (the summary says which), or the program could not start; 2 bad\n"
        "arguments. The connection line of the summary says how far a login got; it does not change\n"
        "the status.\n");
}

// Handles the core and launcher keys itself and passes any other key on to NetSettings::Apply,
// whose answer is returned as it is. False makes parse refuse the whole command line.
bool ApplySetting(std::string_view key, std::string_view value) {
    if (key == "script_scramble_key") return CoreSettings::SetScriptScrambleKey(value);
    if (key == "aes_key") return CoreSettings::SetAesKey(value);
    if (key == "launch_yield_time") {
        float v = 0;
        auto r = std::from_chars(value.data(), value.data() + value.size(), v);
        // The text must be used up to its end: "0.5s" stops at the s and is refused. "-1" parses
        // but fails the sign test, while 0 is accepted.
        if (r.ec != std::errc() || r.ptr != value.data() + value.size() || v < 0) return false;
        // A static default, set while the arguments are parsed and so in place before main creates
        // the GameLaunch object.
        GameLaunch::defaultYieldTime = v;
        return true;
    }
    return NetSettings::Apply(key, value);
}

// Parses the whole text or answers false: "30" gives 30, while "30x" leaves a rest and "" holds no
// digits. from_chars ignores the locale and takes no leading space or plus sign. With "30x" the 30
// has already been written to out although the answer is false, so a caller must not use out then.
template <class T>
bool Number(const char* text, T& out) {
    std::string_view s = text;
    auto r = std::from_chars(s.data(), s.data() + s.size(), out);
    return r.ec == std::errc() && r.ptr == s.data() + s.size();
}

// Answers false, with the reason printed, on bad arguments.
bool parse(int argc, char** argv, Options& o) {
    for (int i = 1; i < argc; ++i) {
        std::string_view a = argv[i];
        // Takes the argument after the option and moves i past it, so the loop does not read the
        // value as an option. The value is not looked at here: text that begins with "--" is taken
        // as well. Null means the line ended, and the reason is already printed.
        auto value = [&](const char* name) -> const char* {
            if (i + 1 >= argc) {
                std::fprintf(stderr, "game-client: %s needs a value\n", name);
                return nullptr;
            }
            return argv[++i];
        };
        if (a == "--help" || a == "-h") {
            // Parsing goes on after this, so a bad argument later on the line still ends in the
            // error text and status 2 instead of the help.
            o.help = true;
        } else if (a == "--frames") {
            const char* v = value("--frames");
            if (!v) return false;
            if (!Number(v, o.frames) || o.frames <= 0) {
                std::fprintf(stderr, "game-client: --frames wants a whole number above 0, got \"%s\"\n", v);
                return false;
            }
        } else if (a == "--seconds") {
            const char* v = value("--seconds");
            if (!v) return false;
            // Written as a negated comparison so that NaN, which from_chars reads from "nan", is
            // refused too; o.seconds <= 0 would let it through.
            if (!Number(v, o.seconds) || !(o.seconds > 0)) {
                std::fprintf(stderr, "game-client: --seconds wants a number above 0, got \"%s\"\n", v);
                return false;
            }
        } else if (a == "--fps") {
            const char* v = value("--fps");
            if (!v) return false;
            if (!Number(v, o.fps) || o.fps <= 0 || o.fps > 1000) {
                std::fprintf(stderr, "game-client: --fps wants a whole number from 1 to 1000, got \"%s\"\n",
                             v);
                return false;
            }
        } else if (a == "--fast") {
            o.fast = true;
        } else if (a == "--log") {
            const char* v = value("--log");
            if (!v) return false;
            o.log = v;
        } else if (a == "--set") {
            const char* v = value("--set");
            if (!v) return false;
            std::string_view kv = v;
            size_t eq = kv.find('=');
            // Split at the first '=', so a value may hold one itself: "k=a=b" gives the key "k"
            // and the value "a=b". The setting is applied at once, before the rest of the line is
            // checked, and repeated options are applied in their order.
            if (eq == std::string_view::npos || !ApplySetting(kv.substr(0, eq), kv.substr(eq + 1))) {
                std::fprintf(
                    stderr,
                    "game-client: --set wants KEY=VALUE with a known key and a valid value, got \"%s\"\n", v);
                return false;
            }
        } else if (a == "--gate") {
            const char* v = value("--gate");
            if (!v) return false;
            std::string_view g = v;
            // The last colon parts host and port, so a host in brackets keeps its own colons:
            // "[a:b]:7000" gives "[a:b]" and 7000.
            size_t colon = g.rfind(':');
            int port = 0;
            // A colon at position 0 means that no host was named. Number takes a C string, hence
            // the copy of the view; port is read only after Number succeeded, thanks to the order
            // of the tests.
            if (colon == std::string_view::npos || colon == 0 ||
                !Number(std::string(g.substr(colon + 1)).c_str(), port) || port <= 0 || port > 65535) {
                std::fprintf(stderr,
                             "game-client: --gate wants HOST:PORT with a port from 1 to 65535, got \"%s\"\n",
                             v);
                return false;
            }
            o.gateHost = std::string(g.substr(0, colon));
            // The brackets only mark off an IPv6 host in the argument, so they are taken away. The
            // size test leaves "[]" as it is, since an empty gateHost would mean "no login" to the
            // rest of the program.
            if (o.gateHost.size() > 2 && o.gateHost.front() == '[' && o.gateHost.back() == ']')
                o.gateHost = o.gateHost.substr(1, o.gateHost.size() - 2);
            o.gatePort = port;
        } else if (a == "--account") {
            const char* v = value("--account");
            if (!v) return false;
            o.account = v;
        } else if (a == "--password") {
            const char* v = value("--password");
            if (!v) return false;
            o.password = v;
        } else if (a == "--record" || a == "--replay") {
            const char* v = value(a == "--record" ? "--record" : "--replay");
            if (!v) return false;
            // Both options go through the same name check. value() has already moved i to the
            // name, which is why the message takes the option from argv[i - 1].
            if (!Saroq::GameVideoManager::IsSafeName(v)) {
                std::fprintf(stderr,
                             "game-client: %s wants a replay name without \"/\", \"\\\", \":\", \"|\" or "
                             "\"..\", got \"%s\"\n",
                             argv[i - 1], v);
                return false;
            }
            (a == "--record" ? o.record : o.replay) = v;
        } else if (a == "--resources") {
            const char* v = value("--resources");
            if (!v) return false;
            std::string_view u = v;
            if (!(u.rfind("http://", 0) == 0 || u.rfind("https://", 0) == 0) ||
                u.find_first_of(" \"'") != u.npos) {
                std::fprintf(
                    stderr, "game-client: --resources wants an http:// or https:// address, got \"%s\"\n", v);
                return false;
            }
            o.resources = v;
        } else if (a == "--frame-report") {
            o.frameReport = true;
        } else if (a == "--input") {
            const char* v = value("--input");
            if (!v) return false;
            o.input = v;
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
    // The checks between options wait until the whole line is read, so the order of the options
    // does not matter.
    if (!o.replay.empty() && !o.gateHost.empty()) {
        std::fprintf(stderr, "game-client: --replay plays without servers: it excludes --gate\n");
        return false;
    }
    // This also rules out --record together with --replay: a replay excludes --gate, and a
    // recording needs it.
    if (!o.record.empty() && o.gateHost.empty()) {
        std::fprintf(stderr, "game-client: --record saves a battle of the servers: it needs --gate\n");
        return false;
    }
    // With both set, the loop test in main would look at the frames first and ignore the seconds.
    if (o.frames > 0 && o.seconds > 0) {
        std::fprintf(stderr, "game-client: --frames and --seconds exclude each other\n");
        return false;
    }
    return true;
}

// How the replay of --replay went, read before the quit ends the playback.
std::string s_replayState = "not loaded (the start-up did not reach the load)";
// Gives the text main stores after the last regular frame. The initial text remains when no
// GameVideoManager existed by then.
std::string ReplayState() {
    return s_replayState;
}

// What the download cache took and refused, for the resources line.
struct DownloadCounts {
    // Holds a path once however often it was written, so its size is a number of files and not of
    // writes.
    std::vector<std::string> cached;  // paths, first cached first
    // Unlike the paths above, repeated failures of the same file count each time.
    size_t failedWrites = 0;
    size_t refused = 0;
    std::string firstRefusal;  // "path: why"
};
DownloadCounts s_downloads;

size_t s_scriptErrors = 0;
size_t ScriptErrorCount() {
    return s_scriptErrors;
}

}  // namespace

// Goes through arguments, engine reset, log, folders, bindings, launcher object, frames, quit
// frame and summary, in that order. Bad arguments and an unreadable input script return 2 before
// the engine is reset. After that, a log or folder that cannot be used returns 1, and a run that
// gets as far as the summary takes its status from GameMain.Start() alone.
int main(int argc, char** argv) {
    // The transfer library's process-wide set-up, before any thread that could transfer exists.
    HttpTransfers::SetUp();
    Options opt;
    if (!parse(argc, argv, opt)) {
        usage(stderr);
        return 2;
    }
    // Answered before the input script is read and before folders are made, so --help leaves
    // nothing behind on the disk.
    if (opt.help) {
        usage(stdout);
        return 0;
    }

    std::optional<InputScript> input;
    if (!opt.input.empty()) {
        std::string error;
        // Loaded ahead of the engine set-up, so a script that cannot be used ends the program like
        // any other bad argument. An empty optional afterwards can only mean that --input was not
        // given.
        input = InputScript::load(opt.input, error);
        if (!input) {
            std::fprintf(stderr, "game-client: --input %s: %s\n", opt.input.c_str(), error.c_str());
            return 2;
        }
    }

    // Comes before the log output, the listener and the first scene are set up; the matching call
    // at the end of main follows the summary.
    Engine::reset();
    namespace fs = std::filesystem;
    std::error_code ec;
    std::shared_ptr<std::ofstream> logFile;
    if (!opt.log.empty()) {
        // Opened for appending: runs that name the same FILE add to it instead of replacing it.
        logFile = std::make_shared<std::ofstream>(opt.log, std::ios::app);
        if (!*logFile) {
            std::fprintf(stderr, "game-client: cannot write the log %s\n", opt.log.c_str());
            return 1;
        }
        // The lambda holds its own share of the stream, so the file stays open for as long as the
        // engine log keeps this output, even when that is longer than main's own variable lives.
        EngineLog::setOutput([logFile](LogType, const std::string& text, const std::string& stack) {
            *logFile << text << "\n";
            if (!stack.empty()) *logFile << stack << "\n";
            // Flushed after each message, so the last lines are already handed to the system if
            // the program dies in the next step.
            logFile->flush();
        });
    }
    // The overload with ec answers false on an error instead of throwing, so a path that cannot be
    // examined ends here as well as a missing one or a plain file.
    if (opt.streaming.empty() || !fs::is_directory(opt.streaming, ec)) {
        std::fprintf(stderr, "game-client: the streaming folder \"%s\" does not exist\n",
                     opt.streaming.c_str());
        return 1;
    }
    // The process id keeps runs that overlap in time apart: id 4711 gets client-data/run-4711
    // under the build folder.
    if (opt.persistent.empty()) {
        opt.persistent =
            (fs::path(GC_BUILD_DIR) / "client-data" / ("run-" + std::to_string(getpid()))).string();
        // Process ids come round again, so a folder left by an earlier run may have this name; it
        // is removed to start fresh. A folder given with --persistent does not pass through here
        // and keeps its contents.
        fs::remove_all(opt.persistent, ec);
    }
    // A folder that exists already is no error. The call clears ec when it succeeds, so a failure
    // of remove_all above does not end the program by itself.
    fs::create_directories(opt.persistent, ec);
    if (ec) {
        std::fprintf(stderr, "game-client: cannot create %s: %s\n", opt.persistent.c_str(),
                     ec.message().c_str());
        return 1;
    }
    // Set only now that the streaming folder is checked and the persistent one exists. The cache
    // and log paths below hang under the persistent folder, so a fresh run folder brings a fresh
    // cache and log with it.
    Saroq::Config::SetDeviceRoots(opt.streaming, opt.persistent);
    DevicePaths::setTemporaryCache((fs::path(opt.persistent) / "cache").string());
    DevicePaths::setLog((fs::path(opt.persistent) / "log").string());
    Saroq::Config::setLoadType(Saroq::Config::LoadType::Asynch);

    // These registrations and the Lua initialisers below come before the launcher object exists,
    // so they are in place when its start-up gets as far as creating the Lua environment.
    CoreHelperBindings::Register();
    ResourceBindings::Register();
    AssetsManagerBindings::Register();
    NetBindings::Register();
    StartupBindings::Register();
    LoginBindings::Register();
    ClientCharacterBindings::Register();
    ClientCharacterManagerBindings::Register();
    StatusActionBindings::Register();
    SkillActionBindings::Register();
    UiVisualBindings::Register();
    UiTextBindings::Register();
    LuaCallCoreUtilBindings::Register();
    PlatformBindings::Register();
    // The scripts learn where to log in; the account and password go to the role values directly,
    // so no script ever holds the password.
    CharacterManager::Instance()->SetUserName(opt.account, opt.password);
    if (!opt.gateHost.empty()) {
        // Copies for the lambdas. The initialiser is kept and runs later, when an environment is
        // made, and the functions it binds stay callable after that; references to these locals
        // would dangle once this block ends.
        std::string host = opt.gateHost;
        int port = opt.gatePort;
        LuaEnv::AddInitialiser([host, port](LuaEnv& env) {
            LuaBindFunction(env, "LaunchLogin.GateHost", [host] { return host; });
            LuaBindFunction(env, "LaunchLogin.GatePort", [port] { return port; });
        });
    }
    if (!opt.resources.empty()) {
        std::string url = opt.resources;
        LuaEnv::AddInitialiser(
            [url](LuaEnv& env) { LuaBindFunction(env, "LaunchUpdate.Url", [url] { return url; }); });
        // Both download hooks are set only for a run with a resource server. They capture nothing,
        // because they write to the file-level s_downloads, which the summary reads at the end.
        Saroq::CacheFileHelper::OnCacheFileResult = [](const std::string& path, bool ok) {
            if (!ok)
                ++s_downloads.failedWrites;
            else if (std::find(s_downloads.cached.begin(), s_downloads.cached.end(), path) ==
                     s_downloads.cached.end())
                s_downloads.cached.push_back(path);
        };
        Saroq::CacheFileHelper::OnDownloadRefused = [](const std::string& path, const std::string& why) {
            // The count is compared before it is raised, so only the first refusal stores its text
            // while later ones just add to the number.
            if (s_downloads.refused++ == 0) s_downloads.firstRefusal = path + ": " + why;
        };
    }
    if (!opt.replay.empty()) {
        std::string name = opt.replay;
        LuaEnv::AddInitialiser(
            [name](LuaEnv& env) { LuaBindFunction(env, "LaunchReplay.Name", [name] { return name; }); });
    }
    Client::Register();
    LuaGetLanguageTable::Register();
    BattleComponentTypes::Register();
    EffectsComponentTypes::Register();
    KitComponentTypes::Register();
    ModelRuntimeComponentTypes::Register();
    SpineBindings::Register();
    SpineManager::Instance();  // the lobby viewport's skeleton service from the start
    UiVisualComponentTypes::Register();
    UiTextComponentTypes::Register();
    UIComponentTypes::Register();
    UIBindings::Register();
    EngineLog::addListener([](const std::string& text, const std::string&, LogType type) {
        // rfind at position 0 is a test for the prefix: script errors are told from other errors
        // by how their message begins. A change of that wording where it is logged would leave
        // this count at zero.
        if (type == LogType::Error && text.rfind("LuaBridge exception", 0) == 0) ++s_scriptErrors;
    });

    // The first scene: one object with the launcher.
    SceneObject::create("GameLaunch")->add<GameLaunch>();

    FrameReport frameReport;
    // Started before the first frame so that its costs are included. The callback points to
    // frameReport itself, so the object must stay where it is until Stop or its destructor takes
    // the callback away.
    if (opt.frameReport) frameReport.Start();
    // One frame, after the input script's steps for it.
    // Where the main role stood after the first frame on the battle map: the summary says how far
    // the move orders took it.
    std::optional<std::pair<float, float>> roleStart;
    // Runs one frame and answers the number FrameLoop::run reports, which the callers add up. The
    // order matters: input is fed before the frame it belongs to, the report entry is closed after
    // it, and the role's position is read once the frame has moved it.
    auto frame = [&] {
        if (input) input->feedNextFrame();
        const int ran = FrameLoop::run(1);
        // Called without --frame-report too: no step cost arrives then, and EndFrame returns at
        // once.
        frameReport.EndFrame();
        // Once roleStart is set, the other tests are skipped and the first position stays.
        // HasInstance() comes before Instance(), so this look at the scene does not bring a
        // manager to life. With no main role yet, the next frame tries again.
        if (!roleStart && Saroq::BattleManager::IsInGame.load() && GameSceneManager::HasInstance() &&
            GameSceneManager::Instance()->CurMapID != 0)
            if (ClientRole* role = ClientCharacterManager::Instance()->GetMainRole())
                roleStart.emplace(role->GetPositionX(), role->GetPositionZ());
        return ran;
    };
    // The launcher sets the platform frame rate in the first frame; the options apply after it.
    int frames = frame();
    // --fast wins when --fps is given as well, in either order. With neither option, the rate
    // chosen by the launcher stays.
    if (opt.fast)
        Application::setTargetFrameRate(0);
    else if (opt.fps > 0)
        Application::setTargetFrameRate(opt.fps);
    // Decides whether one more regular frame runs. With --frames one frame is held back for the
    // quit frame: for --frames 10 the loop stops at 9, and the quit frame makes it 10.
    auto more = [&] {
        if (Application::hasQuit()) return false;
        if (opt.frames > 0) return frames < opt.frames - 1;
        // Looked at between frames only, so a frame that is running when the time is up is still
        // finished, and the quit frame follows it.
        if (opt.seconds > 0) return Time::realtimeSinceStartupAsDouble() < opt.seconds;
        return true;
    };
    while (more()) frames += frame();
    if (!opt.replay.empty() && Saroq::GameVideoManager::HasInstance()) {
        Saroq::GameVideoManager* video = Saroq::GameVideoManager::Instance();
        // Playing() is asked only while IsDrive() holds. Either test failing leaves playing null
        // and selects the second text, so the message list is never read through a null pointer.
        if (const Saroq::GVBattleDataInfo* playing = video->IsDrive() ? video->Playing() : nullptr)
            s_replayState = "played " + std::to_string(video->currentIndex) + " of " +
                            std::to_string(playing->msgs.size()) + " messages, " +
                            std::to_string(video->passtime) + " of " + std::to_string(video->totleTime) +
                            " ms";
        else
            s_replayState = "not playing (the load failed or has not answered: see the log)";
    }
    // The recording ends with the run, before the quit frame closes the connections.
    if (!opt.record.empty() && Saroq::GameVideoManager::HasInstance())
        Saroq::GameVideoManager::Instance()->SaveGameStateData(opt.record);
    // The quit frame is not a battle frame: it stays out of the frame report.
    frameReport.Stop();
    // The last frame is the one that quits (and runs the quit hooks).
    if (!Application::hasQuit()) {
        // The request alone does not run the quit hooks; the extra frame does. When the game has
        // quit by itself the block is skipped, so the hooks are not asked for a second time.
        Application::requestQuit();
        frames += frame();
    }
    // The exit report and the other calls posted to the device run before the program ends.
    SimulatedDevice::instance().waitIdle();

    // Null when the run ended before the LuaManager was created. HasInstance() is asked first, so
    // the summary reports on that state instead of changing it.
    LuaManager* lua = LuaManager::HasInstance() ? LuaManager::Instance() : nullptr;
    std::printf("game-client summary\n");
    // Includes the first frame and the quit frame, not only those of the loop.
    std::printf("  frames run        %d\n", frames);
    std::printf("  simulated time    %.3f s (real %.3f s)\n", static_cast<double>(Time::time()),
                Time::realtimeSinceStartupAsDouble());
    std::printf("  fixed steps       %llu\n", static_cast<unsigned long long>(FrameLoop::fixedStepsRun()));
    // Without a LuaManager this is NotRun, so the branches that read lua's error texts are reached
    // only when lua is set. The copy also serves the exit status after the engine reset.
    const LuaManager::StartResult started = lua ? lua->GameStartResult : LuaManager::StartResult::NotRun;
    if (started == LuaManager::StartResult::Ran) {
        std::printf("  GameMain.Start()  ran\n");
    } else if (started == LuaManager::StartResult::Failed) {
        std::printf("  GameMain.Start()  failed: %s\n", lua->GameStartError.c_str());
        if (!lua->GameMainLoadError.empty())
            std::printf("                    (require('GameMain') had failed: %s)\n",
                        lua->GameMainLoadError.c_str());
    } else {
        // Where the start-up was when the run ended: the frame hub starts once the file system
        // has read the packaged file lists, the Lua environment once the start-up bundles loaded.
        const char* where = "the start-up had not reached it";
        // Tested from the earliest start-up stage to the latest, so the text names the first stage
        // that was not reached. In another order, a missing Lua environment would hide that the
        // frame hub had not started either.
        if (!Saroq::GlobalUpdateManager::IsCreated())
            where = "the file system was not ready: the packaged file lists were not read";
        else if (!lua || !lua->GetLuaEnv())
            where = "the start-up bundles were still loading";
        std::printf("  GameMain.Start()  did not run (%s)\n", where);
    }
    // The LuaManager can exist before its environment does, so "yes" for the Lua environment needs
    // both tests.
    std::printf(
        "  managers started  frame hub %s, Lua environment %s, sound %s\n",
        Saroq::GlobalUpdateManager::IsCreated() ? "yes" : "no", lua && lua->GetLuaEnv() ? "yes" : "no",
        Saroq::SoundManager::HasInstance() && Saroq::SoundManager::Instance()->IsInitStartUp ? "yes" : "no");
    {
        // Which sound events ran (distinct paths in the order first started).
        std::vector<std::string> paths;
        for (const auto& s : AudioSystem::instance().startedEvents())
            if (std::find(paths.begin(), paths.end(), s.path) == paths.end()) paths.push_back(s.path);
        std::string list;
        // The separator goes in front of each entry except the first, which finds the list still
        // empty: two paths a and b give "a, b".
        for (const auto& p : paths) list += (list.empty() ? "" : ", ") + p;
        std::printf("  sound events      %s\n", list.empty() ? "none" : list.c_str());
    }
    {
        // The model-file road: templates imported from model files and copies handed out.
        const bool road = Saroq::XFileAssetManager::HasInstance();
        // The manager is asked only if it exists; otherwise a default RoadCounts is printed and
        // the road is shown as off.
        const auto counts =
            road ? Saroq::XFileAssetManager::Instance()->Counts() : Saroq::XFileAssetManager::RoadCounts{};
        std::printf("  model files       %u imported, %u instantiated, %u failed (road %s)\n",
                    counts.imported, counts.instantiated, counts.failed,
                    road && Saroq::XFileAssetManager::Instance()->IsOpenReadXFile ? "on" : "off");
    }
    if (CEffectManager::HasInstance())
        std::printf("  effects           %llu created, %llu ended, %llu instance models\n",
                    static_cast<unsigned long long>(CEffectManager::Instance()->EffectsCreated()),
                    static_cast<unsigned long long>(CEffectManager::Instance()->EffectsEnded()),
                    static_cast<unsigned long long>(EffectInstance::ModelsAttached()));
    else
        std::printf("  effects           none (the effect manager did not start)\n");
    if (opt.resources.empty()) {
        std::printf("  resources         none downloaded (no resource server)\n");
    } else {
        // The line is put together in pieces: refusals and failed writes are added only when there
        // were some, and the line break comes last. One refusal reads "1 download refused", two
        // read "2 downloads refused".
        std::printf("  resources         %zu downloaded and cached from %s", s_downloads.cached.size(),
                    opt.resources.c_str());
        if (s_downloads.refused > 0)
            std::printf("; %zu download%s refused by its check (first %s)", s_downloads.refused,
                        s_downloads.refused == 1 ? "" : "s", s_downloads.firstRefusal.c_str());
        if (s_downloads.failedWrites > 0) std::printf("; %zu cache writes failed", s_downloads.failedWrites);
        std::printf("\n");
    }
    // The replay comes first, and parse lets no gate through beside it, so the login state is
    // printed only for a run that was told to log in.
    if (!opt.replay.empty()) {
        std::printf("  connections       none (replay)\n");
        std::printf("  replay            %s: %s\n", opt.replay.c_str(), ReplayState().c_str());
    } else if (opt.gateHost.empty()) {
        std::printf("  connections       none (no gate configured)\n");
    } else {
        std::printf("  connections       gate %s:%d: %s\n", opt.gateHost.c_str(), opt.gatePort,
                    LoginRoad::Describe(LoginRoad::Instance().Get()).c_str());
        std::printf("  role              id %u, name \"%s\"\n", CharacterManager::GetRoleID(),
                    CharacterManager::GetRoleName().c_str());
        if (!opt.record.empty()) std::printf("  recording         saved as %s\n", opt.record.c_str());
    }
    if (!opt.gateHost.empty() || !opt.replay.empty()) {
        // A CurMapID of 0 counts as no battle map, the same test that guards roleStart in the
        // frame lambda.
        if (GameSceneManager::HasInstance() && GameSceneManager::Instance()->CurMapID != 0) {
            GameSceneManager* map = GameSceneManager::Instance();
            if (map->m_uMaskWidth > 0)
                std::printf("  battle map        %d, walk mask %d x %d\n", map->CurMapID, map->m_uMaskWidth,
                            map->m_uMaskHeight);
            else
                std::printf("  battle map        %d, walk mask not loaded\n", map->CurMapID);
            ClientRole* role = ClientCharacterManager::Instance()->GetMainRole();
            std::printf("  main role         id %u at (%.2f, %.2f), side %u", role->ID(),
                        role->GetPositionX(), role->GetPositionZ(), static_cast<unsigned>(role->GetSide()));
            if (roleStart) {
                // The straight distance between the first and the last position, not the length of
                // the way walked: dx = 3 and dz = 4 print 5.00, and a role that walked a circle
                // back to its start prints 0.00.
                const float dx = role->GetPositionX() - roleStart->first;
                const float dz = role->GetPositionZ() - roleStart->second;
                std::printf(", moved %.2f from (%.2f, %.2f)", std::sqrt(dx * dx + dz * dz), roleStart->first,
                            roleStart->second);
            }
            std::printf("\n");
            ClientCharacterManager* units = ClientCharacterManager::Instance();
            // The main role is taken off the count only when the table holds it: 5 entries with it
            // give 4. Subtracting 1 regardless would miscount other units, and on an empty table
            // the unsigned size would wrap around to a huge number.
            const bool roleRegistered = units->clientcharacters().count(role->ID()) != 0;
            std::printf("  units in sight    %zu besides the main role\n",
                        units->clientcharacters().size() - (roleRegistered ? 1 : 0));
            size_t dead = 0;
            // The main role's own death is left out of this count, and entries without a unit are
            // passed over.
            for (const auto& [id, unit] : units->clientcharacters())
                if (id != role->ID() && unit != nullptr && unit->IsDead()) ++dead;
            std::printf("  deaths            %zu\n", dead);
            // Units whose model arrived, and dead units whose death fade ran out (see DeadProcess).
            size_t modelled = 0, faded = 0;
            // modelled includes the main role, as it is set against the size of the whole table.
            // faded leaves the main role out, so that it can be set against dead.
            for (const auto& [id, unit] : units->clientcharacters()) {
                if (unit == nullptr) continue;
                if (unit->GetModelObject() != nullptr) ++modelled;
                // A unit counts as faded from 0.1 downwards, so the fade need not have reached
                // exactly 0 when the run ends.
                if (id != role->ID() && unit->IsDead() && unit->GetTransparent() <= 0.1f) ++faded;
            }
            std::printf("  unit models       %zu of %zu units\n", modelled, units->clientcharacters().size());
            // Left out when no unit died, which spares the reader a line of "0 of 0".
            if (dead > 0) std::printf("  death fades       %zu of %zu dead units faded out\n", faded, dead);
            std::printf("  game over         %s\n", Saroq::BattleManager::IsGameOver.load() ? "yes" : "no");
            std::printf("  skills            %llu cast, %llu statuses shown\n",
                        static_cast<unsigned long long>(UnitTally::skillsCast),
                        static_cast<unsigned long long>(UnitTally::statusesShown));
        }
    }
    std::printf("  battles           0\n");
    // Holds a value exactly when --input was given, because a failed load has ended the program
    // long before.
    if (input)
        std::printf("  input             %zu of %zu steps fed from %s (%zu refused)\n", input->fed(),
                    input->steps().size(), opt.input.c_str(), input->refused());
    {
        // The objects the interface's clicks went to, in order.
        std::string list;
        for (const std::string& name : PointerInputModule::clickLog())
            list += (list.empty() ? "" : ", ") + name;
        // The colon and the names are printed only when there were clicks, so a run without them
        // shows a plain 0.
        std::printf("  clicks            %zu%s%s\n", PointerInputModule::clickLog().size(),
                    list.empty() ? "" : ": ", list.c_str());
    }
    // Stop has only taken the callback away; the frames gathered before it are still there to
    // print.
    if (opt.frameReport) frameReport.Print(stdout);
    std::printf("  streaming         %s\n", opt.streaming.c_str());
    std::printf("  persistent        %s\n", opt.persistent.c_str());
    // Script errors are logged as LogType::Error, so they are already part of the first number and
    // must not be added to it.
    std::printf(
        "  log               %zu errors, %zu warnings, %zu exceptions (script errors among them: %zu)\n",
        EngineLog::count(LogType::Error), EngineLog::count(LogType::Warning),
        EngineLog::count(LogType::Exception), ScriptErrorCount());
    // Kept until after the summary, which still reads the engine's clock, log counts and click
    // log.
    Engine::reset();
    // A failed start and one that was never reached both give 1; the summary line for
    // GameMain.Start() tells them apart.
    return started == LuaManager::StartResult::Ran ? 0 : 1;
}
