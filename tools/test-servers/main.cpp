// test-servers: a gate and a battle server on loopback for the client's login road, and with
// --resources a resource server for its downloads.
#include <signal.h>

#include <chrono>
#include <memory>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

#include "net/NetSettings.h"
#include "tools/lib-netserver/GateBattleServers.h"
#include "tools/lib-resourceserver/ResourceServer.h"

namespace {
// A signal handler may safely do little more than set a flag of this type; the main loop polls it
// and does the actual shutdown.
volatile sig_atomic_t g_stop = 0;
void OnSignal(int) { g_stop = 1; }

// Goes to stdout, as help was asked for. Usage errors go to stderr instead and end with status 2.
void Usage() {
    std::puts(
        "usage: test-servers [options]\n"
        "  --gate-port N        gate port (default 0: any free port)\n"
        "  --battle-port N      battle server port (default 0: any free port)\n"
        "  --port-file PATH     write \"GATE_PORT BATTLE_PORT RESOURCE_PORT\" to PATH once listening\n"
        "                       (RESOURCE_PORT 0 without --resources)\n"
        "  --account NAME       the account the gate knows (default demo)\n"
        "  --password TEXT      its password (default demo)\n"
        "  --world N            world id of the account's role (default 1)\n"
        "  --no-role            the account starts without a role (the client must create one)\n"
        "  --reject-login       answer every login with an error\n"
        "  --drop STAGE         close the connection instead of answering STAGE\n"
        "  --stall STAGE        never answer STAGE\n"
        "                       STAGE: challenge, login, roles, enter, grant, link\n"
        "  --no-grant           grant no battle server after enter world\n"
        "  --grant-port N       grant this port instead of the battle server's\n"
        "  --announce-close     the battle server announces its close after the map change\n"
        "  --map N              map id of the map change (default 101)\n"
        "  --sight N            sight snapshots after the map change (default 3)\n"
        "  --deaths N           the first N units in sight die after the snapshots (default 0)\n"
        "  --game-over          announce the game over after them (with --battle: after the fight)\n"
        "  --battle             then play a scripted fight with skills, statuses, a cut and a death,\n"
        "                       and answer skill applies and move requests (counts printed at exit);\n"
        "                       the role gets a move speed, so that move orders walk it\n"
        "  --resources DIR      serve the pack folder DIR over HTTP (file list, version record, files)\n"
        "  --resource-version N resource version of the served files (default 1)\n"
        "  --corrupt PATH       answer the served file PATH (e.g. assetbundle/lua.assetbundle) once\n"
        "                       with damaged bytes of the right size\n"
        "  --drop-battle-after N  with --battle: close the battle link after N steps of the fight, once\n"
        "  --seconds N          stop after N seconds (default: run until SIGINT or SIGTERM)\n"
        "  --help               this text");
}
}  // namespace

