#pragma once
// How far the login road got and why it stopped: the gate connect, the key challenge, the login
// answer, the role list (or a role creation), enter world, the battle grant, the battle connect,
// the link answer and the map change. The network layer notes each step as it happens (connect
// results and closes on I/O and receive threads, the rest on the main thread); the program's
// summary reads it. Any thread.
#include <cstdint>
#include <mutex>
#include <string>

class LoginRoad {
public:
    // The answer the road waits for next (Done: the map changed, nothing more is awaited).
    enum class Stage {
        NotStarted,
        GateConnect,
        KeyChallenge,
        LoginAnswer,
        RoleList,
        NoRole,  // the role list holds no role in this world; the scripts may create one
        RoleCreation,
        EnterWorld,
        BattleGrant,
        BattleConnect,
        BattleLink,
        MapChange,
        Done,
    };
    // Why the road stopped; None: it was still waiting when read (or Done).
    enum class Stop { None, ConnectFailed, Closed, LoginRejected, RoleRefused, LinkRefused };

    struct State {
        Stage stage = Stage::NotStarted;
        Stop stop = Stop::None;
        int socket = -1;   // the connection a failure or close happened on
        int64_t code = 0;  // the server's error code (rejected login, refused link or role)
        std::string text;  // the server's text, or the connect or close reason
    };

    static LoginRoad& Instance();

    // A new login: everything before it is forgotten.
    void Begin();
    // The road moved on to wait for `next` (ignored once stopped, and never backwards unless the
    // road restarts with Begin).
    void Reach(Stage next);
    // Connection `socket` (0 gate, 1 battle) connected. Noted by the I/O thread before the receive
    // thread starts, so a close that follows at once is told as a close after the connect, not one
    // during it (the main thread hears of the connect only at the hub's next pass).
    void Connected(int socket);
    // A connect attempt on `socket` (0 gate, 1 battle) failed; `why` is the system's reason.
    void ConnectFailed(int socket, const std::string& why);
    // Connection `socket` ended without our asking (peer close, receive error, broken stream).
    void Closed(int socket, const std::string& why);
    void LoginRejected(int64_t code, const std::string& text);
    void RoleRefused(int64_t code);
    void LinkRefused(int64_t code);

    State Get() const;
    // One line: the stage reached and the reason it stopped, e.g.
    // "login rejected by the gate: error 3, \"server tending\"".
    static std::string Describe(const State& s);

private:
    void StopWith(Stop why, int socket, int64_t code, const std::string& text);
    mutable std::mutex lock_;
    State state_;
};
