/*
 * Records how far a login has come and why it stopped, and turns that into one sentence. Begin
 * starts a road, Reach moves it forward, and the stop methods all go through StopWith, which keeps
 * the first reason. One mutex guards the shared state, so the main and I/O threads can both
 * report. A reader takes a copy with Get and hands it to Describe, which needs no lock.
 */
#include "net/LoginRoad.h"

namespace {

struct StageWords {
    const char* done;     // what the road has behind it ("" before the gate answered anything)
    const char* during;   // the step it was in
    const char* missing;  // what never came
};

// Gives the phrases for the step being waited in, so the done text of a stage tells what was
// finished before it. A new stage needs a case here, or its description stays empty.
StageWords Words(LoginRoad::Stage s) {
    using S = LoginRoad::Stage;
    switch (s) {
        case S::NotStarted:
            return {"", "", ""};
        case S::GateConnect:
            return {"", "the gate connect", "no result of the gate connect"};
        case S::KeyChallenge:
            return {"connected", "the key challenge", "no key challenge came"};
        case S::LoginAnswer:
            return {"key challenge answered with the login", "the login", "no answer to the login"};
        case S::RoleList:
            return {"login accepted", "the role list", "no role list came"};
        case S::NoRole:
            return {"login accepted, no role in this world", "the role choice",
                    "the scripts created no role"};
        case S::RoleCreation:
            return {"login accepted, no role in this world, role creation asked", "the role creation",
                    "no answer to the role creation"};
        case S::EnterWorld:
            return {"login accepted, role chosen, enter world asked", "enter world",
                    "no answer to enter world"};
        case S::BattleGrant:
            return {"logged in (entered the world)", "the battle grant", "no battle grant came"};
        case S::BattleConnect:
            return {"logged in, battle server granted", "the battle connect",
                    "no result of the battle connect"};
        case S::BattleLink:
            return {"logged in, battle socket connected, link asked", "the link", "no answer to the link"};
        case S::MapChange:
            return {"logged in, linked to the battle server", "the map change", "no map change came"};
        case S::Done:
            return {"logged in, linked to the battle server, map changed", "the battle", ""};
    }
    return {"", "", ""};
}

// Socket 1 is the battle server; every other number is named as the gate.
const char* Peer(int socket) {
    return socket == 1 ? "battle server" : "gate";
}

}  // namespace

LoginRoad& LoginRoad::Instance() {
    static LoginRoad road;
    return road;
}

void LoginRoad::Begin() {
    std::lock_guard<std::mutex> g(lock_);
    // Clears the stage and any earlier stop together; without this a stopped road would refuse
    // every further step.
    state_ = State{};
    state_.stage = Stage::GateConnect;
}

void LoginRoad::Reach(Stage next) {
    std::lock_guard<std::mutex> g(lock_);
    if (state_.stage == Stage::NotStarted || state_.stop != Stop::None) return;
    // The stage only moves forward, so the order of the enumerators is the order of the login. A
    // repeated or late report changes nothing, as when both Connected and the connect callback
    // report KeyChallenge, and steps may be skipped: an account with a role goes from RoleList
    // straight to EnterWorld.
    if (next > state_.stage) state_.stage = next;
}

void LoginRoad::Connected(int socket) {
    // The battle connect has no stage of its own between the connect and the link request.
    if (socket == 0) Reach(Stage::KeyChallenge);
}

void LoginRoad::StopWith(Stop why, int socket, int64_t code, const std::string& text) {
    std::lock_guard<std::mutex> g(lock_);
    // Only the first stop of a started road counts: what follows from it is its consequence.
    if (state_.stage == Stage::NotStarted || state_.stop != Stop::None) return;
    state_.stop = why;
    state_.socket = socket;
    state_.code = code;
    state_.text = text;
}

void LoginRoad::ConnectFailed(int socket, const std::string& why) {
    StopWith(Stop::ConnectFailed, socket, 0, why);
}
void LoginRoad::Closed(int socket, const std::string& why) {
    StopWith(Stop::Closed, socket, 0, why);
}
void LoginRoad::LoginRejected(int64_t code, const std::string& text) {
    StopWith(Stop::LoginRejected, 0, code, text);
}
void LoginRoad::RoleRefused(int64_t code) {
    StopWith(Stop::RoleRefused, 0, code, "");
}
void LoginRoad::LinkRefused(int64_t code) {
    StopWith(Stop::LinkRefused, 1, code, "");
}

// Returns a copy made under the lock, so stage, stop and text belong together even if another
// thread reports meanwhile.
LoginRoad::State LoginRoad::Get() const {
    std::lock_guard<std::mutex> g(lock_);
    return state_;
}

std::string LoginRoad::Describe(const State& s) {
    if (s.stage == Stage::NotStarted) return "no login started";
    const StageWords w = Words(s.stage);
    std::string out = w.done;
    // Puts "; " between the finished part and the reason, but not when nothing was finished. A
    // road waiting for the key reads "connected; no key challenge came before the run ended",
    // while a failed gate connect starts directly with "the connect to the gate failed".
    auto then = [&](const std::string& reason) { out += (out.empty() ? "" : "; ") + reason; };
    switch (s.stop) {
        case Stop::None:
            // A finished road without a stop gets no reason added, only its done text.
            if (s.stage != Stage::Done) then(std::string(w.missing) + " before the run ended");
            break;
        case Stop::ConnectFailed:
            then(std::string("the connect to the ") + Peer(s.socket) + " failed (" + s.text + ")");
            break;
        case Stop::Closed:
            then(std::string("the ") + Peer(s.socket) + " connection closed during " + w.during + " (" +
                 s.text + ")");
            break;
        case Stop::LoginRejected:
            then("login rejected by the gate with error " + std::to_string(s.code) + " (\"" + s.text + "\")");
            break;
        case Stop::RoleRefused:
            then("the gate refused the role with result " + std::to_string(s.code));
            break;
        case Stop::LinkRefused:
            then("the battle server refused the link with result " + std::to_string(s.code));
            break;
    }
    return out;
}