// Parses the options, starts the servers, reports their ports, then prints events until a signal
// or the time limit. Returns 0 after a normal stop or --help, 1 when a server can't start and 2 on
// a usage error.
int main(int argc, char** argv) {
    netserver::GateBattleOptions o;
    // Taken from the client's network settings and not from an option, so it is set before
    // parsing.
    o.startByte = NetSettings::ScramblerStartByte();
    std::string portFile;
    double seconds = 0;
    resourceserver::ResourceServerOptions ro;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        // Captures i by reference and steps it past the value, so the loop doesn't read that value
        // as an option. Whatever comes next is taken, even if it starts with dashes: "--account
        // --battle" sets the account to "--battle".
        auto next = [&]() -> std::string {
            if (i + 1 >= argc) {
                std::fprintf(stderr, "test-servers: %s needs a value\n", a.c_str());
                std::exit(2);
            }
            return argv[++i];
        };
        // Stage::None is what an unknown name parses to, so a misspelt stage ends the program
        // instead of quietly running without the drop or stall.
        auto stage = [&](const std::string& v) {
            netserver::Stage s = netserver::ParseStage(v);
            if (s == netserver::Stage::None) {
                std::fprintf(stderr, "test-servers: unknown stage '%s'\n", v.c_str());
                std::exit(2);
            }
            return s;
        };
        if (a == "--help" || a == "-h") {
            Usage();
            return 0;
        } else if (a == "--gate-port") o.gatePort = static_cast<uint16_t>(std::stoi(next()));
        else if (a == "--battle-port") o.battlePort = static_cast<uint16_t>(std::stoi(next()));
        else if (a == "--port-file") portFile = next();
        else if (a == "--account") o.account = next();
        else if (a == "--password") o.password = next();
        else if (a == "--world") o.world = static_cast<uint32_t>(std::stoul(next()));
        else if (a == "--no-role") o.startWithRole = false;
        else if (a == "--reject-login") o.rejectLogin = true;
        else if (a == "--drop") o.dropAt = stage(next());
        else if (a == "--stall") o.stallAt = stage(next());
        else if (a == "--no-grant") o.grantBattle = false;
        else if (a == "--grant-port") o.grantPort = static_cast<uint16_t>(std::stoi(next()));
        else if (a == "--announce-close") o.announceClose = true;
        else if (a == "--map") o.mapId = static_cast<uint32_t>(std::stoul(next()));
        else if (a == "--sight") o.sightSnapshots = std::stoi(next());
        else if (a == "--deaths") o.deaths = std::stoi(next());
        else if (a == "--game-over") o.gameOver = true;
        else if (a == "--battle") {
            o.scriptedBattle = true;
            o.roleMoveSpeed = 400;  // the fight's role walks where the client orders it
        }
        else if (a == "--drop-battle-after") o.battle.dropAfterSteps = std::stoi(next());
        else if (a == "--resources") ro.folder = next();
        else if (a == "--resource-version") ro.version = std::stoi(next());
        else if (a == "--corrupt") ro.corruptPath = next();
        else if (a == "--seconds") seconds = std::stod(next());
        else {
            std::fprintf(stderr, "test-servers: unknown option '%s' (see --help)\n", a.c_str());
            return 2;
        }
    }
    // The options must be complete by now, as the servers are built from them and are asked right
    // away whether they listen.
    netserver::GateBattleServers servers(o);
    if (!servers.Gate().Listening() || !servers.Battle().Listening()) {
        std::fprintf(stderr, "test-servers: cannot listen\n");
        return 1;
    }
    // Declared after servers, so it is destroyed before them on return. It stays null without
    // --resources, and each later use checks for that.
    std::unique_ptr<resourceserver::ResourceServer> resources;
    // The folder is the switch: --resource-version and --corrupt do nothing without --resources.
    if (!ro.folder.empty()) {
        resources = std::make_unique<resourceserver::ResourceServer>(ro);
        if (!resources->Listening()) {
            std::fprintf(stderr, "test-servers: resource server: %s\n", resources->Error().c_str());
            return 1;
        }
    }
    // Zero stands for no resource server, which keeps the port file at three numbers in either
    // case.
    const unsigned resourcePort = resources ? resources->Port() : 0;
    // Prints the ports reported by the servers rather than the options, since a requested port of
    // 0 means any free one.
    std::printf("test-servers: gate 127.0.0.1:%u, battle 127.0.0.1:%u\n", servers.GatePort(), servers.BattlePort());
    if (resources)
        std::printf("test-servers: resources %s (%zu files of %s)\n", resources->BaseUrl().c_str(),
                    resources->Paths().size(), ro.folder.c_str());
    // Stdout is usually fully buffered when it goes to a pipe or file, so without this a waiting
    // script wouldn't see the ports.
    std::fflush(stdout);
    if (!portFile.empty()) {
        // Written under a temporary name and then renamed, so a script polling for the final name
        // doesn't catch a half-written line. An example of the content is "7001 7002 0" when no
        // resources are served.
        std::string tmp = portFile + ".part";
        if (FILE* f = std::fopen(tmp.c_str(), "w")) {
            std::fprintf(f, "%u %u %u\n", servers.GatePort(), servers.BattlePort(), resourcePort);
            std::fclose(f);
            std::rename(tmp.c_str(), portFile.c_str());
        }
    }
    signal(SIGINT, OnSignal);
    signal(SIGTERM, OnSignal);
    // The time limit counts from here, after startup, and the steady clock keeps changes of the
    // system time out of it.
    auto start = std::chrono::steady_clock::now();
    // Number of events already printed. Events() is read as a growing list: with 3 shown and 5
    // present, entries 3 and 4 are printed. The resource server's log has its own counter because
    // it is a separate list.
    size_t shown = 0;
    size_t resourcesShown = 0;
    while (!g_stop) {
        // Sets the polling pace: new events and a stop request are noticed after about 20 ms.
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        auto events = servers.Events();
        for (; shown < events.size(); ++shown) std::printf("test-servers: %s\n", events[shown].c_str());
        if (resources) {
            auto served = resources->Events();
            for (; resourcesShown < served.size(); ++resourcesShown)
                std::printf("test-servers: resources: %s\n", served[resourcesShown].c_str());
        }
        std::fflush(stdout);
        // Zero, the default, means no limit, and fractions such as 0.5 work. The check comes after
        // the printing, so the last pass still shows the events it fetched.
        if (seconds > 0 && std::chrono::steady_clock::now() - start > std::chrono::duration<double>(seconds)) break;
    }
    // The pointer is null when there is no scripted fight to report on. Otherwise the fight is
    // stopped before its report is read, and the report is printed after the last polled events.
    if (netserver::ScriptedBattle* fight = servers.Scripted()) {
        fight->Stop();
        for (const std::string& line : fight->Report()) std::printf("test-servers: %s\n", line.c_str());
        std::fflush(stdout);
    }
    return 0;
}
