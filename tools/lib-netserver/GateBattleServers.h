#pragma once
// A gate and a battle server on loopback that say what the client's peers say on the login road:
// the key challenge, the digest check, the role list, role creation, enter world, time sync,
// pings, the battle grant, the link handshake, a map change and a few sight snapshots; the battle
// server notes the client's move-control changes and move orders among its events. Switches
// make them reject a login, drop a connection or stall at a chosen stage, or announce a close.
// Built on TestNetServer and the client's own message records.
#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "tools/lib-netserver/ScriptedBattle.h"
#include "tools/lib-netserver/TestNetServer.h"

namespace netserver {

// Stages at which a drop or a stall can be set.
enum class Stage { None, Challenge, Login, Roles, EnterWorld, Grant, Link };
Stage ParseStage(const std::string& name);
const char* StageName(Stage s);

struct GateBattleOptions {
    uint8_t startByte = 0;
    uint16_t gatePort = 0;    // 0: any free port
    uint16_t battlePort = 0;  // 0: any free port
    std::string account = "demo";
    std::string password = "demo";
    uint32_t world = 1;
    uint32_t accountId = 5001;
    bool startWithRole = true;  // the account has a role in `world`
    std::string roleName = "勇者";
    uint32_t roleId = 90001;
    bool rejectLogin = false;     // answer every login with an error
    Stage dropAt = Stage::None;   // close the connection instead of answering
    Stage stallAt = Stage::None;  // never answer
    bool grantBattle = true;      // grant a battle server after enter world
    uint16_t grantPort = 0;       // 0: our battle server; else this port (nobody may listen)
    bool announceClose = false;   // the battle server announces its close after the map change
    uint32_t mapId = 101;
    int sightSnapshots = 3;
    // Not 0: the role's move speed (hundredths of a world unit per second) is announced after the
    // map change, so that the client's move orders walk it.
    uint16_t roleMoveSpeed = 0;
    int deaths = 0;         // the first this many units in sight die after the snapshots
    bool gameOver = false;  // the battle server announces the game over after them
    uint32_t key = 0;       // 0: a new random key per challenge

    // The scripted fight after the map change (ScriptedBattle), with the monsters still alive.
    bool scriptedBattle = false;
    ScriptedBattleOptions battle;
};

class GateBattleServers {
public:
    explicit GateBattleServers(const GateBattleOptions& options);
    ~GateBattleServers();

    uint16_t GatePort() const { return gate_->Port(); }
    uint16_t BattlePort() const { return battle_->Port(); }
    TestNetServer& Gate() { return *gate_; }
    TestNetServer& Battle() { return *battle_; }
    GateBattleOptions& Options() { return options_; }

    // Stage reached, for reports ("challenge sent", "login accepted", ...).
    std::vector<std::string> Events() const;
    bool HasEvent(const std::string& e) const;
    // While silent, pings get no answer (the client's watchdog sees a dead connection).
    void SetSilent(bool v) { silent_.store(v); }
    uint32_t LastKey() const { return lastKey_.load(); }
    uint32_t BattleKey() const { return battleKey_.load(); }
    // The scripted fight (null unless the option is on).
    ScriptedBattle* Scripted() { return scripted_.get(); }

private:
    void OnGateAccept(Connection& c);
    void OnGateFrame(Connection& c, const Frame& f);
    void OnBattleFrame(Connection& c, const Frame& f);
    void Note(const std::string& e);
    // True when the stage must not be answered (dropped or stalled).
    bool Hold(Connection& c, Stage s);
    void SendRoleList(Connection& c);

    struct Role {
        uint32_t id;
        std::string name;
        uint16_t world;
        uint8_t slot;
    };

    GateBattleOptions options_;
    std::unique_ptr<TestNetServer> gate_;
    std::unique_ptr<TestNetServer> battle_;
    std::unique_ptr<ScriptedBattle> scripted_;
    mutable std::mutex lock_;
    std::vector<std::string> events_;
    std::vector<Role> roles_;
    std::atomic<bool> silent_{false};
    std::atomic<uint32_t> lastKey_{0};
    std::atomic<uint32_t> battleKey_{0};
    uint32_t nextRoleId_ = 0;
};

}  // namespace netserver
