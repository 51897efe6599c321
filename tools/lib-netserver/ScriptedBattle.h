#pragma once
// A scripted fight on the battle server's link, played after the map change: a cool-down notice,
// the main role's pre-fire and its break, skill replies with targets and damage, statuses with
// their times (start, update, finish), a monster's pre-fire and skill reply, a damage number, a
// skill cut and a death, one step every `stepMs`. It also answers the client's skill applies with
// a skill reply on the units in sight, its move requests and orders with a server path, and its
// stop requests with the acknowledgement, as a battle server does. It counts what it sent and
// received by kind. Built on TestNetServer and the client's own records.
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "tools/lib-netserver/TestNetServer.h"

namespace netserver {

struct ScriptedBattleOptions {
    int stepMs = 120;                   // time between two steps of the script
    uint16_t roleSkill = 20;            // the main role's skill in the script and in the answers
    uint32_t statusOnRole = 500;        // started, updated and finished on the main role
    uint32_t statusOnMonster = 510;     // started on the first monster and left running
    uint32_t statusTime = 5000;         // ms left in the main role's start notice
    uint32_t monsterStatusTime = 3000;  // ms left in the monster's
    int32_t damage = 120;               // hurt of every target entry
    int32_t monsterHp = 500;            // the monsters' hit points before the fight
    int dropAfterSteps = 0;             // > 0: the link is closed after this many steps, once
    bool gameOver = false;              // announce the game over after the last step
};

class ScriptedBattle {
public:
    explicit ScriptedBattle(const ScriptedBattleOptions& options = {});
    ~ScriptedBattle();
    ScriptedBattle(const ScriptedBattle&) = delete;
    ScriptedBattle& operator=(const ScriptedBattle&) = delete;

    // Plays the script on `link` for main role `roleId` against the monsters in sight (a script
    // already playing stops first).
    void Start(std::shared_ptr<Connection> link, uint32_t roleId, std::vector<uint32_t> monsters);
    // Answers a client frame when it is one of the requests above (others are left alone).
    void OnFrame(Connection& c, const Frame& f);
    // Stops the script and waits for its thread.
    void Stop();
    // True once every step of the last script was sent.
    bool Finished() const { return finished_.load(); }

    // Counts by kind, "skill reply (11005)" and the like.
    std::map<std::string, int> Sent() const;
    std::map<std::string, int> Received() const;
    // One line per kind: "sent skill reply (11005): 3", then "received ...".
    std::vector<std::string> Report() const;

private:
    void Play(std::shared_ptr<Connection> link, uint32_t roleId, std::vector<uint32_t> monsters);
    // Waits one step; false when told to stop.
    bool Pause();
    bool Send(Connection& c, const char* kind, const Frame& f);
    void CountReceived(const char* kind);
    // A skill reply of `attacker` with `skill` hitting `targets`, framed as 11005 or 11042.
    Frame SkillReply(uint16_t type, uint32_t attacker, uint32_t skill, const std::vector<uint32_t>& targets);
    Frame StatusNotice(uint32_t target, uint32_t source, uint32_t status, uint32_t state, uint32_t left);
    std::vector<uint32_t> Alive() const;
    void StopPlayer();

    ScriptedBattleOptions options_;
    mutable std::mutex lock_;
    std::condition_variable wake_;
    bool stop_ = false;
    // Start runs on a connection's reader thread and Stop also on the owner's: the player
    // thread's handle is only touched under this lock.
    std::mutex playerLock_;
    std::thread player_;
    std::atomic<bool> finished_{false};
    bool dropped_ = false;  // the one drop of dropAfterSteps happened
    std::map<std::string, int> sent_;
    std::map<std::string, int> received_;
    std::map<uint32_t, int32_t> hp_;  // the monsters in sight and their hit points
    uint32_t roleId_ = 0;
    uint32_t replayId_ = 1;
};

}  // namespace netserver
