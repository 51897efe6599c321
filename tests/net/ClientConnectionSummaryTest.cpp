// The client program's connection line: one client session against the loopback gate and battle
// servers per server switch, each line naming the stage the login reached and why it stopped.
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <functional>
#include <ostream>
#include <string>

#include "net/NetSettings.h"
#include "net/proto/LoginMessage.pb.h"
#include "tests/core/ClientRun.h"
#include "tools/lib-netserver/GateBattleServers.h"

namespace {

using netserver::Stage;

// A loopback port nobody listens on (bound, read, released).
uint16_t DeadPort() {
    // The zeroed address leaves the port at 0, so bind makes the system pick a free one and
    // getsockname reads back which. The socket never listens, so once it is closed a connect to
    // that port is refused. Nothing reserves the port afterwards, so use the number soon after the
    // call.
    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof a;
    ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
    ::close(fd);
    // The socket calls keep the port in network byte order; callers need the host number for the
    // options and the command line.
    return ntohs(a.sin_port);
}

// One row of the table: how the servers are bent, what the client is told besides the gate
// address, and the text the line must then end with.
struct RoadCase {
    const char* name;
    // Null leaves the server options at their defaults, and the test body checks for that before
    // calling it. Otherwise it edits the options before the servers are constructed from them.
    std::function<void(netserver::GateBattleOptions&)> server;
    const char* clientArgs;
    std::string line;  // the connection line after "gate 127.0.0.1:PORT: "
};

// gtest finds this through the argument's type and prints the row's name in failure messages
// instead of the raw bytes of the struct.
void PrintTo(const RoadCase& c, std::ostream* os) {
    *os << c.name;
}

class ClientConnectionSummary : public ::testing::TestWithParam<RoadCase> {};

// Starts fresh servers for the row, runs the client against them for 90 frames and compares the
// whole connection line, so an extra or missing stage fails as well as a wrong reason.
TEST_P(ClientConnectionSummary, LineNamesTheStageAndTheReason) {
    const RoadCase& c = GetParam();
    netserver::GateBattleOptions o;
    o.startByte = NetSettings::ScramblerStartByte();
    // The edit has to come before the servers are built, since they get the options in their
    // constructor.
    if (c.server) c.server(o);
    netserver::GateBattleServers servers(o);
    TempDir dir;
    // The gate's port is known once the servers exist, so both the client's argument and the
    // expected line are built from this text.
    const std::string gate = "127.0.0.1:" + std::to_string(servers.GatePort());
    ClientRun r = RunClient(dir, "--frames 90 --gate " + gate + " " + c.clientArgs);
    EXPECT_EQ(r.status, 0) << r.out << r.log;  // the entry ran; the login's fate is the line's
    EXPECT_EQ(r.Line("connections"), "gate " + gate + ": " + c.line) << r.out;
}

// Start of the lines where the client got past the challenge but its login was rejected, dropped
// or left unanswered. Once the login is accepted, the line starts with other words.
const std::string kAnswered = "key challenge answered with the login; ";

// After the full login and the two rejections, the rows follow the login in order: challenge,
// login, roles, enter world, battle grant, link. A drop must be reported as closed by the peer, a
// stall as something that did not come before the run ended. The last lambda turns the row's name
// into the test's name, so names must be unique and made of letters and digits.
INSTANTIATE_TEST_SUITE_P(
    Switches, ClientConnectionSummary,
    ::testing::Values(
        RoadCase{"Full", nullptr, "", "logged in, linked to the battle server, map changed"},
        RoadCase{"RejectLogin", [](auto& o) { o.rejectLogin = true; }, "",
                 kAnswered + "login rejected by the gate with error " +
                     std::to_string(LoginMessage::ERR_SERVER_TENDING) + " (\"server tending\")"},
        RoadCase{"WrongPassword", nullptr, "--password not-demo",
                 kAnswered + "login rejected by the gate with error " +
                     std::to_string(LoginMessage::ERR_INVALID_PWD) + " (\"invalid account or password\")"},
        RoadCase{"DropChallenge", [](auto& o) { o.dropAt = Stage::Challenge; }, "",
                 "connected; the gate connection closed during the key challenge (closed by the peer)"},
        RoadCase{"StallChallenge", [](auto& o) { o.stallAt = Stage::Challenge; }, "",
                 "connected; no key challenge came before the run ended"},
        RoadCase{"DropLogin", [](auto& o) { o.dropAt = Stage::Login; }, "",
                 kAnswered + "the gate connection closed during the login (closed by the peer)"},
        RoadCase{"StallLogin", [](auto& o) { o.stallAt = Stage::Login; }, "",
                 kAnswered + "no answer to the login before the run ended"},
        RoadCase{"StallRoles", [](auto& o) { o.stallAt = Stage::Roles; }, "",
                 "login accepted; no role list came before the run ended"},
        RoadCase{"DropEnter", [](auto& o) { o.dropAt = Stage::EnterWorld; }, "",
                 "login accepted, role chosen, enter world asked; the gate connection closed during enter "
                 "world (closed by the peer)"},
        RoadCase{"NoGrant", [](auto& o) { o.grantBattle = false; }, "",
                 "logged in (entered the world); no battle grant came before the run ended"},
        RoadCase{"GrantToDeadPort", [](auto& o) { o.grantPort = DeadPort(); }, "",
                 "logged in, battle server granted; the connect to the battle server failed (Connection "
                 "refused)"},
        RoadCase{
            "StallLink", [](auto& o) { o.stallAt = Stage::Link; }, "",
            "logged in, battle socket connected, link asked; no answer to the link before the run ended"},
        RoadCase{"DropLink", [](auto& o) { o.dropAt = Stage::Link; }, "",
                 "logged in, battle socket connected, link asked; the battle server connection closed "
                 "during the link (closed by the peer)"}),
    [](const ::testing::TestParamInfo<RoadCase>& i) { return std::string(i.param.name); });

// Stands outside the table because the gate itself is the dead port, so no servers are started.
// The failed connect must still leave the client with status 0.
TEST(ClientConnectionSummaryLines, GateNobodyListensOn) {
    TempDir dir;
    const std::string gate = "127.0.0.1:" + std::to_string(DeadPort());
    ClientRun r = RunClient(dir, "--frames 40 --gate " + gate);
    EXPECT_EQ(r.status, 0) << r.out;
    EXPECT_EQ(r.Line("connections"), "gate " + gate + ": the connect to the gate failed (Connection refused)")
        << r.out;
}

}  // namespace
